#pragma once

// Where a learner met a vocabulary term: in a caption segment of a content item, or in a line of
// a speaking drill. Each encounter carries a slim copy of the place, enough to identify and show
// it, instead of the full record.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "Codec/CodingTraits.hpp"
#include "Models/Content/Captions.hpp"
#include "Models/Content/ContentSource.hpp"
#include "Models/RecordEquality.hpp"

// The slim copy of a caption segment.
struct SlimCaptionSegment {
    std::string id;  // the segment's identity
    std::string text;
    double startTime = 0;
    double endTime = 0;
    std::optional<std::string> thumbnailUrl;  // held as text, not parsed

    // A full caption segment with these values and nothing else.
    CaptionSegment asCaptionSegment() const;
};
BOOST_DESCRIBE_STRUCT(SlimCaptionSegment, (), (id, text, startTime, endTime, thumbnailUrl))
TAVLIO_EQUATABLE(SlimCaptionSegment)

// The slim copy of the content item a segment belongs to.
struct SlimContent {
    std::optional<std::string> muxPlaybackId;
    std::string sourceUrl;  // text, neither parsed nor validated
    ContentSourceType sourceType = ContentSourceType::youtube;
    std::optional<std::string> orientation;  // the service's word, not mapped or validated
};
BOOST_DESCRIBE_STRUCT(SlimContent, (), (muxPlaybackId, sourceUrl, sourceType, orientation))
TAVLIO_EQUATABLE(SlimContent)

// An encounter of a term in a caption segment.
struct VocabUniqueEncounter {
    SlimCaptionSegment captionSegment;
    SlimContent content;
    std::optional<std::string> lessonId;
    std::optional<std::string> vocabTermMeaningId;
    double termStartTime = 0;
    double termEndTime = 0;
    std::optional<std::string> viewedAt;  // the service's text, never read as a date; replaceable
};
BOOST_DESCRIBE_STRUCT(VocabUniqueEncounter, (),
                      (captionSegment, content, lessonId, vocabTermMeaningId, termStartTime, termEndTime, viewedAt))
TAVLIO_EQUATABLE(VocabUniqueEncounter)

// An encounter of a term in a speaking-drill line.
struct VocabDrillLineEncounter {
    // The slim copy of a drill line; its id is an ordinary member, not an identity.
    struct SlimSpeakingDrillLine {
        std::string id;
        std::string text;
        std::optional<std::string> audioSourceUrl;
        std::optional<std::string> audioMuxPlaybackId;
        std::int64_t sequenceOrder = 0;
    };

    SlimSpeakingDrillLine drillLine;
    std::string drillId;
    std::optional<std::string> lessonId;
    std::optional<std::string> vocabTermMeaningId;
    std::int64_t position = 0;            // as the service counts it
    std::optional<std::string> viewedAt;  // the service's text, never read as a date; replaceable
};
BOOST_DESCRIBE_STRUCT(VocabDrillLineEncounter::SlimSpeakingDrillLine, (),
                      (id, text, audioSourceUrl, audioMuxPlaybackId, sequenceOrder))
BOOST_DESCRIBE_STRUCT(VocabDrillLineEncounter, (),
                      (drillLine, drillId, lessonId, vocabTermMeaningId, position, viewedAt))
TAVLIO_EQUATABLE(VocabDrillLineEncounter::SlimSpeakingDrillLine)
TAVLIO_EQUATABLE(VocabDrillLineEncounter)

// Either kind of encounter as one value, with one identity rule. Not exchanged with the service.
// A value keeps the copy of the encounter it was built from.
struct VocabEncounter {
    std::variant<VocabUniqueEncounter, VocabDrillLineEncounter> encounter;

    static VocabEncounter captionSegment(VocabUniqueEncounter encounter) { return {std::move(encounter)}; }
    static VocabEncounter drillLine(VocabDrillLineEncounter encounter) { return {std::move(encounter)}; }

    // "cs-" and the caption segment's id, or "dl-" and the drill line's own id (not the drill's).
    std::string id() const;
    const std::optional<std::string>& viewedAt() const;
    const std::optional<std::string>& lessonId() const;

    // Same case and equal encounters; the two cases are never equal.
    bool operator==(const VocabEncounter& other) const;
};
template <>
struct std::hash<VocabEncounter> {
    std::size_t operator()(const VocabEncounter& value) const noexcept;
};
