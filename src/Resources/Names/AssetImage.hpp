#pragma once

// Kept apart from the icon set: the shell's generated catalogue accessors are a namespace of this
// name, and the shell's icon drawing includes the icon set beside them.

#include <string>

#include "Resources/Names/PhosphorIcon.hpp"

// A picture of the asset catalogue as records and view models name it. Icon-set glyphs are
// resampled with medium interpolation; the catalogue's own pictures keep the default.
struct AssetImage {
    enum class Interpolation { standard, medium };

    std::string name;
    Interpolation interpolation = Interpolation::standard;

    // A glyph of the icon set at a weight.
    static AssetImage glyph(PhosphorIcon icon, PhosphorIcons::Weight weight);
    // A picture of the catalogue by its own name.
    static AssetImage named(std::string name);

    bool operator==(const AssetImage&) const = default;
};
