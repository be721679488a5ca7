/*
 * Converts a feature to and from JSON and hashes it. fromDictionary wraps the dictionary in a
 * JSONValue and hands it to the generic decoder, which uses the Coding specialisation below.
 * Members are decoded in a fixed order, so the first one at fault decides the error.
 */
#include "Platform/Feature.hpp"
#include "Codec/Codable.hpp"

#include <functional>

#include "Codec/Codec.hpp"
#include "Models/RecordEquality.hpp"

Feature Feature::fromDictionary(const JSONValue::Object& dictionary) {
    return codec::decodeFromValue<Feature>(JSONValue(dictionary));
}

// Covers the same three fields as the defaulted equality, so equal features hash alike.
std::size_t std::hash<Feature>::operator()(const Feature& feature) const noexcept {
    std::size_t seed = std::hash<std::string>{}(feature.systemImageName);
    for (const std::string* part : {&feature.title, &feature.description})
        Records::hashCombine(seed, std::hash<std::string>{}(*part));
    return seed;
}

namespace codec {

void Coding<Feature>::decode(Decoder& d, Element e, Feature& out) {
    if (!e.is_object()) d.throwTypeMismatch("Dictionary<String, Any>", e);
    // The unchecked access relies on the is_object test above.
    auto object = e.get_object().value_unsafe();
    // Each call scans the object from its start, so the order of keys in the input does not matter
    // and the first of duplicate keys wins.
    auto member = [&](std::string_view key, std::string& target) {
        for (auto field : object) {
            if (field.key != key) continue;
            PathScope scope(d, key);
            if (field.value.is_null()) d.throwValueNotFound("String");
            decodeValue(d, field.value, target);
            return;
        }
        d.throwKeyNotFound(key);
    };
    member("systemImageName", out.systemImageName);
    member("title", out.title);
    member("description", out.description);
}

JSONValue Coding<Feature>::encode(Encoder&, const Feature& value) {
    return JSONValue::object(
        {{"systemImageName", value.systemImageName}, {"title", value.title}, {"description", value.description}});
}

}  // namespace codec
