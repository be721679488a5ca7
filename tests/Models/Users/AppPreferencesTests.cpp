/*
 * Checks two records in which nearly all members are optional: the app preferences, where only the
 * interface language is required, and the push tokens, where nothing is. Both leave members
 * without a value out of their JSON. The tests therefore look at decoded members and at encoded
 * keys, because a missing value and a stored false must stay distinct in both directions.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Users/AppPreferences.hpp"
#include "support/RecordTests.hpp"

namespace app_preferences_tests {

TEST(AppPreferences, OnlyTheInterfaceLanguageIsRequired) {
    const auto bare = codec::decode<AppPreferences>(R"({"app_language":"korean"})");
    EXPECT_EQ(bare.appLanguage, Language::korean());
    EXPECT_FALSE(bare.isScreentimeEnabled || bare.areNotificationsEnabled || bare.areLiveActivitiesEnabled ||
                 bare.isFocusGuardEnabled || bare.lessonIntroLanguage || bare.encouragementEmoji ||
                 bare.blockedAppCount || bare.blockedCategoryCount || bare.didCompleteGetStartedChallenge ||
                 bare.hasHomescreenWidget || bare.canOthersSeeLessonResponseMedia);
    // None of the empty members is written as null, so the bare record encodes to the same single
    // key it was read from.
    EXPECT_EQ(codec::encodeToValue(bare), codec::parseJSON(R"({"app_language":"korean"})"));

    // Any language text is kept, and false is a value of its own, not none.
    const auto other = codec::decode<AppPreferences>(
        R"({"app_language":"Klingon","lesson_intro_language":null,"has_homescreen_widget":false})");
    EXPECT_EQ(other.appLanguage, Language::unsupported("Klingon"));
    EXPECT_FALSE(other.lessonIntroLanguage);
    // Compares the optional itself with false. EXPECT_FALSE on the optional would test for
    // presence instead: it would pass for a missing value and fail for a stored false.
    EXPECT_EQ(other.hasHomescreenWidget, false);
    // The null intro language was read as no value and so is gone from the output, while the false
    // flag is still there.
    EXPECT_EQ(codec::encodeToValue(other),
              codec::parseJSON(R"({"app_language":"Klingon","has_homescreen_widget":false})"));

    const JSONValue full = fixtureValue("users/app_preferences_full.json");
    // A missing language and a null one give different errors. Values are not converted either:
    // the string "7" is refused for a count, as "yes" is for a flag.
    for (const auto& failure : std::vector<DecodeFailure>{
             {"no language", edited(full, {"app_language"}, std::nullopt), "keyNotFound", "appLanguage"},
             {"null language", edited(full, {"app_language"}, nullptr), "valueNotFound", "appLanguage"},
             {"language a number", edited(full, {"app_language"}, 1), "typeMismatch", "appLanguage"},
             {"flag a string", edited(full, {"is_focus_guard_enabled"}, "yes"), "typeMismatch", "isFocusGuardEnabled"},
             {"count a string", edited(full, {"blocked_app_count"}, "7"), "typeMismatch", "blockedAppCount"},
         })
        expectDecodeFailure<AppPreferences>(failure);
}

TEST(AppPreferences, DefaultsHoldOnlyEnglish) {
    // The comparison covers the whole JSON, so giving another preference a default would fail
    // here.
    EXPECT_EQ(codec::encodeToValue(AppPreferences::defaults()), codec::parseJSON(R"({"app_language":"english"})"));
}

TEST(PushTokens, EveryTokenIsOptionalAndComparedExactly) {
    const auto empty = codec::decode<PushTokens>("{}");
    EXPECT_EQ(empty, PushTokens::empty());
    EXPECT_EQ(codec::encode(empty), "{}");
    expectDecodeFailure<PushTokens>({"token a number", R"({"apns_token":5})", "typeMismatch", "apnsToken"});

    const auto full = codec::decode<PushTokens>(testing_support::fixture("contracts/PushTokens.json"));
    auto changedCase = full;
    changedCase.fcmToken = "FCM-sample-token";
    // Each copy differs from the full record in one token, so an inequality below can be traced to
    // that token.
    auto missingOne = full;
    missingOne.pushkitToken.reset();
    EXPECT_EQ(full, codec::decode<PushTokens>(testing_support::fixture("contracts/PushTokens.json")));
    EXPECT_NE(full, changedCase);
    EXPECT_NE(full, missingOne);
    // The token that was reset leaves no key behind; the other three remain.
    EXPECT_EQ(keysOf(codec::encodeToValue(missingOne)),
              (std::vector<std::string>{"activitykit_token", "apns_token", "fcm_token"}));
}

}  // namespace app_preferences_tests
