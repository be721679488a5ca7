/*
 * Checks how image descriptions are built from an icon and weight or from a plain name.
 */
#include <gtest/gtest.h>

#include "Resources/Names/AssetImage.hpp"

namespace asset_image_tests {

using PhosphorIcons::Weight;

namespace {

TEST(AssetImage, GlyphsUseMediumInterpolationCataloguePicturesTheDefault) {
    EXPECT_EQ(AssetImage::glyph(PhosphorIcon::star, Weight::fill),
              (AssetImage{"star-fill", AssetImage::Interpolation::medium}));
    EXPECT_EQ(AssetImage::named("talk"), (AssetImage{"talk", AssetImage::Interpolation::standard}));
    // Both are named "star-fill", so only the interpolation can tell them apart.
    EXPECT_NE(AssetImage::named("star-fill"), AssetImage::glyph(PhosphorIcon::star, Weight::fill));
}

}  // namespace

}  // namespace asset_image_tests
