/*
 * Checks the onboarding catalogue, the data a learner submits, and the texts for a waitlisted
 * learner. The decoding tests start from a complete fixture and change one place in it through
 * edited, so that a failure has a single cause: std::nullopt removes the key, while nullptr leaves
 * the key with a JSON null. The error paths they expect use the C++ member names, not the
 * snake_case keys of the JSON. The text tests rely on no translation provider being left over from
 * an earlier test.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Foundation/Localization.hpp"
#include "Models/Onboarding/Onboarding.hpp"
#include "Models/Onboarding/WaitlistedReason.hpp"
#include "support/RecordTests.hpp"

namespace onboarding_tests {

TEST(Onboarding, OnlyTheTaxonomyIsRequired) {
    const JSONValue full = fixtureValue("contracts/Onboarding.json");
    JSONValue bare = JSONValue::object();
    // The taxonomy is copied from the fixture, so this body lacks nothing but the optional lists.
    bare["all_categories_organized"] = *full.find("all_categories_organized");
    const auto catalogue = codec::decode<Onboarding>(bare.serialized());
    EXPECT_TRUE(catalogue.allTracks.empty() && catalogue.allTutors.empty() &&
                catalogue.supportedNativeLanguages.empty() && catalogue.supportedContentLanguages.empty());
    const JSONValue encoded = codec::encodeToValue(catalogue);
    // Lists missing from the input are written back as empty arrays, not left out. A decoded bare
    // catalogue therefore encodes with the same keys as the full one, and not as the single key it
    // came from.
    EXPECT_EQ(keysOf(encoded), keysOf(full));
    EXPECT_EQ(*encoded.find("all_tutors"), JSONValue::array());

    // A null list is read like a missing one, as empty. The taxonomy has no such default, and its
    // two cases stay distinct: keyNotFound when it is missing, valueNotFound when it is null.
    EXPECT_TRUE(codec::decode<Onboarding>(edited(full, {"all_tutors"}, nullptr)).allTutors.empty());
    expectDecodeFailure<Onboarding>({"no taxonomy", edited(full, {"all_categories_organized"}, std::nullopt),
                                     "keyNotFound", "allCategoriesOrganized"});
    expectDecodeFailure<Onboarding>({"null taxonomy", edited(full, {"all_categories_organized"}, nullptr),
                                     "valueNotFound", "allCategoriesOrganized"});
    // Leniency ends at the list itself: one bad element fails the whole catalogue instead of being
    // skipped. The "0" in the edit is an array index, which shows up in the path as "Index 0".
    expectDecodeFailure<Onboarding>({"bad tutor", edited(full, {"all_tutors", "0", "id"}, 5), "typeMismatch",
                                     "allTutors \u2192 Index 0 \u2192 id"});
    // An unknown language is kept with its text rather than refused, so one new language from the
    // service does not break the catalogue.
    EXPECT_EQ(codec::decode<Onboarding>(full.serialized()).supportedContentLanguages[1],
              Language::unsupported("klingon"));
}

TEST(Onboarding, EqualityIsMemberByMemberInOrder) {
    const auto a = codec::decode<Onboarding>(testing_support::fixture("contracts/Onboarding.json"));
    auto b = a;
    EXPECT_EQ(a, b);
    // The members stay the same and just their order changes. This needs a fixture whose first two
    // content languages differ, or the swap would change nothing.
    std::swap(b.supportedContentLanguages[0], b.supportedContentLanguages[1]);
    EXPECT_NE(a, b);
    const Onboarding preview = Onboarding::preview();
    EXPECT_EQ(preview.allTracks.size(), 6u);
    // ASSERT stops the test here, because the next line reads element 0 and would be out of bounds
    // on an empty list.
    ASSERT_EQ(preview.allTutors.size(), 1u);
    EXPECT_EQ(preview.allTutors[0], Tutor::previewEnglish());
    EXPECT_EQ(preview.supportedNativeLanguages, (std::vector<Language>{Language::english(), Language::korean()}));
    EXPECT_EQ(preview.supportedContentLanguages, (std::vector<Language>{Language::english()}));
    EXPECT_EQ(preview.allCategoriesOrganized, OrganizedCategories::sample());
}

TEST(OnboardingSubmitData, SevenRequiredKeys) {
    const JSONValue full = fixtureValue("contracts/OnboardingSubmitData.json");
    const auto data = codec::decode<OnboardingSubmitData>(full.serialized());
    // Sets the two names here and three more members below, leaving the rest at their defaults.
    // The two id lists are not set at all but still appear among the encoded keys, while unset
    // optional members are left out.
    OnboardingSubmitData bare{data.givenName, data.surname};
    bare.learningReasons = data.learningReasons;
    bare.nameInTargetLanguage = data.nameInTargetLanguage;
    bare.username = data.username;
    EXPECT_EQ(keysOf(codec::encodeToValue(bare)),
              (std::vector<std::string>{"desired_category_ids", "desired_track_ids", "given_name", "learning_reasons",
                                        "name_in_target_language", "surname", "username"}));
    expectDecodeFailure<OnboardingSubmitData>(
        {"no username", edited(full, {"username"}, std::nullopt), "keyNotFound", "username"});
    // Both values are strings, as the members require, so the type passes and the content is
    // refused: dataCorrupted, not typeMismatch.
    expectDecodeFailure<OnboardingSubmitData>(
        {"bad time", edited(full, {"immersion_mode_start_time"}, "7h30"), "dataCorrupted", "immersionModeStartTime"});
    expectDecodeFailure<OnboardingSubmitData>(
        {"bad level", edited(full, {"target_language_level"}, "expert"), "dataCorrupted", "targetLanguageLevel"});
    EXPECT_FALSE(
        codec::decode<OnboardingSubmitData>(edited(full, {"profile_picture_url"}, std::nullopt)).profilePictureUrl);
}

TEST(WaitlistedReason, TextsAndWireForm) {
    EXPECT_EQ(codec::encode(WaitlistedReason::nativeLanguage), "\"nativeLanguage\"");
    // The raw values are camelCase, unlike the snake_case JSON keys around them. The snake_case
    // spelling and a capital first letter are both refused.
    for (const char* bad : {"\"target_language\"", "\"language_level\"", "\"native_language\"", "\"TargetLanguage\""})
        expectDecodeFailure<WaitlistedReason>({bad, bad, "dataCorrupted", ""});
    EXPECT_EQ(explanation(WaitlistedReason::languageLevel, "Tavlio"),
              "Tavlio was designed primarily for intermediate & advanced learners.");
    // A beginner gets a message of their own. The two language reasons share one, which the last
    // comparison in this group checks without repeating the text.
    EXPECT_EQ(waitlistMessage(WaitlistedReason::languageLevel, "Tavlio"),
              "Given you're a beginner, you might not benefit as much from Tavlio.");
    EXPECT_EQ(explanation(WaitlistedReason::targetLanguage, "Tavlio"),
              "Tavlio only supports learning English right now.");
    EXPECT_EQ(explanation(WaitlistedReason::nativeLanguage, "Tavlio"),
              "Tavlio does not support other native languages yet.");
    EXPECT_EQ(waitlistMessage(WaitlistedReason::targetLanguage, "Tavlio"),
              "You're on the waitlist\u2014we'll let you know when we add support for new languages.");
    EXPECT_EQ(waitlistMessage(WaitlistedReason::nativeLanguage, "Tavlio"),
              waitlistMessage(WaitlistedReason::targetLanguage, "Tavlio"));
    // A translation takes the name through its placeholder.
    Localization::setProvider([](std::string_view key, std::string_view table) -> std::optional<std::string> {
        // The lookup key is the English sentence itself with %@ in place of the name, so rewording
        // the English text also changes the key under which translations are found.
        if (table == "Localizable" && key == "%@ only supports learning English right now.")
            return "%@는 지금 영어만 지원해요.";
        return std::nullopt;
    });
    EXPECT_EQ(explanation(WaitlistedReason::targetLanguage, "Tavlio"), "Tavlio는 지금 영어만 지원해요.");
    // Puts the English texts back for the tests that follow.
    Localization::setProvider({});
}

}  // namespace onboarding_tests
