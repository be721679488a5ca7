#pragma once

// The welcome tutorial's own intro media for the two sections it introduces, sent with the
// current week's content. A section plays these in place of its own intro.

#include <optional>
#include <string>

#include "Codec/CodingTraits.hpp"
#include "Models/Lessons/LessonSectionType.hpp"
#include "Models/RecordEquality.hpp"

// The media of one intro; the texts are kept as sent, never parsed here.
struct WelcomeSectionIntroPayload {
    std::optional<std::string> introVideoUrl;
    std::optional<std::string> introAudioUrl;
    std::optional<std::string> introVideoMuxPlaybackId;
};
BOOST_DESCRIBE_STRUCT(WelcomeSectionIntroPayload, (), (introVideoUrl, introAudioUrl, introVideoMuxPlaybackId))
TAVLIO_EQUATABLE(WelcomeSectionIntroPayload)

// One slot for the guided-input section and one for shadowing; no other section has one.
struct WelcomeSectionIntros {
    std::optional<WelcomeSectionIntroPayload> guidedInput;
    std::optional<WelcomeSectionIntroPayload> shadowing;

    // The slot of the section; nothing for the sections without one.
    const std::optional<WelcomeSectionIntroPayload>& payload(LessonSectionType section) const;
    // Empties the section's slot; the sections without one change nothing.
    void clearPayload(LessonSectionType section);
};
BOOST_DESCRIBE_STRUCT(WelcomeSectionIntros, (), (guidedInput, shadowing))
TAVLIO_EQUATABLE(WelcomeSectionIntros)
