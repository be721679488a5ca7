#pragma once

// URLs travel as their text. A text that does not parse as a URL fails as corrupted data
// with "Invalid URL string: " and the text as received (an excerpt of a long one).

#include "Codec/CodingTraits.hpp"
#include "Foundation/URL.hpp"

template <>
struct codec::Coding<URL> {
    static constexpr std::string_view expectedType = "String";
    static void decode(Decoder& d, Element e, URL& out);
    static JSONValue encode(Encoder&, const URL& value);
};
