/*
 * Tests which members of a language profile may be missing, which bad values fail it, what is
 * written back and how profiles compare. Each test decodes the full fixture or an edited copy of
 * it, apart from the last, which checks the two built-in samples. Equality looks at the id alone,
 * so the tests check members one by one where the content matters.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Users/LanguageProfile.hpp"
#include "support/RecordTests.hpp"

namespace language_profile_tests {

TEST(LanguageProfile, DefaultsAndAbsentOptionals) {
    JSONValue json = fixtureValue("users/language_profile_full.json");
    // Absence is tried in both forms: these keys and the active course are erased, while the name
    // and the desired level are set to null.
    for (const char* key : {"should_include_explanations_in_target_language", "followed_tutor_ids"})
        json.asObject().erase(key);
    for (const char* key : {"name_in_target_language", "desired_level"}) json[key] = nullptr;
    json.asObject().erase("active_course_id");
    const auto profile = codec::decode<LanguageProfile>(json.serialized());
    EXPECT_FALSE(profile.shouldIncludeExplanationsInTargetLanguage);
    EXPECT_TRUE(profile.followedTutorIds.empty());
    EXPECT_FALSE(profile.nameInTargetLanguage || profile.desiredLevel || profile.activeCourseId);
    // Members with a default are written even when the input lacked them, but optional ones
    // without a value get no key, not a null.
    const JSONValue encoded = codec::encodeToValue(profile);
    EXPECT_EQ(*encoded.find("should_include_explanations_in_target_language"), JSONValue(false));
    EXPECT_EQ(*encoded.find("followed_tutor_ids"), JSONValue::array());
    for (const char* key : {"name_in_target_language", "desired_level", "active_course_id"})
        EXPECT_FALSE(encoded.find(key)) << key;
}

TEST(LanguageProfile, PreferencesAreNeverReadNorWritten) {
    const auto profile = codec::decode<LanguageProfile>(testing_support::fixture("users/language_profile_full.json"));
    EXPECT_TRUE(profile.learningPreferences.empty());
    auto withPreferences = profile;
    // The preferences live only in memory: an entry set here must not reach the encoded profile,
    // so they cannot survive a round trip.
    withPreferences.learningPreferences["pace"] = JSONValue("slow");
    EXPECT_FALSE(codec::encodeToValue(withPreferences).find("learning_preferences"));
    // Whatever stands under the key, it is ignored.
    const JSONValue full = fixtureValue("users/language_profile_full.json");
    // Even a value of the wrong type does no harm under this key, since it is never decoded. The
    // cast shows that the result is dropped on purpose.
    EXPECT_NO_THROW((void)codec::decode<LanguageProfile>(edited(full, {"learning_preferences"}, "not a map")));
}

TEST(LanguageProfile, WhatFailsTheProfile) {
    const JSONValue full = fixtureValue("users/language_profile_full.json");
    // Matching is exact, so "Beginner" with a capital letter is refused. Unlike the goal type of a
    // journey level, an unknown desired level fails the whole profile although the member is
    // optional.
    for (const auto& failure : std::vector<DecodeFailure>{
             {"desired level unknown", edited(full, {"desired_level"}, "fluent"), "dataCorrupted", "desiredLevel"},
             {"level unknown", edited(full, {"level"}, "Beginner"), "dataCorrupted", "level"},
             {"reason unknown", edited(full, {"learning_reasons", "0"}, "money"), "dataCorrupted",
              "learningReasons \u2192 Index 0"},
             {"no history", edited(full, {"activity_history"}, std::nullopt), "keyNotFound", "activityHistory"},
             {"no created_at", edited(full, {"created_at"}, std::nullopt), "keyNotFound", "createdAt"},
             {"explanations a string", edited(full, {"should_include_explanations_in_target_language"}, "yes"),
              "typeMismatch", "shouldIncludeExplanationsInTargetLanguage"},
         })
        expectDecodeFailure<LanguageProfile>(failure);
    EXPECT_FALSE(codec::decode<LanguageProfile>(edited(full, {"desired_level"}, std::nullopt)).desiredLevel);
    // The target language is the tolerant one: an unknown name is kept as an unsupported language
    // together with its text, and the profile still loads.
    EXPECT_EQ(codec::decode<LanguageProfile>(edited(full, {"target_language"}, "esperanto")).targetLanguage,
              Language::unsupported("esperanto"));
}

TEST(LanguageProfile, EqualityIsByIdAlone) {
    const auto a = codec::decode<LanguageProfile>(testing_support::fixture("users/language_profile_full.json"));
    auto b = a;
    // Changes to the level, the reasons and the history leave the profiles equal. Code that looks
    // for changed content therefore cannot rely on comparing two profiles.
    b.level = LanguageLevel::beginner;
    b.learningReasons.clear();
    b.activityHistory.dailyActivities.clear();
    EXPECT_EQ(a, b);
    b.id = "profile-2";
    EXPECT_NE(a, b);
}

TEST(LanguageProfile, Previews) {
    const auto korean = LanguageProfile::preview();
    const auto english = LanguageProfile::previewEnglish();
    for (const auto& profile : {korean, english}) {
        EXPECT_EQ(profile.level, LanguageLevel::advanced);
        EXPECT_EQ(profile.desiredLevel, FluencyLevel::native);
        EXPECT_EQ(profile.learningReasons.size(), 1u);
        EXPECT_FALSE(profile.nameInTargetLanguage || profile.activeCourseId);
        EXPECT_TRUE(profile.followedTutorIds.empty());
        // Six is also the length of the sample activity history.
        EXPECT_EQ(profile.activityHistory.dailyActivities.size(), 6u);
    }
    EXPECT_NE(korean.targetLanguage, english.targetLanguage);
    EXPECT_NE(korean.learningReasons, english.learningReasons);
    // As only ids are compared, this shows that the two samples have different ids and can stand
    // side by side in one list.
    EXPECT_NE(korean, english);
}

}  // namespace language_profile_tests
