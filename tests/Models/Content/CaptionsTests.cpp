/*
 * Checks caption segments, their split into timed words, and the small enums that control caption
 * display. Segments are tested in both directions through the codec, with a table of bad inputs
 * that fixes the reported error and path. The word tests then cover two separate splits: a plain
 * one on the segment's text, and a timed one that divides each source caption's duration among its
 * characters. The remaining tests cover equality, hashing and the display toggles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

#include "Codec/Codec.hpp"
#include "Models/Content/Captions.hpp"
#include "support/RecordTests.hpp"

namespace captions_tests {
namespace {

TEST(CaptionSegment, DecodesEveryFieldOfAFullSegment) {
    auto segment = codec::decode<CaptionSegment>(fixture("contracts/CaptionSegment.json"));
    EXPECT_EQ(segment.id, "seg-1");
    EXPECT_EQ(segment.text, "Good morning everyone");
    EXPECT_EQ(segment.startTime, 10.0);
    EXPECT_EQ(segment.endTime, 13.0);
    ASSERT_TRUE(segment.wordLevelCaptions);
    // The fixture's second caption holds two words, so stored captions are returned here as they
    // came, before any splitting.
    EXPECT_EQ(*segment.wordLevelCaptions,
              (std::vector<Caption>{{"Good", 10.0, 10.4}, {"morning everyone", 10.4, 13.0}}));
    EXPECT_EQ(segment.isShadowed, true);
    EXPECT_EQ(segment.blurredWordGroups, (std::vector<std::vector<std::int64_t>>{{0}, {1, 2}}));
    EXPECT_EQ(segment.thumbnailUrl, "https://images.example.com/seg-1.jpg");
    EXPECT_EQ(segment.translation, "좋은 아침입니다 여러분");
    EXPECT_EQ(segment.contextNote, "A friendly greeting");
    EXPECT_EQ(segment.analyzedAt, "2025-01-02T03:04:05Z");
    EXPECT_EQ(segment.promptVersion, 3);
    // Both values are derived from the times: 13.0 - 10.0 = 3.0, and halfway between 10.0 and 13.0
    // is 11.5.
    EXPECT_EQ(segment.duration(), 3.0);
    EXPECT_EQ(segment.midpoint(), 11.5);
}

TEST(CaptionSegment, EncodesBackToTheSameSegment) {
    auto segment = codec::decode<CaptionSegment>(fixture("contracts/CaptionSegment.json"));
    EXPECT_EQ(codec::decode<CaptionSegment>(codec::encode(segment)), segment);
    // The round trip above would still pass if reading and writing both ignored a key; comparing
    // with the fixture itself catches that.
    EXPECT_EQ(codec::encodeToValue(segment), codec::parseJSON(fixture("contracts/CaptionSegment.json")));
}

TEST(CaptionSegment, OptionalMembersMissingOrNullAreAbsentAndNotWritten) {
    // The same segment is given twice, first with the optional keys left out and then with each
    // set to null. Both must encode to the same four members.
    for (const char* json : {R"({"id":"s","text":"hi","start_time":0,"end_time":1})",
                             R"({"id":"s","text":"hi","start_time":0,"end_time":1,"word_level_captions":null,
                                 "is_shadowed":null,"blurred_word_groups":null,"thumbnail_url":null,"translation":null,
                                 "context_note":null,"analyzed_at":null,"prompt_version":null})"}) {
        SCOPED_TRACE(json);
        auto segment = codec::decode<CaptionSegment>(json);
        EXPECT_FALSE(segment.wordLevelCaptions);
        EXPECT_FALSE(segment.isShadowed);
        EXPECT_FALSE(segment.promptVersion);
        // With no stored word captions the timed split is an empty list, so callers need not test
        // the optional first.
        EXPECT_TRUE(segment.wordCaptions().empty());
        EXPECT_EQ(codec::encodeToValue(segment),
                  codec::parseJSON(R"({"id":"s","text":"hi","start_time":0.0,"end_time":1.0})"));
    }
}

class CaptionSegmentDecodeFailure : public testing::TestWithParam<DecodeFailure> {};

// One body serves all the rows below; GetParam supplies the JSON along with the expected error
// kind and path.
TEST_P(CaptionSegmentDecodeFailure, NamesTheFirstFailingKey) { expectDecodeFailure<CaptionSegment>(GetParam()); }

// Members are checked in a fixed order and the first failure is reported: firstFailingKeyWins has
// a missing id, a numeric text and a bad start time, and the error names id. A fraction such as
// 1.5 is a number but not a whole one, so it is dataCorrupted and not typeMismatch. List positions
// in paths count from 0, and an error on the outermost value has an empty path. Row names become
// part of the test names, so they must be unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionSegmentDecodeFailure,
    testing::Values(
        DecodeFailure{"idMissing", R"({"text":"a","start_time":0,"end_time":1})", "keyNotFound", "id"},
        DecodeFailure{"idNull", R"({"id":null,"text":"a","start_time":0,"end_time":1})", "valueNotFound", "id"},
        DecodeFailure{"idNumber", R"({"id":1,"text":"a","start_time":0,"end_time":1})", "typeMismatch", "id"},
        DecodeFailure{"textMissing", R"({"id":"s","start_time":0,"end_time":1})", "keyNotFound", "text"},
        DecodeFailure{"textNumber", R"({"id":"s","text":5,"start_time":0,"end_time":1})", "typeMismatch", "text"},
        DecodeFailure{"startTimeString", R"({"id":"s","text":"a","start_time":"0","end_time":1})", "typeMismatch",
                      "startTime"},
        DecodeFailure{"endTimeNull", R"({"id":"s","text":"a","start_time":0,"end_time":null})", "valueNotFound",
                      "endTime"},
        DecodeFailure{"endTimeMissing", R"({"id":"s","text":"a","start_time":0})", "keyNotFound", "endTime"},
        DecodeFailure{"wordCaptionsObject", R"({"id":"s","text":"a","start_time":0,"end_time":1,
                      "word_level_captions":{}})",
                      "typeMismatch", "wordLevelCaptions"},
        DecodeFailure{"wordCaptionBadTime", R"({"id":"s","text":"a","start_time":0,"end_time":1,
                      "word_level_captions":[{"text":"a","start_time":0,"end_time":1},{"text":"b","start_time":true,
                      "end_time":1}]})",
                      "typeMismatch", "wordLevelCaptions → Index 1 → startTime"},
        DecodeFailure{"wordCaptionNull", R"({"id":"s","text":"a","start_time":0,"end_time":1,
                      "word_level_captions":[null]})",
                      "valueNotFound", "wordLevelCaptions → Index 0"},
        DecodeFailure{"shadowedString", R"({"id":"s","text":"a","start_time":0,"end_time":1,"is_shadowed":"yes"})",
                      "typeMismatch", "isShadowed"},
        DecodeFailure{"blurredGroupsFlat", R"({"id":"s","text":"a","start_time":0,"end_time":1,
                      "blurred_word_groups":[1,2]})",
                      "typeMismatch", "blurredWordGroups → Index 0"},
        DecodeFailure{"promptVersionFraction", R"({"id":"s","text":"a","start_time":0,"end_time":1,
                      "prompt_version":1.5})",
                      "dataCorrupted", "promptVersion"},
        DecodeFailure{"firstFailingKeyWins", R"({"text":7,"start_time":"x"})", "keyNotFound", "id"},
        DecodeFailure{"notAnObject", R"([1,2])", "typeMismatch", ""}),
    [](const auto& info) { return info.param.name; });

TEST(CaptionSegment, EqualityComparesEveryField) {
    CaptionSegment a{"s",
                     "hi",
                     0,
                     1,
                     std::nullopt,
                     std::nullopt,
                     std::nullopt,
                     std::nullopt,
                     std::nullopt,
                     std::nullopt,
                     std::nullopt,
                     std::nullopt};
    CaptionSegment b = a;
    EXPECT_EQ(a, b);
    // A version of 0 is a value and must not equal an absent version.
    b.promptVersion = 0;
    EXPECT_NE(a, b);
    b = a;
    // Likewise, an empty word list differs from having no list.
    b.wordLevelCaptions = std::vector<Caption>{};
    EXPECT_NE(a, b);
}

TEST(CaptionSegment, WordsKeepEmptyPieces) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    // Each single space separates, so two in a row leave an empty piece between them and outer
    // spaces leave empty pieces at the ends. Empty text gives one empty piece, not an empty list,
    // and a tab is ordinary text.
    for (const Case& c : std::vector<Case>{{"good  day", {"good", "", "day"}},
                                           {"", {""}},
                                           {" hi ", {"", "hi", ""}},
                                           {"one", {"one"}},
                                           {"tab\there", {"tab\there"}}}) {
        SCOPED_TRACE(c.text);
        // Only the text matters to this split, so the other members keep their defaults.
        CaptionSegment segment;
        segment.text = c.text;
        EXPECT_EQ(segment.words(), c.words);
    }
}

// One row of the timed split: the stored captions going in and the words expected out.
struct WordCaptionCase {
    std::string name;
    std::vector<Caption> source;
    std::vector<Caption> expected;
};

// Lets GoogleTest print a row by its name when it reports the parameter.
std::ostream& operator<<(std::ostream& out, const WordCaptionCase& c) { return out << c.name; }

class WordCaptions : public testing::TestWithParam<WordCaptionCase> {};

// Each source caption's duration is shared out by character, not counting separating spaces. For
// "good day" from 1.0 to 2.75, seven characters share 1.75 seconds, 0.25 each: "good" takes four
// and ends at 2.0, and "day" takes three and ends at 2.75.
TEST_P(WordCaptions, ReTimesByCharacterCount) {
    CaptionSegment segment;
    segment.wordLevelCaptions = GetParam().source;
    auto words = segment.wordCaptions();
    // This has to stop the test on a mismatch, because the loop indexes the expected list by the
    // actual size.
    ASSERT_EQ(words.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(words[i].text, GetParam().expected[i].text);
        // The times come from divisions, so they are compared with a tolerance for rounding
        // instead of exactly.
        EXPECT_DOUBLE_EQ(words[i].startTime, GetParam().expected[i].startTime);
        EXPECT_DOUBLE_EQ(words[i].endTime, GetParam().expected[i].endTime);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WordCaptions,
    testing::Values(
        WordCaptionCase{"twoWordsShareByLength", {{"good day", 1.0, 2.75}}, {{"good", 1.0, 2.0}, {"day", 2.0, 2.75}}},
        WordCaptionCase{"dashKeepsItsTime", {{"\u2014 hi", 0.0, 3.0}}, {{"hi", 1.0, 3.0}}},
        WordCaptionCase{"oneWordUnchangedWithSpaces", {{" hello ", 2.0, 3.0}}, {{" hello ", 2.0, 3.0}}},
        WordCaptionCase{"dotsDropped", {{"...", 0.0, 1.0}}, {}},
        WordCaptionCase{"singleSpaceDropped", {{" ", 0.0, 1.0}}, {}},
        WordCaptionCase{"emptyDropped", {{"", 0.0, 1.0}}, {}},
        WordCaptionCase{"runsOfSpacesSeparateOnce", {{"  ab   c  ", 0.0, 3.0}}, {{"ab", 0.0, 2.0}, {"c", 2.0, 3.0}}},
        // Characters are user-perceived: the family emoji and the decomposed é count once each.
        WordCaptionCase{"graphemesNotBytes",
                        {{"e\u0301t\u00E9 \U0001F468\u200D\U0001F469\u200D\U0001F467 ok", 0.0, 6.0}},
                        {{"e\u0301t\u00E9", 0.0, 3.0}, {"ok", 4.0, 6.0}}},
        // A space followed by a combining mark is one character and does not separate.
        WordCaptionCase{"spaceWithMarkJoins", {{"a \u0301b", 0.0, 1.0}}, {{"a \u0301b", 0.0, 1.0}}},
        WordCaptionCase{"tabDoesNotSeparate", {{"a\tb", 0.0, 1.0}}, {{"a\tb", 0.0, 1.0}}},
        WordCaptionCase{"endBeforeStart", {{"ab cd", 2.0, 1.0}}, {{"ab", 2.0, 1.5}, {"cd", 1.5, 1.5}}},
        WordCaptionCase{"severalSourcesInOrder",
                        {{"I", 0.0, 0.5}, {"love it", 0.5, 2.0}, {"!", 2.0, 2.2}},
                        {{"I", 0.0, 0.5}, {"love", 0.5, 0.5 + 1.5 * 4 / 6}, {"it", 0.5 + 1.5 * 4 / 6, 2.0}}}),
    [](const auto& info) { return info.param.name; });

TEST(Caption, HasLetterOrDigit) {
    struct Case {
        std::string text;
        bool expected;
    };
    // One letter, decimal digit or combining mark is enough, in any script. Spaces, punctuation
    // and the fraction sign do not count.
    for (const Case& c : std::vector<Case>{{"", false},
                                           {" , . !", false},
                                           {"a", true},
                                           {"7", true},
                                           {"\u0301", true},  // a combining mark counts
                                           {"\u2014", false},
                                           {"한", true},
                                           {"\u00BD", false}}) {  // No, not Nd
        SCOPED_TRACE(c.text);
        EXPECT_EQ((Caption{c.text, 0, 1}).hasLetterOrDigit(), c.expected);
    }
}

TEST(Caption, EqualValuesHashAlikeAndNaNIsNeverEqual) {
    std::hash<Caption> hash;
    EXPECT_EQ(hash(Caption{"a", 1, 2}), hash(Caption{"a", 1, 2}));
    // The first two entries are equal and collapse; the third differs only in its end time, which
    // leaves 2.
    std::unordered_set<Caption> set{{"a", 1, 2}, {"a", 1, 2}, {"a", 1, 3}};
    EXPECT_EQ(set.size(), 2u);
    // Texts are equal by canonical equivalence: a precomposed and a decomposed é are the same.
    EXPECT_EQ((Caption{"caf\u00E9", 1, 2}), (Caption{"cafe\u0301", 1, 2}));
    // Equal captions must hash alike or a hash set could keep both, so the hash has to treat the
    // two spellings of é as one.
    EXPECT_EQ(hash(Caption{"caf\u00E9", 1, 2}), hash(Caption{"cafe\u0301", 1, 2}));
    // 0.0 and -0.0 compare equal although their bits differ, so hashing the raw bits would break
    // the same rule.
    EXPECT_EQ(hash(Caption{"a", 0.0, 1}), hash(Caption{"a", -0.0, 1}));
    // The same object is compared with itself, so an identity shortcut or a bytewise comparison
    // would fail here.
    Caption nan{"a", std::nan(""), 1};
    EXPECT_NE(nan, nan);
}

TEST(CaptionsVisibility, RawValuesAndShownStates) {
    // Raw values run from 0 to 3, and the numbers on either side of that range give an empty
    // optional.
    EXPECT_EQ(codec::enumFromRawValue<CaptionsVisibility>(3), CaptionsVisibility::captionsAndTranslationsLarge);
    EXPECT_FALSE(codec::enumFromRawValue<CaptionsVisibility>(4));
    EXPECT_FALSE(codec::enumFromRawValue<CaptionsVisibility>(-1));
    // The hidden state sits at 2, between visible states, so raw values cannot be compared to tell
    // how much is shown.
    EXPECT_EQ(codec::rawValue(CaptionsVisibility::none), 2);
    EXPECT_TRUE(showsTranslations(CaptionsVisibility::captionsAndTranslations));
    EXPECT_TRUE(showsTranslations(CaptionsVisibility::captionsAndTranslationsLarge));
    EXPECT_FALSE(showsTranslations(CaptionsVisibility::captionsOnly));
    EXPECT_FALSE(showsTranslations(CaptionsVisibility::none));
    // Each mode has a pair of states. Hiding captions leaves nothing, while hiding translations
    // falls back to captions alone.
    EXPECT_EQ(shownState(CaptionToggleMode::captions), CaptionsVisibility::captionsOnly);
    EXPECT_EQ(hiddenState(CaptionToggleMode::captions), CaptionsVisibility::none);
    EXPECT_EQ(shownState(CaptionToggleMode::translations), CaptionsVisibility::captionsAndTranslations);
    EXPECT_EQ(hiddenState(CaptionToggleMode::translations), CaptionsVisibility::captionsOnly);
}

TEST(CaptionsVisibility, ToggledForEachModeAndState) {
    using V = CaptionsVisibility;
    struct Case {
        CaptionToggleMode mode;
        V from;
        V to;
    };
    // In captions mode, captionsOnly goes to none and the other three states go to captionsOnly,
    // so any translations are dropped. In translations mode the large state goes to the normal one
    // and the other three go to large. Toggling translations therefore switches size and does not
    // turn them off, even when starting from none.
    for (const Case& c : std::vector<Case>{
             {CaptionToggleMode::captions, V::captionsOnly, V::none},
             {CaptionToggleMode::captions, V::none, V::captionsOnly},
             {CaptionToggleMode::captions, V::captionsAndTranslations, V::captionsOnly},
             {CaptionToggleMode::captions, V::captionsAndTranslationsLarge, V::captionsOnly},
             {CaptionToggleMode::translations, V::captionsAndTranslationsLarge, V::captionsAndTranslations},
             {CaptionToggleMode::translations, V::captionsAndTranslations, V::captionsAndTranslationsLarge},
             {CaptionToggleMode::translations, V::captionsOnly, V::captionsAndTranslationsLarge},
             {CaptionToggleMode::translations, V::none, V::captionsAndTranslationsLarge}}) {
        // Packs the starting state into the tens and the mode into the units, so a failure shows
        // which row it came from.
        SCOPED_TRACE(static_cast<int>(c.from) * 10 + static_cast<int>(c.mode));
        EXPECT_EQ(toggled(c.from, c.mode), c.to);
    }
}

TEST(CaptionToggleMode, TravelsAsItsInteger) {
    expectEnumRoundTrips<CaptionToggleMode>({{CaptionToggleMode::translations, 0}, {CaptionToggleMode::captions, 1}});
    // 2 has the right type but matches no mode, so it is dataCorrupted; a string is the wrong type
    // altogether. The path is empty because the enum is the whole document.
    expectDecodeFailure<CaptionToggleMode>({"two", "2", "dataCorrupted", ""});
    expectDecodeFailure<CaptionToggleMode>({"string", "\"captions\"", "typeMismatch", ""});
}

TEST(AlignmentModel, DecodesOnlyItsTwoNames) {
    // The codec works on JSON text, so the name carries its own quotes here.
    EXPECT_EQ(codec::decode<AlignmentModel>("\"wav2vec\""), AlignmentModel::wav2vec);
    EXPECT_EQ(codec::encode(AlignmentModel::mfa), "\"mfa\"");
    expectDecodeFailure<AlignmentModel>({"capital", "\"MFA\"", "dataCorrupted", ""});
    // This lookup takes the bare name without quotes and answers an unknown one with an empty
    // optional instead of a decode error.
    EXPECT_FALSE(codec::enumFromRawValue<AlignmentModel>("whisper"));
}

}  // namespace
}  // namespace captions_tests
