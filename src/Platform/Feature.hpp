#pragma once

// A feature of an available update as remote configuration describes it. Coded with its field
// names exactly as written (it is not a service record, so no key conversion applies).

#include <string>

#include <boost/describe.hpp>

#include "Codec/CodingTraits.hpp"
#include "Foundation/JSONValue.hpp"

struct Feature {
    std::string systemImageName;
    std::string title;
    std::string description;

    bool operator==(const Feature&) const = default;

    // Serialises the dictionary and decodes it: a missing key or a value that is not text fails
    // with the decoding error; other keys are ignored.
    static Feature fromDictionary(const JSONValue::Object& dictionary);
};
BOOST_DESCRIBE_STRUCT(Feature, (), (systemImageName, title, description))

template <>
struct std::hash<Feature> {
    std::size_t operator()(const Feature& feature) const noexcept;
};

// Plain coding: keys compared and written exactly, no snake_case conversion.
template <>
struct codec::Coding<Feature> {
    static void decode(Decoder& d, Element e, Feature& out);
    static JSONValue encode(Encoder& e, const Feature& value);
};
