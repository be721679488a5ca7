#pragma once

// The sections a tutor lesson lists, with the media that open and close each, the tutor's
// notes on captions and definitions, and the phases of playing a section.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Community/Reactions.hpp"
#include "Models/Lessons/LessonSectionType.hpp"

// One section of a lesson. The type is kept as the service sent it, also when it names no
// section the client knows ("natural_input", "ai_conversation").
struct LessonSection {
    std::string type;
    std::optional<std::string> introAudioUrl;
    std::optional<std::string> introVideoUrl;
    std::optional<std::string> introVideoMuxPlaybackId;
    std::optional<std::string> outroAudioUrl;
    std::optional<std::string> outroVideoUrl;
    std::optional<std::string> outroVideoMuxPlaybackId;

    // The section's type read strictly: nothing for a type outside the six wire values.
    std::optional<LessonSectionType> sectionType() const;
};
BOOST_DESCRIBE_STRUCT(LessonSection, (),
                      (type, introAudioUrl, introVideoUrl, introVideoMuxPlaybackId, outroAudioUrl, outroVideoUrl,
                       outroVideoMuxPlaybackId))

// The display name of a section: its section type's name, or for any other type the type
// itself with underscores as blanks and each word capitalized ("natural_input" gives
// "Natural Input", and so does the legacy "ai_conversation": "Ai Conversation").
std::string title(const LessonSection& section);
std::string label(const LessonSection& section);
// The same within a lesson (nullptr for none): a known type is named as LessonSectionType
// names it in that lesson.
std::string title(const LessonSection& section, const TutorLesson* lesson);
std::string label(const LessonSection& section, const TutorLesson* lesson);

// A tutor's note on a caption or a definition; the service may leave out any part of it.
struct TutorAnnotation {
    std::optional<std::string> id;
    std::optional<std::string> note;
    std::optional<std::string> audioUrl;
    std::optional<std::vector<ReactionSummary>> reactions;  // replaced after a reaction toggle
    std::optional<std::string> vocabAnnotationId;
};
BOOST_DESCRIBE_STRUCT(TutorAnnotation, (), (id, note, audioUrl, reactions, vocabAnnotationId))

// The phases of playing one section.
enum class LessonSectionPhase : std::uint8_t { intro, during, outro };
