#pragma once

// The previews' sample records: JSON in the service's wire form, compiled into the library.

#include <string_view>

#include "Codec/Codec.hpp"

namespace EmbeddedSamples {

// The records of one embedded file, decoded once, on first use.
template <class Samples>
const Samples& decodedOnce(std::string_view (*json)()) {
    static const Samples samples = codec::decode<Samples>(json());
    return samples;
}

}  // namespace EmbeddedSamples
