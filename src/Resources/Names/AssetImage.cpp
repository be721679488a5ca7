/*
 * Turns a glyph with its weight, or a plain name, into a picture record without checking that the
 * image exists.
 */
#include "Resources/Names/AssetImage.hpp"

#include <utility>

AssetImage AssetImage::glyph(PhosphorIcon icon, PhosphorIcons::Weight weight) {
    return {PhosphorIcons::assetName(icon, weight), Interpolation::medium};
}

AssetImage AssetImage::named(std::string name) { return {std::move(name), Interpolation::standard}; }
