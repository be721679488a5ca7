/*
 * Compares and hashes learning profiles by id alone, and builds the two sample profiles from one
 * shared helper. Equality and hash go through paired text helpers on the same member, so a change
 * to one must be matched in the other, or equal profiles could land in different hash buckets.
 */
#include "Models/Users/LanguageProfile.hpp"

#include "Models/RecordEquality.hpp"

bool LanguageProfile::operator==(const LanguageProfile& other) const { return Records::textEqual(id, other.id); }

std::size_t std::hash<LanguageProfile>::operator()(const LanguageProfile& profile) const noexcept {
    return Records::textHash(profile.id);
}

namespace {

// The moment of the first use, as the samples' creation time.
Date previewCreatedAt() {
    // Being static, it gives both samples the same creation time, however far apart they are first
    // built.
    static const Date created =
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    return created;
}

LanguageProfile sample(std::string id, Language language, LearningReason reason) {
    LanguageProfile profile;
    profile.id = std::move(id);
    profile.userId = "preview-user";
    profile.targetLanguage = std::move(language);
    profile.level = LanguageLevel::advanced;
    profile.learningReasons = {reason};
    profile.desiredLevel = FluencyLevel::native;
    profile.createdAt = previewCreatedAt();
    profile.activityHistory = UserActivityHistory::preview();
    return profile;
}

}  // namespace

LanguageProfile LanguageProfile::preview() {
    // Built on the first call; each caller gets a copy it may change freely.
    static const LanguageProfile value =
        sample("preview-language-profile-korean", Language::korean(), LearningReason::culture);
    return value;
}

LanguageProfile LanguageProfile::previewEnglish() {
    static const LanguageProfile value =
        sample("preview-language-profile-english", Language::english(), LearningReason::career_growth);
    return value;
}
