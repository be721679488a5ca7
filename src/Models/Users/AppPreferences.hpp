#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Codec/CodingTraits.hpp"
#include "Models/RecordEquality.hpp"
#include "Models/Users/Language.hpp"

// The app settings the service keeps for a user. Every setting but the interface language is
// optional: none means the service holds no value for it, which is not the same as false.
struct AppPreferences {
    std::optional<bool> isScreentimeEnabled;
    std::optional<bool> areNotificationsEnabled;
    std::optional<bool> areLiveActivitiesEnabled;
    std::optional<bool> isFocusGuardEnabled;
    Language appLanguage;
    std::optional<Language> lessonIntroLanguage;
    std::optional<std::string> encouragementEmoji;
    std::optional<std::int64_t> blockedAppCount;
    std::optional<std::int64_t> blockedCategoryCount;
    std::optional<bool> didCompleteGetStartedChallenge;
    std::optional<bool> hasHomescreenWidget;
    std::optional<bool> canOthersSeeLessonResponseMedia;

    // The interface language english and nothing else.
    static AppPreferences defaults();
};
BOOST_DESCRIBE_STRUCT(AppPreferences, (),
                      (isScreentimeEnabled, areNotificationsEnabled, areLiveActivitiesEnabled, isFocusGuardEnabled,
                       appLanguage, lessonIntroLanguage, encouragementEmoji, blockedAppCount, blockedCategoryCount,
                       didCompleteGetStartedChallenge, hasHomescreenWidget, canOthersSeeLessonResponseMedia))

// The push tokens the user's device registered with the service. Tokens are issued to the
// device at run time; none is built in.
struct PushTokens {
    std::optional<std::string> fcmToken;
    std::optional<std::string> apnsToken;
    std::optional<std::string> activitykitToken;
    std::optional<std::string> pushkitToken;

    // All four absent.
    static PushTokens empty() { return {}; }
};
BOOST_DESCRIBE_STRUCT(PushTokens, (), (fcmToken, apnsToken, activitykitToken, pushkitToken))
TAVLIO_EQUATABLE(PushTokens)
