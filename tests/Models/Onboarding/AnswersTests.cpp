/*
 * Checks the enum-backed answers of onboarding: how they travel through the codec, which facts are
 * derived from a language level, and how title, emoji and image name are put together into a
 * MultipleChoiceOption. The tests pass enum values to free functions and compare the results with
 * literal English texts. Those texts hold while no translation provider is set. The provider is
 * state shared between tests, so a test that installs one clears it again before it ends.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Foundation/Localization.hpp"
#include "Models/Onboarding/Answers.hpp"
#include "support/RecordTests.hpp"

namespace answers_tests {
namespace {

TEST(Answers, EveryCaseTravelsAsItsRawValue) {
    // The argument is the number of cases the enum is expected to have. Adding or removing a case
    // means changing the number here too, and with LanguageLevel, OtherMethod, HobbyDuration and
    // UTMSource also the option counts in the questionnaire tests.
    expectEveryCaseRoundTrips<DailyGoalType>(2);
    expectEveryCaseRoundTrips<FluencyLevel>(4);
    expectEveryCaseRoundTrips<HobbyDuration>(3);
    expectEveryCaseRoundTrips<LanguageLevel>(7);
    expectEveryCaseRoundTrips<LearningReason>(8);
    expectEveryCaseRoundTrips<OtherMethod>(7);
    expectEveryCaseRoundTrips<Platform>(2);
    expectEveryCaseRoundTrips<UTMSource>(10);
    EXPECT_EQ(codec::encode(LanguageLevel::upper_intermediate), "\"upper_intermediate\"");
    // The order of allCases is pinned at its two ends, so putting a new source before the first or
    // after the last fails here.
    EXPECT_EQ(codec::allCases<UTMSource>().front(), UTMSource::its_orvek_dremmel);
    EXPECT_EQ(codec::allCases<UTMSource>().back(), UTMSource::chatgpt);
}

TEST(Answers, UnknownOrMisspelledValuesFail) {
    // Raw values are matched exactly: a capital letter or a leading space is enough to refuse the
    // value. These inputs are JSON strings, so their type is right and the error is dataCorrupted;
    // the number 1 below has the wrong type and gives typeMismatch instead.
    for (const char* bad : {"\"Beginner\"", "\" beginner\"", "\"\"", "\"expert\""})
        expectDecodeFailure<LanguageLevel>({bad, bad, "dataCorrupted", ""});
    expectDecodeFailure<LanguageLevel>({"number", "1", "typeMismatch", ""});
    expectDecodeFailure<Platform>({"web", "\"web\"", "dataCorrupted", ""});
    expectDecodeFailure<DailyGoalType>({"hours", "\"hours\"", "dataCorrupted", ""});
    // The lookup without JSON follows the same exact spelling, but reports a miss as an empty
    // result rather than as a decoding error.
    EXPECT_EQ(codec::enumFromRawValue<LanguageLevel>("beginner"), LanguageLevel::beginner);
    EXPECT_FALSE(codec::enumFromRawValue<LanguageLevel>("Beginner"));
}

TEST(Answers, LevelFacts) {
    // Four of the seven levels are main ones. The three left out are upper_beginner,
    // lower_intermediate and upper_intermediate.
    EXPECT_EQ(mainLevels(), (std::vector<LanguageLevel>{LanguageLevel::total_beginner, LanguageLevel::beginner,
                                                        LanguageLevel::intermediate, LanguageLevel::advanced}));
    // Both predicates are tested on the two sides of their cut: upper_beginner still counts as a
    // beginner level and lower_intermediate does not, while intermediate is below upper
    // intermediate and upper_intermediate itself is not.
    EXPECT_TRUE(isBeginnerLevel(LanguageLevel::upper_beginner));
    EXPECT_FALSE(isBeginnerLevel(LanguageLevel::lower_intermediate));
    EXPECT_TRUE(isBelowUpperIntermediate(LanguageLevel::intermediate));
    EXPECT_FALSE(isBelowUpperIntermediate(LanguageLevel::upper_intermediate));
    // Each of these ranges covers half of the scale from 0 to 1, and they overlap: 0.0 to 0.5,
    // 0.25 to 0.75, 0.5 to 1.0. Comparing doubles with == works here because halves and quarters
    // are exact in binary.
    EXPECT_EQ(fractionRange(LanguageLevel::lower_intermediate), (std::pair{0.0, 0.5}));
    EXPECT_EQ(fractionRange(LanguageLevel::upper_intermediate), (std::pair{0.25, 0.75}));
    EXPECT_EQ(fractionRange(LanguageLevel::advanced), (std::pair{0.5, 1.0}));
    EXPECT_EQ(emoji(LanguageLevel::total_beginner), "🥚");
    EXPECT_EQ(emoji(LanguageLevel::upper_beginner), "🐣");
    EXPECT_EQ(emoji(LanguageLevel::upper_intermediate), "🐥");
    EXPECT_EQ(emoji(LanguageLevel::advanced), "🦅");
}

TEST(Answers, TitlesComeFromTheAnswersTableWithEnglishDefaults) {
    EXPECT_EQ(title(FluencyLevel::native), "Near-native");
    EXPECT_EQ(title(HobbyDuration::very_recent), "< 1 month");
    EXPECT_EQ(title(OtherMethod::apps), "Apps (Duolingo, etc)");
    EXPECT_EQ(title(LanguageLevel::beginner), "Beginner");
    EXPECT_EQ(title(UTMSource::word_of_mouth), "Word of mouth (friends, etc)");
    // Returning nullopt means there is no translation, and the caller falls back to its English
    // text. The provider knows two keys of one table, so hits and misses can be told apart below.
    Localization::setProvider([](std::string_view key, std::string_view table) -> std::optional<std::string> {
        if (table != "Answers") return std::nullopt;
        if (key == "beginner") return "초급";
        if (key == "its_orvek_dremmel") return "translated handle";
        return std::nullopt;
    });
    EXPECT_EQ(title(LanguageLevel::beginner), "초급");
    // The provider offers "translated handle" for this source, yet the title stays the handle with
    // an @ before it: an account name is not translated.
    EXPECT_EQ(title(UTMSource::its_orvek_dremmel), "@its_orvek_dremmel");
    // The fallback works key by key: a provider is installed, but it has no entry for this level.
    EXPECT_EQ(title(FluencyLevel::native), "Near-native");
    // Without this reset, later tests in the same process would still get the Korean title for
    // beginner.
    Localization::setProvider({});
}

TEST(Answers, SourceEmojiAndImages) {
    EXPECT_EQ(emoji(UTMSource::word_of_mouth), "👥");
    EXPECT_EQ(localImageName(UTMSource::word_of_mouth), std::nullopt);
    // A source is shown with an emoji or with an image, not both. word_of_mouth is the one with an
    // emoji, so a new source needs an image name or an exception here.
    for (UTMSource source : codec::allCases<UTMSource>()) {
        if (source == UTMSource::word_of_mouth) continue;
        SCOPED_TRACE(codec::rawValue(source));
        EXPECT_EQ(emoji(source), std::nullopt);
        EXPECT_TRUE(localImageName(source));
    }
    EXPECT_EQ(localImageName(UTMSource::its_orvek_dremmel), "instagram-icon");
    // Two adults and two children joined by U+200D into one visible symbol. The escapes make the
    // joiners visible in the source, and the comparison is byte for byte, so order and joiners
    // both count.
    EXPECT_EQ(emoji(LearningReason::family), "\U0001F9D1\u200D\U0001F9D1\u200D\U0001F9D2\u200D\U0001F9D2");
}

TEST(Answers, OptionsOfEveryCase) {
    // The expected values are given in the order id, localizedTitle, emoji, localImageName. The id
    // is the raw value of the case, and the other three must agree with title, emoji and
    // localImageName.
    struct Case {
        MultipleChoiceOption option;
        MultipleChoiceOption expected;
    };
    const Case cases[] = {
        {option(UTMSource::its_orvek_dremmel),
         {"its_orvek_dremmel", "@its_orvek_dremmel", std::nullopt, "instagram-icon"}},
        {option(UTMSource::word_of_mouth), {"word_of_mouth", "Word of mouth (friends, etc)", "👥", std::nullopt}},
        {option(UTMSource::google), {"google", "Google", std::nullopt, "google-icon"}},
        {option(FluencyLevel::native), {"native", "Near-native", "⭐️", std::nullopt}},
        {option(LanguageLevel::beginner), {"beginner", "Beginner", "🐣", std::nullopt}},
        {option(LanguageLevel::upper_beginner), {"upper_beginner", "Upper Beginner", "🐣", std::nullopt}},
        {option(HobbyDuration::long_time_ago), {"long_time_ago", "1+ years", "🌳", std::nullopt}},
        {option(LearningReason::living_abroad), {"living_abroad", "Living abroad", "🏠", std::nullopt}},
        {option(OtherMethod::course), {"course", "Course / Textbook", "📚", std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.option, c.expected) << c.expected.id;

    // Options are never cached: a locale change shows in the next one built.
    Localization::setProvider([](std::string_view key, std::string_view table) -> std::optional<std::string> {
        if (table == "Answers" && key == "native") return "원어민 수준";
        return std::nullopt;
    });
    EXPECT_EQ(option(FluencyLevel::native).localizedTitle, "원어민 수준");
    Localization::setProvider({});
    // With the provider gone the English title is back, so the translated one was not kept from
    // the call before.
    EXPECT_EQ(option(FluencyLevel::native).localizedTitle, "Near-native");
}

}  // namespace
}  // namespace answers_tests
