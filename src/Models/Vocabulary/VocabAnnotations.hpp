#pragma once

// A tutor's note on a vocabulary term: an explanation, a memory aid and a recording, tied to
// the term and optionally to one of its senses and one caption segment, with learners'
// reactions.

#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Community/Reactions.hpp"
#include "Models/RecordEquality.hpp"

struct TutorVocabAnnotation {
    std::string id;
    std::string tutorId;
    std::string vocabTermId;
    std::optional<std::string> vocabTermMeaningId;
    std::optional<std::string> captionSegmentId;
    std::string locale;
    std::optional<std::string> note;
    std::optional<std::string> mnemonic;
    std::optional<std::string> audioUrl;                    // held as text, never parsed
    std::optional<std::vector<ReactionSummary>> reactions;  // the one replaceable member
};
BOOST_DESCRIBE_STRUCT(TutorVocabAnnotation, (),
                      (id, tutorId, vocabTermId, vocabTermMeaningId, captionSegmentId, locale, note, mnemonic, audioUrl,
                       reactions))
TAVLIO_EQUATABLE(TutorVocabAnnotation)
