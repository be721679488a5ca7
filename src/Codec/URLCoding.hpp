#pragma once

// URLs travel as their text. A text that does not parse as a URL fails as corrupted data
// with "Invalid URL string: " and the text as received.

#include "Codec/Codable.hpp"
#include "Foundation/URL.hpp"

template <>
struct codec::Coding<URL> {
    static void decode(Decoder& d, Element e, URL& out) {
        if (!e.is_string()) d.throwTypeMismatch("String", e);
        std::string_view text = e.get_string().value_unsafe();
        auto url = URL::parse(text);
        if (!url) d.throwDataCorrupted("Invalid URL string: " + std::string(text));
        out = std::move(*url);
    }
    static JSONValue encode(Encoder&, const URL& value) { return JSONValue(value.absoluteString()); }
};

template <>
inline std::string_view codec::expectedTypeName<URL>() {
    return "String";
}
