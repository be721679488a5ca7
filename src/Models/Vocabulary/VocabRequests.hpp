#pragma once

// The bodies and the one answer of the vocabulary note endpoints: a note on a term with the
// place the learner met it, a changed note, and the caption segments the learner has seen.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"

// Each given value is sent, an empty text included; absent ones are left out.
struct CreateVocabNotePayload {
    std::string vocabTermId;
    std::optional<std::string> userNote;
    std::optional<std::string> captionSegmentId;
    std::optional<std::string> speakingDrillLineId;
    std::optional<std::string> lessonId;
};
BOOST_DESCRIBE_STRUCT(CreateVocabNotePayload, (),
                      (vocabTermId, userNote, captionSegmentId, speakingDrillLineId, lessonId))

// Without a note text the body is an empty object, never a null note.
struct UpdateVocabNotePayload {
    std::optional<std::string> userNote;
};
BOOST_DESCRIBE_STRUCT(UpdateVocabNotePayload, (), (userNote))

struct RegisterCaptionViewsPayload {
    std::vector<std::string> captionSegmentIds;  // written even when empty
    std::optional<std::string> lessonId;
};
BOOST_DESCRIBE_STRUCT(RegisterCaptionViewsPayload, (), (captionSegmentIds, lessonId))

struct RegisterCaptionViewsResponse {
    std::int64_t viewsCreated = 0;
    std::int64_t notesUpdated = 0;
};
BOOST_DESCRIBE_STRUCT(RegisterCaptionViewsResponse, (), (viewsCreated, notesUpdated))
