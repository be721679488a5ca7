/*
 * Pins how the small records that belong to a tutor decode from JSON, encode back and compare.
 * Most tests pass literal JSON through codec::decode and then codec::encode, so one expected
 * string checks both directions. The two parameterized suites at the end hand malformed JSON to
 * expectDecodeFailure together with the error kind and key path it must produce.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Lessons/TutorProfile.hpp"
#include "support/RecordTests.hpp"

namespace tutor_profile_tests {
namespace {

TEST(TutorProfileDetails, EmptyObjectsDecodeWithEveryMemberAbsentAndEncodeBackEmpty) {
    EXPECT_EQ(codec::encode(codec::decode<TutorFeaturedSong>("{}")), "{}");
    EXPECT_EQ(codec::encode(codec::decode<TutorSocialHandles>("{}")), "{}");
    EXPECT_EQ(codec::encode(codec::decode<TutorLayout>("{}")), "{}");
    EXPECT_EQ(codec::encode(codec::decode<TutorMetadata>("{}")), "{}");
    // Encoding back to {} would not reveal a member that was set but not written, so the decoded
    // value is also compared with a default one.
    EXPECT_EQ(codec::decode<TutorMetadata>("{}"), TutorMetadata{});
    // A null is absent too, and nothing is written for it.
    auto song = codec::decode<TutorFeaturedSong>(R"({"title":null,"artist":"A","spotify_url":null})");
    EXPECT_FALSE(song.title);
    EXPECT_EQ(codec::encode(song), R"({"artist":"A"})");
}

TEST(TutorProfileDetails, AnyLanguageTextIsKeptAndWrittenBack) {
    auto proficiency = codec::decode<TutorLanguageProficiency>(R"({"language":"klingon","level":"native"})");
    EXPECT_EQ(proficiency.language, Language::unsupported("klingon"));
    EXPECT_EQ(codec::encode(proficiency), R"({"language":"klingon","level":"native"})");
    // Known languages keep their wire text.
    EXPECT_EQ(codec::encode(codec::decode<TutorLanguageProficiency>(R"({"language":"korean","level":"C2"})")),
              R"({"language":"korean","level":"C2"})");
}

TEST(TutorProfileDetails, AFalseFlagIsWrittenAndDiffersFromAnAbsentOne) {
    // The initializer is positional: the two nullopts stand for the members before the streak
    // flag, so reordering TutorLayout would change what this sets.
    TutorLayout off{std::nullopt, std::nullopt, false};
    TutorLayout unset{};
    EXPECT_NE(off, unset);
    // An encoder that skipped false as if it were empty would write {} here and lose the
    // difference from unset.
    EXPECT_EQ(codec::encode(off), R"({"is_streak_enabled":false})");
    EXPECT_EQ(codec::encode(unset), "{}");
}

TEST(TutorProfileDetails, TextsCompareExactlyButByCanonicalEquivalence) {
    TutorLanguageProficiency upper{Language::korean(), "Native"};
    TutorLanguageProficiency lower{Language::korean(), "native"};
    EXPECT_NE(upper, lower);
    // A precomposed and a decomposed syllable are the same text.
    TutorMetadata composed{.bio = "\xEA\xB0\x80"};                // 가
    // The bytes differ, three for U+AC00 against six for U+1100 and U+1161, so a bytewise
    // comparison would call these unequal.
    TutorMetadata decomposed{.bio = "\xE1\x84\x80\xE1\x85\xA1"};  // ᄀ + ᅡ
    EXPECT_EQ(composed, decomposed);
    // Unsupported languages carry their text into the comparison; comparing the kind alone would
    // make x and y equal.
    EXPECT_NE(TutorLanguageProficiency({Language::unsupported("x"), "a"}),
              TutorLanguageProficiency({Language::unsupported("y"), "a"}));
}

// A failure of the value as a whole, such as an array in place of the object, is reported with an
// empty key path.
class ProficiencyDecodeFailure : public testing::TestWithParam<DecodeFailure> {};
TEST_P(ProficiencyDecodeFailure, NamesTheFailingKey) { expectDecodeFailure<TutorLanguageProficiency>(GetParam()); }
INSTANTIATE_TEST_SUITE_P(
    Cases, ProficiencyDecodeFailure,
    testing::Values(DecodeFailure{"levelMissing", R"({"language":"korean"})", "keyNotFound", "level"},
                    DecodeFailure{"levelNull", R"({"language":"korean","level":null})", "valueNotFound", "level"},
                    DecodeFailure{"languageNumber", R"({"language":1,"level":"C1"})", "typeMismatch", "language"},
                    DecodeFailure{"notAnObject", R"(["korean","C1"])", "typeMismatch", ""}),
    [](const auto& info) { return info.param.name; });

// The expected path uses the camel-case name, not the wire key: is_streak_enabled is reported as
// isStreakEnabled. Flags are not coerced, so the text "true" and the number 1 are both type
// mismatches.
class LayoutDecodeFailure : public testing::TestWithParam<DecodeFailure> {};
TEST_P(LayoutDecodeFailure, NamesTheFailingKey) { expectDecodeFailure<TutorLayout>(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Cases, LayoutDecodeFailure,
                         testing::Values(DecodeFailure{"flagAsText", R"({"is_streak_enabled":"true"})", "typeMismatch",
                                                       "isStreakEnabled"},
                                         DecodeFailure{"flagAsNumber", R"({"is_live_classrooms_enabled":1})",
                                                       "typeMismatch", "isLiveClassroomsEnabled"},
                                         DecodeFailure{"variantNumber", R"({"home_screen_variant":2})", "typeMismatch",
                                                       "homeScreenVariant"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tutor_profile_tests
