#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/JSONValue.hpp"
#include "Models/Onboarding/Answers.hpp"
#include "Models/Users/DailyActivity.hpp"
#include "Models/Users/Language.hpp"

// The signed-in user's learning profile for one target language: level, reasons, the fluency
// aimed at, the tutors followed (the active one first), the active course and the history of
// daily activity. Members stand in the service's key order, which is also the order decoding
// reads and encoding writes them.
struct LanguageProfile {
    std::string id;
    std::string userId;
    Language targetLanguage;
    LanguageLevel level = LanguageLevel::total_beginner;
    std::optional<std::string> nameInTargetLanguage;
    std::vector<LearningReason> learningReasons;
    std::optional<FluencyLevel> desiredLevel;
    // Lives in memory only: never read from the service, never written back.
    std::map<std::string, JSONValue> learningPreferences;
    Date createdAt;
    UserActivityHistory activityHistory;
    bool shouldIncludeExplanationsInTargetLanguage = false;  // absent or null: false
    std::vector<std::string> followedTutorIds;               // absent or null: none
    std::optional<std::string> activeCourseId;

    // Equal when the ids are; no other member takes part.
    bool operator==(const LanguageProfile& other) const;

    // Samples for design-time previews: Korean learnt for culture, English for career growth.
    static LanguageProfile preview();
    static LanguageProfile previewEnglish();
};
BOOST_DESCRIBE_STRUCT(LanguageProfile, (),
                      (id, userId, targetLanguage, level, nameInTargetLanguage, learningReasons, desiredLevel,
                       learningPreferences, createdAt, activityHistory, shouldIncludeExplanationsInTargetLanguage,
                       followedTutorIds, activeCourseId))

template <>
struct codec::CodingTraits<LanguageProfile> {
    static constexpr auto defaulted =
        codec::members(&LanguageProfile::shouldIncludeExplanationsInTargetLanguage, &LanguageProfile::followedTutorIds);
    static constexpr auto transient = codec::members(&LanguageProfile::learningPreferences);
};

template <>
struct std::hash<LanguageProfile> {
    std::size_t operator()(const LanguageProfile& profile) const noexcept;
};
