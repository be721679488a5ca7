#pragma once

// One vocabulary term seen from one learner: the dictionary term with its senses and
// components, a tutor's note, where and how often the learner met it, whether it is saved, the
// learner's own note and the sense to show first. The vocabulary endpoints return it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/URL.hpp"
#include "Models/RecordEquality.hpp"
#include "Models/Vocabulary/VocabAnnotations.hpp"
#include "Models/Vocabulary/VocabEncounters.hpp"
#include "Models/Vocabulary/Vocabulary.hpp"

struct EnrichedVocabTerm {
    VocabTerm term;
    std::vector<VocabTermMeaning> meanings;  // in the order the service sends them
    std::vector<VocabTerm> components;
    std::optional<TutorVocabAnnotation> tutorAnnotation;
    std::vector<VocabUniqueEncounter> uniqueEncounters;
    std::optional<std::vector<VocabDrillLineEncounter>> drillLineEncounters;  // replaceable
    std::int64_t exposureCount = 0;
    std::optional<std::string> lastExposedAt;  // the service's text, not parsed
    std::optional<std::string> thumbnailUrl;   // held as text, not parsed
    bool isSaved = false;                      // replaceable
    std::optional<std::string> userNote;
    std::optional<std::string> activeMeaningId;

    // The identity: the term's id. Two enriched terms of one term share it without being equal.
    const std::string& id() const { return term.id; }

    // The meaning named by activeMeaningId (the first with that id), else the first meaning;
    // absent only when there are no meanings.
    std::optional<VocabTermMeaning> activeMeaning() const;

    // The thumbnails of the caption segments of the first three unique encounters, in order;
    // an encounter without one, or with text that does not parse as a URL, gives nothing.
    std::vector<URL> encounterThumbnailUrls() const;
};
BOOST_DESCRIBE_STRUCT(EnrichedVocabTerm, (),
                      (term, meanings, components, tutorAnnotation, uniqueEncounters, drillLineEncounters,
                       exposureCount, lastExposedAt, thumbnailUrl, isSaved, userNote, activeMeaningId))
TAVLIO_EQUATABLE(EnrichedVocabTerm)
