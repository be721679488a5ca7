/*
 * Lets both kinds of encounter be read through one value by looking into its variant, and widens a
 * slim caption segment to a full one. Equality and hashing must stay in step: equal values need
 * equal hashes.
 */
#include "Models/Vocabulary/VocabEncounters.hpp"

CaptionSegment SlimCaptionSegment::asCaptionSegment() const {
    // The values are matched to members by place, so their order must follow CaptionSegment's
    // declaration.
    return CaptionSegment{id,           text,         startTime,    endTime,      std::nullopt, std::nullopt,
                          std::nullopt, thumbnailUrl, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

std::string VocabEncounter::id() const {
    if (const auto* segment = std::get_if<VocabUniqueEncounter>(&encounter)) return "cs-" + segment->captionSegment.id;
    return "dl-" + std::get<VocabDrillLineEncounter>(encounter).drillLine.id;
}

const std::optional<std::string>& VocabEncounter::viewedAt() const {
    // The explicit reference return type matters: plain deduction would return a copy, leaving the
    // method's reference dangling.
    return std::visit([](const auto& e) -> const std::optional<std::string>& { return e.viewedAt; }, encounter);
}

const std::optional<std::string>& VocabEncounter::lessonId() const {
    return std::visit([](const auto& e) -> const std::optional<std::string>& { return e.lessonId; }, encounter);
}

// The variant compares by case, then by the carried encounter; hashing feeds the case number,
// then the encounter's own hash.
bool VocabEncounter::operator==(const VocabEncounter& other) const {
    return Records::equal(encounter, other.encounter);
}

std::size_t std::hash<VocabEncounter>::operator()(const VocabEncounter& value) const noexcept {
    return Records::hashOf(value.encounter);
}
