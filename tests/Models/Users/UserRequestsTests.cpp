/*
 * Checks the JSON bodies sent to change a user or a language profile, and a few of the answers
 * that come back. The larger payloads are built by a from function that takes a complete User or
 * LanguageProfile and keeps the part that may be changed. What matters most is how a missing value
 * is sent: some keys disappear, some are written as null and lists stay as empty arrays, which
 * tell the receiver different things.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Users/LanguageProfileRequests.hpp"
#include "Models/Users/UserRequests.hpp"
#include "support/RecordTests.hpp"

namespace user_requests_tests {

TEST(UpdateUserPayload, CarriesTheChangeableSettings) {
    const auto user = codec::decode<User>(fixture("users/user_full.json"));
    // The body is not a copy of the user's own JSON. Categories and tracks, for example, go out
    // under desired_category_ids and desired_track_ids as plain ids.
    EXPECT_EQ(codec::encodeToValue(UpdateUserPayload::from(user)), codec::parseJSON(R"({
        "timezone": "Asia/Seoul", "given_name": "Mina", "surname": "Park", "native_language": "english",
        "app_preferences": {"app_language": "english", "are_notifications_enabled": true},
        "desired_weekly_study_days": [1, 3, 5], "desired_daily_study_minutes": 20,
        "desired_category_ids": ["wellness:nutrition:healthy_eating"], "push_tokens": {"fcm_token": "fcm-sample-token"},
        "platform": "android", "self_declared_utm": "youtube", "learning_hobby_duration": "some_time_ago",
        "other_methods_tried": ["apps", "flashcards"], "other_methods_using": ["media"],
        "learning_journey": "I watch dramas every evening.", "immersion_mode_start_time": "07:30",
        "listening_pace": 0.85, "preferred_speaking_style": 0.5, "desired_track_ids": ["trk-42"],
        "phone_number": "+15555550123", "should_notify_on_new_completions": true,
        "should_notify_on_chat_messages": false})"));
}

TEST(UpdateUserPayload, AbsentSettingsAreLeftOutButTheImmersionTimeIsCleared) {
    // Starts from the full user and clears chosen members, so a key missing from the body is
    // missing because of the reset and not because of the fixture.
    auto user = codec::decode<User>(fixture("users/user_full.json"));
    user.immersionModeStartTime.reset();
    user.phoneNumber.reset();
    user.listeningPace.reset();
    user.preferredSpeakingStyle.reset();
    user.learningHobbyDuration.reset();
    user.otherMethodsTried.reset();
    user.otherMethodsUsing.reset();
    user.desiredCategories.clear();
    const JSONValue body = codec::encodeToValue(UpdateUserPayload::from(user));
    // An explicit null says that the time was removed. Leaving the key out, as for the other reset
    // members below, could not be told apart from not changing it.
    EXPECT_TRUE(body.find("immersion_mode_start_time")->isNull());
    // An emptied list is sent as an empty array, so removing the last category still reaches the
    // receiver.
    EXPECT_EQ(*body.find("desired_category_ids"), JSONValue::array());
    for (const char* key : {"phone_number", "listening_pace", "preferred_speaking_style", "learning_hobby_duration",
                            "other_methods_tried", "other_methods_using"})
        EXPECT_FALSE(body.find(key)) << key;
    // Nothing of the user's identity, counters or tutor fields travels.
    for (const char* key : {"id", "email", "username", "profile_picture_url", "daily_goal_type", "current_streak",
                            "active_tutor_id", "notification_interests", "is_admin", "created_at"})
        EXPECT_FALSE(body.find(key)) << key;
}

TEST(UserRequests, SmallBodiesAndAnswers) {
    // The body holds the topic as text, so the enum has to be turned into its raw value first.
    EXPECT_EQ(codec::encode(API::User::SetNotificationInterestBody{
                  std::string(codec::rawValue(NotificationTopic::nextWeekStart)), false}),
              R"({"topic":"next_week_start","subscribed":false})");
    EXPECT_EQ(codec::encode(API::User::UpdateUsernamePayload{"mina"}), R"({"username":"mina"})");
    EXPECT_EQ(codec::encode(API::User::UpdateProfilePicturePayload{"https://cdn/p.jpg"}),
              R"({"profile_picture_url":"https://cdn/p.jpg"})");
    EXPECT_EQ(codec::encode(API::Account::ImpersonateAccountPayload{"user-2"}), R"({"user_id":"user-2"})");
    EXPECT_EQ(
        codec::decode<ProfilePictureUploadUrls>(R"({"upload_url":"https://u","download_url":"https://d"})").downloadUrl,
        "https://d");
    testing_support::expectDecodeFailure<ProfilePictureUploadUrls>(
        {"no download URL", R"({"upload_url":"https://u"})", "keyNotFound", "downloadUrl"});
    // For an element of a list the error path gives its position, counted from zero. One unknown
    // topic fails the whole list.
    testing_support::expectDecodeFailure<std::vector<NotificationTopic>>(
        {"unknown topic", R"(["live_classes"])", "dataCorrupted", "Index 0"});
    EXPECT_EQ(codec::rawValue(GetNotifiedSource::innerCircleCountdownCard), "inner_circle_countdown_card");
    // Fails when a topic is added or removed, as a reminder to update what depends on the set.
    EXPECT_EQ(codec::allCases<NotificationTopic>().size(), 3u);
}

TEST(UpdateLanguageProfilePayload, LevelReasonsAndFlagAlwaysPreferencesNever) {
    auto profile = codec::decode<LanguageProfile>(fixture("users/language_profile_full.json"));
    // A preference is added so that there is something to leave out: the expected body has no key
    // for it.
    profile.learningPreferences["pace"] = JSONValue("slow");
    EXPECT_EQ(codec::encodeToValue(UpdateLanguageProfilePayload::from(profile)), codec::parseJSON(R"({
        "level": "upper_intermediate", "name_in_target_language": "박미나", "learning_reasons": ["culture", "travel"],
        "desired_level": "conversational", "should_include_explanations_in_target_language": true})"));
    // The two optional members vanish from the body when reset, while the emptied reasons stay as
    // an empty array and the level and flag are still sent.
    profile.nameInTargetLanguage.reset();
    profile.desiredLevel.reset();
    profile.learningReasons.clear();
    EXPECT_EQ(codec::encodeToValue(UpdateLanguageProfilePayload::from(profile)), codec::parseJSON(R"({
        "level": "upper_intermediate", "learning_reasons": [],
        "should_include_explanations_in_target_language": true})"));
}

TEST(LanguageProfileRequests, SingleFieldBodies) {
    using namespace API::LanguageProfile;
    // A missing course is written as null, not left out. Otherwise the body would be an empty
    // object and could not express that no course is active.
    EXPECT_EQ(codec::encode(ActiveCoursePayload{}), R"({"active_course_id":null})");
    EXPECT_EQ(codec::encode(ActiveCoursePayload{"course-3"}), R"({"active_course_id":"course-3"})");
    EXPECT_EQ(codec::encode(FavoritesPayload{}), R"({"followed_tutor_ids":[]})");
    // The level is plain text here and is not checked against the known levels, so "Some Level"
    // passes through unchanged.
    EXPECT_EQ(codec::encode(LevelPayload{"Some Level"}), R"({"level":"Some Level"})");
    // An unsupported language is written as its raw text, so a language without its own case can
    // still be activated.
    EXPECT_EQ(codec::encode(ActivateLanguagePayload{Language::unsupported("tagalog")}),
              R"({"target_language":"tagalog"})");
}

}  // namespace user_requests_tests
