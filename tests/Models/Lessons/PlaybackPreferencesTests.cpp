/*
 * Pins down the playback settings: their defaults and JSON form, the speed choices, the text and
 * symbol tables of two enums, and the titles and heights of the preference sheets. Sheet equality
 * is based on the title, so sheets of different kinds or contents can compare equal. Titles also
 * go through the process-wide localization provider, which one test installs and must clear again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Foundation/Localization.hpp"
#include "Models/Lessons/PlaybackPreferences.hpp"
#include "support/RecordTests.hpp"

namespace playback_preferences_tests {

using Sheet = ImmersionPreferencesModalType;

namespace {

TEST(ImmersionPreferences, DefaultAndCodedForm) {
    // The default is pinned against literal JSON as well as against a default-constructed value,
    // so the two sources of defaults cannot drift apart.
    EXPECT_EQ(ImmersionPreferences::defaultValue(),
              codec::decode<ImmersionPreferences>(R"({"playback_speed":1,"rewind_type":"five"})"));
    EXPECT_EQ(ImmersionPreferences{}, ImmersionPreferences::defaultValue());
    EXPECT_EQ(codec::encode(ImmersionPreferences::defaultValue()), R"({"playback_speed":1,"rewind_type":"five"})");
    EXPECT_EQ(testing_support::roundTripped(ImmersionPreferences::defaultValue()),
              ImmersionPreferences::defaultValue());
    // 0.7 has no exact binary form, so this passes only if the number is written with enough
    // digits to read back the same double.
    const ImmersionPreferences slow{0.7, RewindType::ten};
    EXPECT_EQ(testing_support::roundTripped(slow), slow);
}

TEST(ImmersionPreferences, BothKeysAreRequiredAndTheStepIsExact) {
    // Neither setting falls back to its default when its key is missing. The step must match its
    // raw value to the letter: "Five" and the label "3s" are both refused as corrupted data, while
    // a speed given as text is a type mismatch.
    const std::vector<DecodeFailure> cases = {
        {"speed only", R"({"playback_speed":1})", "keyNotFound", "rewindType"},
        {"step only", R"({"rewind_type":"ten"})", "keyNotFound", "playbackSpeed"},
        {"null speed", R"({"playback_speed":null,"rewind_type":"ten"})", "valueNotFound", "playbackSpeed"},
        {"step in capitals", R"({"playback_speed":1,"rewind_type":"Five"})", "dataCorrupted", "rewindType"},
        {"step by its label", R"({"playback_speed":1,"rewind_type":"3s"})", "dataCorrupted", "rewindType"},
        {"speed as text", R"({"playback_speed":"1.0","rewind_type":"five"})", "typeMismatch", "playbackSpeed"},
    };
    for (const auto& failure : cases) expectDecodeFailure<ImmersionPreferences>(failure);
}

TEST(ImmersionPreferences, ANaNSpeedEqualsNothing) {
    const ImmersionPreferences nan{std::numeric_limits<double>::quiet_NaN(), RewindType::five};
    // Speeds compare as plain doubles, and NaN is unequal even to itself, so this value does not
    // equal itself.
    EXPECT_FALSE(nan == nan);
}

TEST(ImmersionPreferences, SpeedChoices) {
    const auto release = ImmersionPreferences::playbackSpeedChoices(false);
    EXPECT_EQ(release, (std::vector<double>{1.1, 1.0, 0.9, 0.8, 0.7, 0.6, 0.5}));
    // The default speed must be one of the offered choices, compared exactly, or an untouched
    // setting would match no entry.
    EXPECT_NE(std::find(release.begin(), release.end(), ImmersionPreferences::defaultValue().playbackSpeed),
              release.end());
    const auto development = ImmersionPreferences::playbackSpeedChoices(true);
    ASSERT_EQ(development.size(), 8u);
    EXPECT_EQ(development.front(), 2.0);
    // The flag only puts 2.0 in front; the other seven speeds and their descending order stay as
    // they are.
    EXPECT_EQ(std::vector<double>(development.begin() + 1, development.end()), release);
}

TEST(RewindType, Table) {
    struct Row {
        RewindType step;
        std::string raw, label;
        double seconds;
        std::string symbol;
    };
    const std::vector<Row> rows = {
        {RewindType::three, "three", "3s", 3.0, "3.arrow.trianglehead.counterclockwise"},
        {RewindType::five, "five", "5s", 5.0, "5.arrow.trianglehead.counterclockwise"},
        {RewindType::ten, "ten", "10s", 10.0, "10.arrow.trianglehead.counterclockwise"},
    };
    // The size is asserted first because the loop indexes both lists with i. It also makes a newly
    // added step fail here until it has a row.
    ASSERT_EQ(codec::allCases<RewindType>().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(codec::allCases<RewindType>()[i], rows[i].step);
        EXPECT_EQ(codec::rawValue(rows[i].step), rows[i].raw);
        EXPECT_EQ(label(rows[i].step), rows[i].label);
        EXPECT_EQ(seconds(rows[i].step), rows[i].seconds);
        EXPECT_EQ(symbolName(rows[i].step), rows[i].symbol);
    }
    // The label is display text and cannot be read back as a raw value.
    EXPECT_EQ(codec::enumFromRawValue<RewindType>("3s"), std::nullopt);
}

TEST(ContinueType, Table) {
    expectEnumRoundTrips<ContinueType>({{ContinueType::swipeToContinue, "swipeToContinue"},
                                        {ContinueType::swipeForNextVideo, "swipeForNextVideo"},
                                        {ContinueType::justContinue, "justContinue"}});
    // Enum raw values stay in camelCase; the snake_case conversion of keys does not extend to
    // them.
    EXPECT_EQ(codec::enumFromRawValue<ContinueType>("swipe_to_continue"), std::nullopt);
    EXPECT_EQ(title(ContinueType::swipeToContinue), "Swipe to continue");
    EXPECT_EQ(title(ContinueType::swipeForNextVideo), "Swipe for next video");
    EXPECT_EQ(title(ContinueType::justContinue), "Continue");
    // Both swipe variants share one symbol, so only their titles tell them apart.
    EXPECT_EQ(symbolName(ContinueType::swipeToContinue), symbolName(ContinueType::swipeForNextVideo));
    EXPECT_EQ(symbolName(ContinueType::justContinue), "arrow.right");
}

TEST(ImmersionPreferencesModalType, TitlesAndHeights) {
    EXPECT_EQ(Sheet::originalVideo(ContentItem{.id = "c1"}).title(), "Original Video");
    EXPECT_EQ(Sheet::lessonPreferences().title(), "Preferences");
    EXPECT_EQ(Sheet::feedPreferences().title(), "Learning Preferences");
    EXPECT_EQ(Sheet::menu().title(), "");
    EXPECT_EQ(Sheet::guide().title(), "");
    // Without a translation of the template, the title is the language's name alone.
    EXPECT_EQ(Sheet::algorithm(Language::unsupported("klingon")).title(), "Klingon");
    EXPECT_EQ(Sheet::menu().detent().height, 275.0);
    EXPECT_EQ(Sheet::guide().detent().height, 400.0);
    // Apart from the menu and the guide, which have fixed heights, the sheets share the tall
    // detent.
    for (const Sheet& sheet : {Sheet::algorithm(Language::korean()), Sheet::originalVideo(ContentItem{}),
                               Sheet::lessonPreferences(), Sheet::feedPreferences()})
        EXPECT_EQ(sheet.detent(), Sheet::Detents::tall);

    // Translates only the one template and returns nothing for other keys, so the title must come
    // from filling %@ with the language name.
    Localization::setProvider([](std::string_view key, std::string_view table) -> std::optional<std::string> {
        if (table == "Localizable" && key == "Your %@ Algorithm") return "Your %@ Algorithm";
        return std::nullopt;
    });
    EXPECT_EQ(Sheet::algorithm(Language::unsupported("klingon")).title(), "Your Klingon Algorithm");
    // The provider is global, so leaving it set would change titles in later tests. The check
    // above uses EXPECT, not ASSERT, so a failure there still reaches this line.
    Localization::setProvider({});
}

TEST(ImmersionPreferencesModalType, SheetsAreEqualWhenTheirTitlesAre) {
    // Both titles are empty, so equality cannot tell the menu from the guide.
    EXPECT_EQ(Sheet::menu(), Sheet::guide());
    EXPECT_NE(Sheet::lessonPreferences(), Sheet::feedPreferences());
    // The content id does not appear in the title, so sheets for different videos are equal.
    EXPECT_EQ(Sheet::originalVideo(ContentItem{.id = "a"}), Sheet::originalVideo(ContentItem{.id = "b"}));
    // Both spellings show as "Klingon", so the difference in case disappears before the
    // comparison.
    EXPECT_EQ(Sheet::algorithm(Language::unsupported("klingon")), Sheet::algorithm(Language::unsupported("Klingon")));
    EXPECT_NE(Sheet::algorithm(Language::unsupported("klingon")), Sheet::algorithm(Language::unsupported("elvish")));
    EXPECT_NE(Sheet::lessonPreferences(), Sheet::menu());
}

}  // namespace

}  // namespace playback_preferences_tests
