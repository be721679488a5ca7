/*
 * Converts glyphs to and from their raw text and derives image names from it.
 */
#include "Resources/Names/PhosphorIcon.hpp"

namespace PhosphorIcons {

std::optional<PhosphorIcon> fromRawValue(std::string_view text) { return codec::enumFromRawValue<PhosphorIcon>(text); }

std::string_view rawValue(PhosphorIcon icon) { return codec::rawValue(icon); }

std::string assetName(PhosphorIcon icon, Weight weight) {
    std::string name(rawValue(icon));
    // Regular adds no suffix: "play" stays "play", while fill gives "play-fill". A weight without
    // a case would also return the bare name.
    switch (weight) {
        case Weight::regular: break;
        case Weight::fill: name += "-fill"; break;
        case Weight::bold: name += "-bold"; break;
        case Weight::duotone: name += "-duotone"; break;
    }
    return name;
}

}  // namespace PhosphorIcons
