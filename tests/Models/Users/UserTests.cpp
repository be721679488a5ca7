/*
 * Checks how the full User record is decoded, encoded, compared and updated. The JSON tests begin
 * with one complete fixture and then remove or replace keys, which shows which keys are required,
 * which may be absent and which bad values reject the record. The later tests cover the values
 * derived from a user, the tutors and course taken over from a language profile, and the built-in
 * preview user. Users compare equal by id alone, so tests that care about other data check the
 * members directly.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Users/LanguageProfile.hpp"
#include "Models/Users/User.hpp"
#include "support/RecordTests.hpp"

namespace user_tests {
namespace {

// The keys that may be absent, in their JSON spelling. Keep the list in step with User: an
// optional key that is in the fixture but not here stays in the reduced document and breaks the
// count of 23.
const std::vector<std::string> kOptionalKeys{
    "username",
    "profile_picture_url",
    "desired_weekly_study_days",
    "desired_daily_study_minutes",
    "immersion_mode_start_time",
    "listening_pace",
    "preferred_speaking_style",
    "learning_hobby_duration",
    "other_methods_tried",
    "other_methods_using",
    "phone_number",
    "active_tutor_id",
    "active_course_id",
    "tutor_followed_at",
    "auth_provider",
    "self_declared_utm",
    "referring_tutor_id",
    "user_as_tutor_id",
};

// The full user without any of its optional keys.
JSONValue requiredOnly() {
    JSONValue json = fixtureValue("users/user_full.json");
    for (const auto& key : kOptionalKeys) json.asObject().erase(key);
    return json;
}

}  // namespace

TEST(User, TwentyThreeRequiredKeysAreEnough) {
    const JSONValue bare = requiredOnly();
    // Stops the test at once if the count is off, because the checks below assume that the
    // document holds nothing but required keys.
    ASSERT_EQ(bare.asObject().size(), 23u);
    const auto user = codec::decode<User>(bare.serialized());
    EXPECT_FALSE(user.username || user.profilePictureUrl || user.desiredWeeklyStudyDays ||
                 user.desiredDailyStudyMinutes || user.immersionModeStartTime || user.listeningPace ||
                 user.preferredSpeakingStyle || user.learningHobbyDuration || user.otherMethodsTried ||
                 user.otherMethodsUsing || user.phoneNumber || user.activeTutorId || user.activeCourseId ||
                 user.tutorFollowedAt || user.authProvider || user.selfDeclaredUtm || user.referringTutorId ||
                 user.userAsTutorId);
    // Compares the key sets, not the values. Absent optionals must not come back as null keys.
    EXPECT_EQ(keysOf(codec::encodeToValue(user)), keysOf(bare));

    // Empty text and empty lists are values, not absences.
    JSONValue empties = bare;
    for (const char* key : {"surname", "learning_journey"}) empties[key] = "";
    for (const char* key : {"desired_categories", "desired_tracks", "followed_tutor_ids", "notification_interests"})
        empties[key] = JSONValue::array();
    const auto emptyUser = codec::decode<User>(empties.serialized());
    EXPECT_EQ(emptyUser.surname, "");
    EXPECT_TRUE(emptyUser.desiredCategories.empty());
}

// Most enum-like members are strict, so an unknown platform or goal type rejects the user. The
// native language is the exception: an unknown string becomes an unsupported value and decoding
// goes on.
TEST(User, WhatFailsTheWholeUser) {
    const JSONValue full = fixtureValue("users/user_full.json");
    // Each row changes one value in the full document. Optional keys appear too, since optional
    // means that a key may be missing, not that a bad value is ignored: an empty picture URL still
    // fails. Error paths use member names joined by arrows, with list positions counted from zero.
    for (const auto& failure : std::vector<DecodeFailure>{
             {"no timezone", edited(full, {"timezone"}, std::nullopt), "keyNotFound", "timezone"},
             {"no platform", edited(full, {"platform"}, std::nullopt), "keyNotFound", "platform"},
             {"no created_at", edited(full, {"created_at"}, std::nullopt), "keyNotFound", "createdAt"},
             {"platform unknown", edited(full, {"platform"}, "web"), "dataCorrupted", "platform"},
             {"goal type unknown", edited(full, {"daily_goal_type"}, "hours"), "dataCorrupted", "dailyGoalType"},
             {"hobby unknown", edited(full, {"learning_hobby_duration"}, "forever"), "dataCorrupted",
              "learningHobbyDuration"},
             {"method unknown", edited(full, {"other_methods_tried", "1"}, "tv"), "dataCorrupted",
              "otherMethodsTried \u2192 Index 1"},
             {"day a string", edited(full, {"desired_weekly_study_days", "0"}, "mon"), "typeMismatch",
              "desiredWeeklyStudyDays \u2192 Index 0"},
             {"bad picture", edited(full, {"profile_picture_url"}, ""), "dataCorrupted", "profilePictureUrl"},
             {"bad date", edited(full, {"tutor_followed_at"}, "yesterday"), "dataCorrupted", "tutorFollowedAt"},
             {"bad time", edited(full, {"immersion_mode_start_time"}, "0730"), "dataCorrupted",
              "immersionModeStartTime"},
             {"preferences without language", edited(full, {"app_preferences", "app_language"}, std::nullopt),
              "keyNotFound", "appPreferences \u2192 appLanguage"},
             {"token a number", edited(full, {"push_tokens", "fcm_token"}, 3), "typeMismatch",
              "pushTokens \u2192 fcmToken"},
         })
        expectDecodeFailure<User>(failure);

    // Any native language is kept.
    EXPECT_EQ(codec::decode<User>(edited(full, {"native_language"}, "tagalog")).nativeLanguage,
              Language::unsupported("tagalog"));
}

TEST(User, NullOptionalsAreLeftOutWhenEncoded) {
    JSONValue json = fixtureValue("users/user_full.json");
    for (const char* key : {"username", "active_tutor_id", "tutor_followed_at"}) json[key] = nullptr;
    const auto user = codec::decode<User>(json.serialized());
    EXPECT_FALSE(user.username || user.activeTutorId || user.tutorFollowedAt);
    const JSONValue encoded = codec::encodeToValue(user);
    // A null that was read in is not written back, so the output can have fewer keys than the
    // input.
    for (const char* key : {"username", "active_tutor_id", "tutor_followed_at"}) EXPECT_FALSE(encoded.find(key)) << key;
}

TEST(User, EqualityIsByIdAlone) {
    auto a = codec::decode<User>(testing_support::fixture("users/user_full.json"));
    auto b = a;
    // Three unrelated members change and the users still compare equal. An equality check on two
    // users therefore proves nothing about the rest of their data.
    b.givenName = "Other";
    b.currentStreak = 99;
    b.appPreferences.appLanguage = Language::korean();
    EXPECT_EQ(a, b);
    b = a;
    b.id = "user-2";
    EXPECT_NE(a, b);
}

TEST(User, FullNameAndTutorFlag) {
    struct Case {
        const char* given;
        const char* surname;
        const char* full;
    };
    // An empty surname leaves out the separator, so "Mina" has no trailing space. Otherwise the
    // parts are joined with one space and nothing is trimmed: a surname of " " gives "Mina" and
    // two spaces, and an empty given name leaves a leading space.
    for (const Case& c : {Case{"Mina", "", "Mina"}, Case{"Mina", "Park", "Mina Park"}, Case{"Mina", " ", "Mina  "},
                          Case{"", "Park", " Park"}}) {
        User user{.givenName = c.given, .surname = c.surname};
        EXPECT_EQ(user.fullName(), c.full);
    }
    User user;
    EXPECT_FALSE(user.isTutor());
    // The presence of the id decides, not its content, so even an empty string makes the user a
    // tutor.
    user.userAsTutorId = "";
    EXPECT_TRUE(user.isTutor());
}

TEST(User, TakesTutorsAndCourseFromALanguageProfile) {
    struct Case {
        std::vector<std::string> profileTutors;
        std::optional<std::string> active;
        std::vector<std::string> followed;
    };
    // The first tutor of the profile becomes the active one and the others stay as followed: t1,
    // t2, t3 gives t1 active and t2, t3 followed. An empty list must clear both members, whatever
    // the fixture had in them.
    for (const Case& c :
         {Case{{}, std::nullopt, {}}, Case{{"t1"}, "t1", {}}, Case{{"t1", "t2", "t3"}, "t1", {"t2", "t3"}}}) {
        User user = codec::decode<User>(testing_support::fixture("users/user_full.json"));
        const std::string email = user.email;
        LanguageProfile profile;
        profile.followedTutorIds = c.profileTutors;
        // The second branch is spelled out as an optional because the two sides of the conditional
        // need a common type.
        profile.activeCourseId = c.profileTutors.empty() ? std::nullopt : std::optional<std::string>("course-9");
        user.applyLanguageProfile(profile);
        EXPECT_EQ(user.activeTutorId, c.active);
        EXPECT_EQ(user.followedTutorIds, c.followed);
        EXPECT_EQ(user.activeCourseId, profile.activeCourseId);
        // The email stands for data that the profile does not carry and that must survive the
        // update.
        EXPECT_EQ(user.email, email);
    }
}

// The encoded date keeps whole seconds, so the last check compares the decoded createdAt with the
// original cut down to the second. Comparing with the full value would fail whenever the user was
// created at a fraction of a second.
TEST(User, ThePreviewUser) {
    const User user = User::preview();
    EXPECT_EQ(user.surname, "");
    EXPECT_EQ(user.nativeLanguage, Language::english());
    EXPECT_EQ(user.dailyGoalType, DailyGoalType::lesson);
    EXPECT_EQ(user.desiredDailyStudyMinutes, 15);
    EXPECT_EQ(user.currentStreak, 2);
    EXPECT_EQ(user.totalStudyMinutes, 30);
    EXPECT_EQ(user.desiredCategories.size(), 4u);
    EXPECT_TRUE(user.desiredTracks.empty());
    EXPECT_TRUE(user.isAdmin);
    EXPECT_EQ(user.pushTokens, PushTokens::empty());
    // Made once: every read is the same user, created at the same moment.
    EXPECT_EQ(User::preview().createdAt, user.createdAt);
    // It goes through the wire and back.
    EXPECT_EQ(testing_support::roundTripped(user).createdAt, std::chrono::floor<std::chrono::seconds>(user.createdAt));
}
}  // namespace user_tests
