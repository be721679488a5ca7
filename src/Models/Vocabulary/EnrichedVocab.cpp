/*
 * Chooses what to show for an enriched term, its leading sense and up to three thumbnails, working
 * them out afresh on each call.
 */
#include "Models/Vocabulary/EnrichedVocab.hpp"

#include <algorithm>

std::optional<VocabTermMeaning> EnrichedVocabTerm::activeMeaning() const {
    if (activeMeaningId) {
        for (const auto& meaning : meanings)
            if (Records::textEqual(meaning.id, *activeMeaningId)) return meaning;
    }
    // Also reached when activeMeaningId matches no meaning.
    if (meanings.empty()) return std::nullopt;
    return meanings.front();
}

std::vector<URL> EnrichedVocabTerm::encounterThumbnailUrls() const {
    std::vector<URL> urls;
    // The cap counts encounters, not URLs: if one of the first three has no thumbnail, the fourth
    // is not tried.
    const std::size_t count = std::min<std::size_t>(uniqueEncounters.size(), 3);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& thumbnail = uniqueEncounters[i].captionSegment.thumbnailUrl;
        if (!thumbnail) continue;
        if (auto url = URL::parse(*thumbnail)) urls.push_back(std::move(*url));
    }
    return urls;
}
