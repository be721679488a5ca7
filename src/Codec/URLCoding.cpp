/*
 * Reads a URL from a JSON string, charging its length to the decoder before parsing, and writes
 * one back as its absolute text.
 */
#include "Codec/URLCoding.hpp"

#include "Codec/Codable.hpp"
#include "Codec/Diagnostics.hpp"

void codec::Coding<URL>::decode(Decoder& d, Element e, URL& out) {
    if (!e.is_string()) d.throwTypeMismatch("String", e);
    // Skipping the error check relies on the string test above having thrown for other types.
    std::string_view text = e.get_string().value_unsafe();
    d.spendText(text.size());  // a URL keeps its text
    auto url = URL::parse(text);
    if (!url) d.throwDataCorrupted("Invalid URL string: " + diagnostics::maskedExcerpt(text));
    out = std::move(*url);
}

JSONValue codec::Coding<URL>::encode(Encoder&, const URL& value) { return JSONValue(value.absoluteString()); }
