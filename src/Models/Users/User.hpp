#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Codec/URLCoding.hpp"
#include "Foundation/Date.hpp"
#include "Models/Content/Categories.hpp"
#include "Models/Content/ContentSource.hpp"
#include "Models/Onboarding/Answers.hpp"
#include "Models/Users/AppPreferences.hpp"
#include "Models/Users/Days.hpp"
#include "Models/Users/Language.hpp"

struct LanguageProfile;

// A learner's account as the service keeps it: identity and names, native language, goals,
// streak and totals, chosen categories and tracks, onboarding answers, tutors and course,
// notification switches, platform, app preferences and push tokens. Identified by its id, and
// equal to another user exactly when the ids are.
struct User {
    std::string id;
    std::string email;
    std::string givenName;
    std::string surname;  // may be empty
    std::optional<std::string> username;
    Language nativeLanguage;
    std::optional<URL> profilePictureUrl;
    // Days of the week as the service numbers them; carried unchanged.
    std::optional<std::vector<std::int64_t>> desiredWeeklyStudyDays;
    std::optional<std::int64_t> desiredDailyStudyMinutes;
    DailyGoalType dailyGoalType = DailyGoalType::lesson;
    std::optional<TimeOfDay> immersionModeStartTime;
    std::int64_t currentStreak = 0;
    std::int64_t totalStudyMinutes = 0;
    std::int64_t totalCheersSent = 0;
    std::vector<Category> desiredCategories;
    std::vector<ContentTrack> desiredTracks;
    // Scales set by the service and the phone client; carried unchanged.
    std::optional<double> listeningPace;
    std::optional<double> preferredSpeakingStyle;
    std::optional<HobbyDuration> learningHobbyDuration;
    std::optional<std::vector<OtherMethod>> otherMethodsTried;
    std::optional<std::vector<OtherMethod>> otherMethodsUsing;
    std::string learningJourney;  // may be empty
    std::optional<std::string> phoneNumber;
    std::optional<std::string> activeTutorId;
    std::optional<std::string> activeCourseId;
    std::optional<Date> tutorFollowedAt;
    std::int64_t tutorSwitchesThisMonth = 0;
    std::vector<std::string> followedTutorIds;  // the tutors followed besides the active one
    bool shouldNotifyOnNewCompletions = false;
    bool shouldNotifyOnChatMessages = false;
    std::vector<std::string> notificationInterests;
    std::optional<std::string> authProvider;
    std::optional<std::string> selfDeclaredUtm;
    std::optional<std::string> referringTutorId;
    Platform platform = Platform::ios;
    AppPreferences appPreferences;
    PushTokens pushTokens;
    std::string timezone;
    bool isAdmin = false;
    std::optional<std::string> userAsTutorId;
    Date createdAt;

    // The given name, or the given name, one space and the surname when the surname is not
    // empty; nothing is trimmed.
    std::string fullName() const;
    // Whether the user also has a tutor profile (any id, the empty one included).
    bool isTutor() const { return userAsTutorId.has_value(); }
    // Takes the active tutor (the profile's first followed tutor), the other followed tutors and
    // the active course from a language profile; nothing else changes.
    void applyLanguageProfile(const LanguageProfile& profile);

    bool operator==(const User& other) const;

    // The sample user of design-time previews, made once on first use.
    static User preview();
};
BOOST_DESCRIBE_STRUCT(User, (),
                      (id, email, givenName, surname, username, nativeLanguage, profilePictureUrl,
                       desiredWeeklyStudyDays, desiredDailyStudyMinutes, dailyGoalType, immersionModeStartTime,
                       currentStreak, totalStudyMinutes, totalCheersSent, desiredCategories, desiredTracks,
                       listeningPace, preferredSpeakingStyle, learningHobbyDuration, otherMethodsTried,
                       otherMethodsUsing, learningJourney, phoneNumber, activeTutorId, activeCourseId, tutorFollowedAt,
                       tutorSwitchesThisMonth, followedTutorIds, shouldNotifyOnNewCompletions,
                       shouldNotifyOnChatMessages, notificationInterests, authProvider, selfDeclaredUtm,
                       referringTutorId, platform, appPreferences, pushTokens, timezone, isAdmin, userAsTutorId,
                       createdAt))

template <>
struct std::hash<User> {
    std::size_t operator()(const User& user) const noexcept;
};
