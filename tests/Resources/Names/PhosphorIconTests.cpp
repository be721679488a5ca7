/*
 * Pins the icon enumeration to its raw names and to the asset names derived from them. Parsing
 * must accept exact raw names only, and walking all the cases proves that order, spelling and the
 * round trip from case to name and back agree. Adding, removing or moving an icon means updating
 * the count and the positions checked here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "Resources/Names/PhosphorIcon.hpp"

namespace phosphor_icon_tests {

using PhosphorIcons::Weight;

namespace {

TEST(PhosphorIcon, ParsesExactRawValuesOnly) {
    struct Case {
        std::string text;
        std::optional<PhosphorIcon> expected;
    };
    // The enumerator is export_ because export is a C++ keyword, yet its raw value is plain
    // "export". Weight suffixes, capitals, leading spaces and enumerator spellings give no icon.
    for (const Case& c : std::vector<Case>{{"play", PhosphorIcon::play},
                                           {"export", PhosphorIcon::export_},
                                           {"person-simple-tai-chi", PhosphorIcon::personSimpleTaiChi},
                                           {"calendar-dots", PhosphorIcon::calendarDots},
                                           {"play-fill", std::nullopt},
                                           {"", std::nullopt},
                                           {"Play", std::nullopt},
                                           {" play", std::nullopt},
                                           {"personSimpleTaiChi", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PhosphorIcons::fromRawValue(c.text), c.expected);
    }
}

TEST(PhosphorIcon, HoldsTheWholeSetInOrderWithWellFormedNames) {
    const auto cases = codec::allCases<PhosphorIcon>();
    // Stops the test on a wrong count, since the fixed indexes below, up to 153, could otherwise
    // read past the end.
    ASSERT_EQ(cases.size(), 181u);
    EXPECT_EQ(cases.front(), PhosphorIcon::subtitles);
    EXPECT_EQ(cases.back(), PhosphorIcon::calendarDots);
    EXPECT_EQ(cases[10], PhosphorIcon::play);
    EXPECT_EQ(cases[93], PhosphorIcon::headphones);
    EXPECT_EQ(cases[153], PhosphorIcon::star);
    // Holds views, not copies, so the text behind each raw value must outlast the loop.
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The enumeration's own order is the table's, so a case's number is its position.
        EXPECT_EQ(static_cast<std::size_t>(cases[i]), i);
        const std::string_view name = PhosphorIcons::rawValue(cases[i]);
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(name.empty());
        EXPECT_NE(name.front(), '-');
        EXPECT_NE(name.back(), '-');
        EXPECT_EQ(name.find("--"), std::string_view::npos);
        for (char c : name) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '-');
        EXPECT_EQ(PhosphorIcons::fromRawValue(name), cases[i]);
        names.insert(name);
    }
    // A name shared by two icons would be stored once and bring this below 181.
    EXPECT_EQ(names.size(), 181u);
    EXPECT_EQ(PhosphorIcons::rawValue(PhosphorIcon::subtitlesSlash), "subtitles-slash");
    EXPECT_EQ(PhosphorIcons::rawValue(PhosphorIcon::globeHemisphereEast), "globe-hemisphere-east");
    std::unordered_set<PhosphorIcon> set{PhosphorIcon::play, PhosphorIcon::play, PhosphorIcon::star};
    // Three entries with play given twice leave two, which needs hashing and equality to agree.
    EXPECT_EQ(set.size(), 2u);
}

TEST(PhosphorIcon, AssetNamesOfTheFourWeights) {
    // Without a weight the name has no suffix, just as with Weight::regular below; the other
    // weights append a hyphen and their own name.
    EXPECT_EQ(PhosphorIcons::assetName(PhosphorIcon::play), "play");
    EXPECT_EQ(PhosphorIcons::assetName(PhosphorIcon::play, Weight::bold), "play-bold");
    EXPECT_EQ(PhosphorIcons::assetName(PhosphorIcon::chatCircleText, Weight::fill), "chat-circle-text-fill");
    EXPECT_EQ(PhosphorIcons::assetName(PhosphorIcon::fireSimple, Weight::duotone), "fire-simple-duotone");
    // A name is formed whatever the catalogue holds: "cards" has no image at any weight.
    EXPECT_EQ(PhosphorIcons::assetName(PhosphorIcon::cards, Weight::regular), "cards");
}

}  // namespace

}  // namespace phosphor_icon_tests
