/*
 * Builds the body of a user update from a user record. Most settings are assigned across
 * unchanged, while categories and tracks are reduced to their ids and the hobby duration and
 * method answers become raw text on the way. The payload is returned by value and keeps no
 * reference to the user.
 */
#include "Models/Users/UserRequests.hpp"

namespace {

template <class E>
std::optional<std::vector<std::string>> rawValues(const std::optional<std::vector<E>>& values) {
    // Absent stays absent and an empty list stays an empty list, so the two remain distinct in the
    // payload.
    if (!values) return std::nullopt;
    std::vector<std::string> raw;
    for (E value : *values) raw.emplace_back(codec::rawValue(value));
    return raw;
}

}  // namespace

UpdateUserPayload UpdateUserPayload::from(const User& user) {
    UpdateUserPayload payload;
    payload.timezone = user.timezone;
    payload.givenName = user.givenName;
    payload.surname = user.surname;
    payload.nativeLanguage = user.nativeLanguage;
    payload.appPreferences = user.appPreferences;
    payload.desiredWeeklyStudyDays = user.desiredWeeklyStudyDays;
    payload.desiredDailyStudyMinutes = user.desiredDailyStudyMinutes;
    // Engaged before the loop, so a user without categories gives an empty list, not an absent
    // one, and push_back has a vector to write to. Tracks below work the same way.
    payload.desiredCategoryIds.emplace();
    for (const Category& category : user.desiredCategories) payload.desiredCategoryIds->push_back(category.categoryId);
    payload.pushTokens = user.pushTokens;
    payload.platform = user.platform;
    payload.selfDeclaredUtm = user.selfDeclaredUtm;
    if (user.learningHobbyDuration)
        payload.learningHobbyDuration = std::string(codec::rawValue(*user.learningHobbyDuration));
    payload.otherMethodsTried = rawValues(user.otherMethodsTried);
    payload.otherMethodsUsing = rawValues(user.otherMethodsUsing);
    payload.learningJourney = user.learningJourney;
    payload.immersionModeStartTime = user.immersionModeStartTime;
    payload.listeningPace = user.listeningPace;
    payload.preferredSpeakingStyle = user.preferredSpeakingStyle;
    payload.desiredTrackIds.emplace();
    for (const ContentTrack& track : user.desiredTracks) payload.desiredTrackIds->push_back(track.trackId);
    payload.phoneNumber = user.phoneNumber;
    payload.shouldNotifyOnNewCompletions = user.shouldNotifyOnNewCompletions;
    payload.shouldNotifyOnChatMessages = user.shouldNotifyOnChatMessages;
    return payload;
}
