#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Onboarding/Answers.hpp"
#include "Models/Users/AppPreferences.hpp"
#include "Models/Users/Days.hpp"
#include "Models/Users/Language.hpp"
#include "Models/Users/User.hpp"

// The bodies and answers of the user and account endpoints.

// What a user update sends: the user's changeable settings, each only when the user has it,
// except the immersion start time, which is sent as null to clear it. Identity, counters,
// tutor fields, notification interests and the administrator flag never travel.
struct UpdateUserPayload {
    std::optional<std::string> timezone;
    std::optional<std::string> givenName;
    std::optional<std::string> surname;
    std::optional<Language> nativeLanguage;
    std::optional<AppPreferences> appPreferences;
    std::optional<std::vector<std::int64_t>> desiredWeeklyStudyDays;
    std::optional<std::int64_t> desiredDailyStudyMinutes;
    std::optional<std::vector<std::string>> desiredCategoryIds;
    std::optional<PushTokens> pushTokens;
    std::optional<Platform> platform;
    std::optional<std::string> selfDeclaredUtm;
    std::optional<std::string> learningHobbyDuration;
    std::optional<std::vector<std::string>> otherMethodsTried;
    std::optional<std::vector<std::string>> otherMethodsUsing;
    std::optional<std::string> learningJourney;
    std::optional<TimeOfDay> immersionModeStartTime;  // null when absent
    std::optional<double> listeningPace;
    std::optional<double> preferredSpeakingStyle;
    std::optional<std::vector<std::string>> desiredTrackIds;
    std::optional<std::string> phoneNumber;
    std::optional<bool> shouldNotifyOnNewCompletions;
    std::optional<bool> shouldNotifyOnChatMessages;

    // Categories and tracks by their ids in order, answers by their raw values; the time zone
    // is the user's own field, not the device's.
    static UpdateUserPayload from(const User& user);
};
BOOST_DESCRIBE_STRUCT(UpdateUserPayload, (),
                      (timezone, givenName, surname, nativeLanguage, appPreferences, desiredWeeklyStudyDays,
                       desiredDailyStudyMinutes, desiredCategoryIds, pushTokens, platform, selfDeclaredUtm,
                       learningHobbyDuration, otherMethodsTried, otherMethodsUsing, learningJourney,
                       immersionModeStartTime, listeningPace, preferredSpeakingStyle, desiredTrackIds, phoneNumber,
                       shouldNotifyOnNewCompletions, shouldNotifyOnChatMessages))

template <>
struct codec::CodingTraits<UpdateUserPayload> {
    static constexpr auto nullWhenAbsent = codec::members(&UpdateUserPayload::immersionModeStartTime);
};

// The pair of addresses for a new profile picture: the bytes go to the upload URL, and the
// download URL is then reported as the new picture.
struct ProfilePictureUploadUrls {
    std::string uploadUrl;
    std::string downloadUrl;
};
BOOST_DESCRIBE_STRUCT(ProfilePictureUploadUrls, (), (uploadUrl, downloadUrl))

// The notification topics a user can subscribe to.
enum class NotificationTopic : std::uint8_t { liveClass, newLessons, nextWeekStart };

template <>
struct codec::EnumStrings<NotificationTopic> {
    static constexpr auto table = codec::stringTable<NotificationTopic>({
        {NotificationTopic::liveClass, "live_class"},
        {NotificationTopic::newLessons, "new_lessons"},
        {NotificationTopic::nextWeekStart, "next_week_start"},
    });
};

// The screen elements from which a user asks to be notified; no record carries it.
enum class GetNotifiedSource : std::uint8_t {
    liveTabEmptyState,
    liveSessionSheet,
    moreLessonsCard,
    nextWeekCountdownCard,
    innerCircleCountdownCard,
};

template <>
struct codec::EnumStrings<GetNotifiedSource> {
    static constexpr auto table = codec::stringTable<GetNotifiedSource>({
        {GetNotifiedSource::liveTabEmptyState, "live_tab_empty_state"},
        {GetNotifiedSource::liveSessionSheet, "live_session_sheet"},
        {GetNotifiedSource::moreLessonsCard, "more_lessons_card"},
        {GetNotifiedSource::nextWeekCountdownCard, "next_week_countdown_card"},
        {GetNotifiedSource::innerCircleCountdownCard, "inner_circle_countdown_card"},
    });
};

namespace API::User {

struct UpdateUsernamePayload {
    std::string username;
};

struct UpdateProfilePicturePayload {
    std::string profilePictureUrl;  // the download URL of the uploaded picture
};

struct SetNotificationInterestBody {
    std::string topic;  // a NotificationTopic raw value
    bool subscribed = false;
};

struct SetNotificationInterestResponse {
    std::vector<std::string> notificationInterests;
};

BOOST_DESCRIBE_STRUCT(UpdateUsernamePayload, (), (username))
BOOST_DESCRIBE_STRUCT(UpdateProfilePicturePayload, (), (profilePictureUrl))
BOOST_DESCRIBE_STRUCT(SetNotificationInterestBody, (), (topic, subscribed))
BOOST_DESCRIBE_STRUCT(SetNotificationInterestResponse, (), (notificationInterests))

}  // namespace API::User

namespace API::Account {

struct ImpersonateAccountPayload {
    std::string userId;  // the account to act as
};

// The impersonation answer when the service sends it as JSON. The token is a secret.
struct ImpersonateAccountResponse {
    std::string accessToken;
};

BOOST_DESCRIBE_STRUCT(ImpersonateAccountPayload, (), (userId))
BOOST_DESCRIBE_STRUCT(ImpersonateAccountResponse, (), (accessToken))

}  // namespace API::Account
