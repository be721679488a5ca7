/*
 * Turns a language profile into the body of an update request, with reasons and desired fluency as
 * their raw strings and the level still an enumeration.
 */
#include "Models/Users/LanguageProfileRequests.hpp"

UpdateLanguageProfilePayload UpdateLanguageProfilePayload::from(const LanguageProfile& profile) {
    UpdateLanguageProfilePayload payload;
    payload.level = profile.level;
    payload.nameInTargetLanguage = profile.nameInTargetLanguage;
    // Engaged before the loop, so a profile without reasons yields an empty list, not an absent
    // one.
    payload.learningReasons.emplace();
    for (LearningReason reason : profile.learningReasons)
        payload.learningReasons->emplace_back(codec::rawValue(reason));
    if (profile.desiredLevel) payload.desiredLevel = std::string(codec::rawValue(*profile.desiredLevel));
    payload.shouldIncludeExplanationsInTargetLanguage = profile.shouldIncludeExplanationsInTargetLanguage;
    return payload;
}
