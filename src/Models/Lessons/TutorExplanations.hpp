#pragma once

// A tutor's recorded explanation of one caption sentence of a lesson's video: audio, a
// background picture and a timed body of texts, highlights and cards. An explanation marked
// drills-only carries speaking-drill lines and no spoken explanation.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/OptionalBox.hpp"
#include "Models/Lessons/ExplanationContent.hpp"
#include "Models/Lessons/SpeakingDrills.hpp"
#include "Models/Lessons/Tutor.hpp"
#include "Models/RecordEquality.hpp"

// Where a player picks up an explanation again.
enum class ExplanationResumeMode : std::uint8_t { fromStart, terminal };

struct TutorExplanation {
    using Content = ExplanationContent;

    std::string id;
    std::string lessonId;
    std::string captionSegmentId;  // the caption sentence explained
    OptionalBox<Tutor> tutor;
    std::optional<std::string> backgroundThumbnailUrl;  // addresses are text, never parsed here
    std::optional<std::string> audioSourceUrl;
    std::optional<std::string> audioMuxPlaybackId;
    Content content;
    std::vector<SpeakingDrillLine> drillLines;
    bool isDrillsOnly = false;
    std::optional<std::string> displayText;

    // Samples for design-time previews, each built once: a fully timed explanation with one card
    // of each kind and two drill lines, the same with every time absent, and a drills-only one.
    static const TutorExplanation& preview();
    static const TutorExplanation& previewUntimed();
    static const TutorExplanation& previewDrillsOnly();
};
BOOST_DESCRIBE_STRUCT(TutorExplanation, (),
                      (id, lessonId, captionSegmentId, tutor, backgroundThumbnailUrl, audioSourceUrl,
                       audioMuxPlaybackId, content, drillLines, isDrillsOnly, displayText))
TAVLIO_EQUATABLE(TutorExplanation)

// The drills-only mark is read leniently: missing, null or anything but a JSON Boolean is false.
// Every other key is strict. Written in declaration order, the mark always.
template <>
struct codec::CodingTraits<TutorExplanation> {
    static constexpr auto defaulted = codec::members(&TutorExplanation::isDrillsOnly);
    static constexpr auto readers =
        codec::members(codec::readWith(&TutorExplanation::isDrillsOnly, &codec::readOnlyTrue));
};
