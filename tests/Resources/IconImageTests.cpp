/*
 * Checks the icon enum, the asset names built from it, and how icons are drawn and recoloured. The
 * string table ties each icon to its raw name, and each weight adds a suffix to that name to find
 * its asset. Not every weight exists for every icon, so one test works out the expected set from a
 * few rules and compares it with the catalogue. The last tests look at pixels, both for scaling
 * into a frame and for blending in a colour.
 */
#include <gtest/gtest.h>

#include <set>

#include "Resources/IconImage.hpp"

namespace icon_image_tests {
namespace {

TEST(PhosphorIcon, ParsesExactlyItsRawValues) {
    EXPECT_EQ(Icons::fromRawValue("play"), PhosphorIcon::play);
    // The enumerator carries an underscore because export is a C++ keyword; the raw value does
    // not.
    EXPECT_EQ(Icons::fromRawValue("export"), PhosphorIcon::export_);
    // Parsing neither trims nor folds case, and a name with a weight suffix is not an icon name.
    for (const char* text : {"play-fill", "", "Play", " play", "play ", "PLAY"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Icons::fromRawValue(text), std::nullopt);
    }
}

TEST(PhosphorIcon, HasTheSetsOrderAndNames) {
    const auto& table = codec::EnumStrings<PhosphorIcon>::table;
    // The numbers run from 0 to 180, which makes 181 entries.
    ASSERT_EQ(table.size(), 181u);
    EXPECT_EQ(table.front().first, PhosphorIcon::subtitles);
    EXPECT_EQ(static_cast<int>(PhosphorIcon::subtitles), 0);
    EXPECT_EQ(static_cast<int>(PhosphorIcon::calendarDots), 180);
    EXPECT_EQ(Icons::rawValue(PhosphorIcon::subtitlesSlash), "subtitles-slash");
    EXPECT_EQ(Icons::rawValue(PhosphorIcon::personSimpleTaiChi), "person-simple-tai-chi");
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& [icon, raw] = table[i];
        SCOPED_TRACE(std::string(raw));
        // Each enum value equals its table index, so inserting an icon in the middle shifts the
        // numbers of those after it.
        EXPECT_EQ(static_cast<std::size_t>(icon), i) << "declaration order";
        EXPECT_TRUE(seen.insert(raw).second) << "raw values are unique";
        // Names use small letters and single inner hyphens, so a weight can be appended with one
        // more hyphen and still read as part of the asset name.
        EXPECT_EQ(raw.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string_view::npos);
        EXPECT_NE(raw.front(), '-');
        EXPECT_NE(raw.back(), '-');
        EXPECT_EQ(raw.find("--"), std::string_view::npos);
    }
}

TEST(PhosphorIcon, WeightsNameTheirAssets) {
    // The regular weight has no suffix: "play" is the plain asset and "play-bold" the bold one.
    EXPECT_EQ(Icons::image(PhosphorIcon::play).assetName, "play");
    EXPECT_EQ(Icons::fillImage(PhosphorIcon::chatCircleText).assetName, "chat-circle-text-fill");
    EXPECT_EQ(Icons::boldImage(PhosphorIcon::play).assetName, "play-bold");
    EXPECT_EQ(Icons::duotoneImage(PhosphorIcon::trophy).assetName, "trophy-duotone");
    EXPECT_EQ(Icons::fillImage(PhosphorIcon::play).url(), QUrl("qrc:/Tavlio/Assets/play-fill.svg"));
}

// The catalogue holds exactly the weights the set's table gives; every other name draws nothing.
TEST(PhosphorIcon, CatalogueHoldsTheListedWeightsOnly) {
    // These four lack the regular weight, which leaves 181 - 4 = 177.
    const std::set<std::string_view> noRegular{"fire-simple", "cards", "house", "trophy"};
    const std::set<std::string_view> filled{"subtitles",  "microphone", "play",  "chat-circle", "chat-circle-text",
                                            "headphones", "headset",    "house", "star",        "video-camera"};
    int regular = 0, bold = 0, fill = 0, duotone = 0;
    for (const auto& [icon, raw] : codec::EnumStrings<PhosphorIcon>::table) {
        SCOPED_TRACE(std::string(raw));
        const int number = static_cast<int>(icon);
        const bool expectRegular = !noRegular.contains(raw);
        // Bold exists for numbers 13 to 179, which is 167 icons, less the three named here: 164.
        // "fire-simple" is not among the exceptions, so it has a bold asset although it has no
        // regular one.
        const bool expectBold =
            number >= 13 && number <= 179 && !std::set<std::string_view>{"cards", "house", "trophy"}.contains(raw);
        const bool expectFill = filled.contains(raw);
        const bool expectDuotone = raw == "fire-simple" || raw == "trophy";
        EXPECT_EQ(Icons::image(icon).exists(), expectRegular);
        EXPECT_EQ(Icons::boldImage(icon).exists(), expectBold);
        EXPECT_EQ(Icons::fillImage(icon).exists(), expectFill);
        EXPECT_EQ(Icons::duotoneImage(icon).exists(), expectDuotone);
        // Each bool adds 0 or 1, so the totals count the expected weights; the loop has already
        // matched them one by one against the assets.
        regular += expectRegular;
        bold += expectBold;
        fill += expectFill;
        duotone += expectDuotone;
    }
    EXPECT_EQ(regular, 177);
    EXPECT_EQ(bold, 164);
    EXPECT_EQ(fill, 10);
    EXPECT_EQ(duotone, 2);
}

TEST(PhosphorIcon, RendersStretchedIntoTheGivenFrame) {
    // The frame is twice as wide as it is high, so a render that kept a square shape and returned
    // its own size would be noticed.
    const QImage glyph = Icons::fillImage(PhosphorIcon::play).render(QSize(48, 24));
    ASSERT_FALSE(glyph.isNull());
    EXPECT_EQ(glyph.size(), QSize(48, 24));
    // Counts pixels with any opacity. A correctly sized but blank image would pass the size check,
    // so more than 100 of the 48 * 24 = 1152 pixels must be drawn.
    int drawn = 0;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x) drawn += qAlpha(glyph.pixel(x, y)) > 0;
    EXPECT_GT(drawn, 100);
    // This icon has no bold asset, and rendering a missing one gives a null image instead of an
    // error.
    EXPECT_TRUE(Icons::boldImage(PhosphorIcon::cards).render(QSize(24, 24)).isNull());
}

// Source-atop on gamma-encoded values: alpha stays the image's, colour is C·a + V·(1 − a).
TEST(Recolored, PaintsOnlyDrawnPixels) {
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));        // nothing drawn
    image.setPixel(1, 0, qRgba(200, 100, 0, 255));  // opaque
    image.setPixel(2, 0, qRgba(200, 100, 0, 128));  // half covered edge

    // Converting to a fixed format keeps the comparisons independent of the format that recolored
    // returns.
    const QImage white = Icons::recolored(image, QColor(255, 255, 255)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(white.pixel(0, 0)), 0);
    EXPECT_EQ(white.pixel(1, 0), qRgba(255, 255, 255, 255));
    // The half-covered edge keeps its alpha while its colour turns white; the small tolerances
    // leave room for 8-bit rounding.
    EXPECT_NEAR(qAlpha(white.pixel(2, 0)), 128, 1);
    EXPECT_NEAR(qRed(white.pixel(2, 0)), 255, 2);

    // A fully transparent colour has a = 0, so the formula leaves V, the original pixel.
    const QImage unchanged = Icons::recolored(image, QColor(255, 255, 255, 0)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(unchanged.pixel(1, 0), image.pixel(1, 0));

    // White at 0.55: 55 % white over 45 % of the glyph's own colour.
    const QImage tinted =
        Icons::recolored(image, QColor::fromRgbF(1, 1, 1, 0.55f)).convertToFormat(QImage::Format_ARGB32);
    // Red comes to 140.25 + 90 = 230.25, green to 140.25 + 45 = 185.25, and blue to 140.25 because
    // the source has none.
    EXPECT_NEAR(qRed(tinted.pixel(1, 0)), 0.55 * 255 + 0.45 * 200, 2);
    EXPECT_NEAR(qGreen(tinted.pixel(1, 0)), 0.55 * 255 + 0.45 * 100, 2);
    EXPECT_NEAR(qBlue(tinted.pixel(1, 0)), 0.55 * 255, 2);
    // The tint's own opacity must not leak into the result: opaque pixels stay opaque and empty
    // ones stay empty.
    EXPECT_EQ(qAlpha(tinted.pixel(1, 0)), 255);
    EXPECT_EQ(qAlpha(tinted.pixel(0, 0)), 0);
}

}  // namespace
}  // namespace icon_image_tests
