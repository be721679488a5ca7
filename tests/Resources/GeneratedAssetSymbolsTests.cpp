/*
 * Checks that the asset catalogue, the generated symbols and the bundled resources agree with each
 * other. The catalogue list is expanded twice through macros, once for image names and once for
 * colours, and each name is then looked up in the main bundle. Further tests show that symbols are
 * created once and shared, even across threads, and that the accessors turn them into Qt objects.
 * Verified lookups report a missing asset, while plain accessors return an invalid colour or a
 * null image.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "Resources/GeneratedAssetSymbols.hpp"

namespace generated_asset_symbols_tests {
namespace {

// The list calls one macro per asset, so colours expand to nothing here and images to a string
// with a trailing comma. Both macros must be defined before the include and undefined after it,
// because the next function gives them the opposite meaning.
std::vector<QString> imageNames() {
    return {
#define TAVLIO_COLOR_ASSET(identifier, name)
#define TAVLIO_IMAGE_ASSET(identifier, name) QStringLiteral(name),
#include "Resources/AssetCatalogue.inc"
#undef TAVLIO_COLOR_ASSET
#undef TAVLIO_IMAGE_ASSET
    };
}

std::vector<QString> colorNames() {
    return {
#define TAVLIO_COLOR_ASSET(identifier, name) QStringLiteral(name),
#define TAVLIO_IMAGE_ASSET(identifier, name)
#include "Resources/AssetCatalogue.inc"
#undef TAVLIO_COLOR_ASSET
#undef TAVLIO_IMAGE_ASSET
    };
}

// QString's own comparison works on UTF-16 units, which sorts characters outside the basic plane
// differently; converting to UCS-4 compares whole code points.
bool codePointOrder(const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); }

TEST(AssetCatalogue, HoldsEveryNamedAssetInCodePointOrder) {
    const auto images = imageNames();
    const auto colors = colorNames();
    // These totals are fixed by hand and have to be updated whenever an asset is added or removed.
    EXPECT_EQ(colors.size(), 4u);
    EXPECT_EQ(images.size(), 407u);
    // is_sorted accepts equal neighbours, so duplicates are caught separately by the set
    // comparison below.
    EXPECT_TRUE(std::is_sorted(images.begin(), images.end(), codePointOrder));
    // In code point order digits come before capitals, and capitals before small letters.
    EXPECT_EQ(images.at(0), "3.arrow.trianglehead.counterclockwise");
    EXPECT_EQ(images.at(1), "ContinueWithGoogle");
    EXPECT_EQ(std::set<QString>(images.begin(), images.end()).size(), images.size());
    for (const QString& name : images) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(ResourceBundle::main().holdsImage(name));
    }
    for (const QString& name : colors) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(ResourceBundle::main().color(name).has_value());
    }
}

TEST(AssetCatalogue, NamesAreExactAndWeightsAreDistinctAssets) {
    const ResourceBundle& bundle = ResourceBundle::main();
    EXPECT_TRUE(bundle.holdsImage("heart"));
    EXPECT_TRUE(bundle.holdsImage("heart-bold"));
    EXPECT_FALSE(bundle.holdsImage("continuewithgoogle"));
    // A weight is an asset of its own: "house" is missing although "house-fill" exists, and there
    // is no fallback from one to the other.
    for (const char* missing : {"cards", "cards-bold", "house", "fire-simple", "trophy", "play-bold"}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(bundle.holdsImage(missing));
    }
    for (const char* present : {"house-fill", "fire-simple-duotone", "trophy-duotone", "youtube-white-small"})
        EXPECT_TRUE(bundle.holdsImage(present)) << present;
}

TEST(AssetSymbols, AreMadeOnceAndShareTheBundle) {
    const ColorResource& accent = ColorResource::accent();
    // Equal addresses show that the accessor returns one shared object, so references to it can be
    // kept and compared.
    EXPECT_EQ(&accent, &ColorResource::accent());
    EXPECT_EQ(accent.name, "AccentColor");
    EXPECT_EQ(ImageResource::continueWithGoogle().name, "ContinueWithGoogle");
    EXPECT_EQ(ImageResource::_3ArrowTriangleheadCounterclockwise().name, "3.arrow.trianglehead.counterclockwise");
    EXPECT_EQ(ImageResource::youtubeWhiteSmall().name, "youtube-white-small");
    EXPECT_EQ(ImageResource::heart().name, "heart");
    EXPECT_EQ(ImageResource::heartBold().name, "heart-bold");
    EXPECT_EQ(ColorResource::videoOverlay().name, "VideoOverlayColor");
    EXPECT_EQ(accent.bundle, ImageResource::heart().bundle);
    EXPECT_EQ(accent.bundle, &ResourceBundle::main());
}

TEST(AssetSymbols, FirstReadsFromManyThreadsMakeOneResource) {
    // The vector has its full size before any thread starts and each thread writes only its own
    // element, so no lock is needed.
    std::vector<const ImageResource*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &ImageResource::wordmarkWhite(); });
    // All threads must finish before the results are read; destroying a thread that is still
    // joinable would also end the program.
    for (auto& thread : threads) thread.join();
    for (const auto* resource : seen) EXPECT_EQ(resource, seen.front());
}

TEST(AssetAccessors, BuildQtObjectsFromTheResources) {
    EXPECT_EQ(AssetColor::accent(), QColor("#E0A23C"));
    // 0x66 is 102 of 255, an opacity of 40 percent.
    EXPECT_EQ(AssetColor::videoOverlay().alpha(), 0x66);
    const QImage wordmark = AssetImage::wordmarkWhite();
    ASSERT_FALSE(wordmark.isNull());
    EXPECT_EQ(wordmark.size(), QSize(210, 100));
    EXPECT_FALSE(AssetImage::playFill().isNull());
}

TEST(AssetAccessors, VerifiedAndOptionalConstructors) {
    const ResourceBundle& bundle = ResourceBundle::main();
    const auto accent = ColorResource::verified("AccentColor", bundle);
    ASSERT_TRUE(accent);
    // Equality covers the bundle pointer as well as the name.
    EXPECT_EQ(*accent, (ColorResource{"AccentColor", &bundle}));
    EXPECT_FALSE(ColorResource::verified("NoSuchColor", bundle));
    EXPECT_FALSE(ImageResource::verified("no-such-image", bundle));
    EXPECT_TRUE(ImageResource::verified("talk", bundle));

    // The same names fail in a bundle with another root, so the check depends on the bundle passed
    // in and not on the main one.
    const ResourceBundle elsewhere(":/nowhere");
    EXPECT_FALSE(ColorResource::verified("AccentColor", elsewhere));
    EXPECT_FALSE(ImageResource::verified("talk", elsewhere));

    // An empty optional passes through as an empty result, so verified and makeColor or makeImage
    // can be chained without a test in between.
    EXPECT_EQ(makeColor(std::optional<ColorResource>()), std::nullopt);
    EXPECT_EQ(makeImage(std::optional<ImageResource>()), std::nullopt);
    EXPECT_EQ(makeColor(accent), QColor("#E0A23C"));
    // The plain accessors test nothing: a missing asset gives what Qt gives for it.
    EXPECT_FALSE(makeColor(ColorResource{"NoSuchColor", &bundle}).isValid());
    EXPECT_TRUE(makeImage(ImageResource{"no-such-image", &bundle}).isNull());
}

}  // namespace
}  // namespace generated_asset_symbols_tests
