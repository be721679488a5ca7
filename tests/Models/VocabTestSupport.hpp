#pragma once

// Helpers shared by the vocabulary and grammar record tests: fixtures, JSON edits and the
// expected shape of a decoding failure.

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "API/Codec/Codec.hpp"
#include "support/Decoding.hpp"

namespace vocabtest {

inline std::string fixture(const std::string& name) { return testing_support::fixture("vocab/" + name); }

inline JSONValue fixtureValue(const std::string& name) {
    return codec::parseJSON(fixture(name));
}

// The JSON text of base with the member at path (object keys, or array indices written as
// decimal text) replaced by value, or removed when value is nothing.
inline std::string edited(JSONValue base, const std::vector<std::string>& path, std::optional<JSONValue> value) {
    JSONValue* node = &base;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        if (node->isArray()) node = &node->asArray().at(std::stoul(path[i]));
        else node = &(*node)[path[i]];
    }
    if (node->isArray()) {
        auto& array = node->asArray();
        auto index = std::stoul(path.back());
        if (value) array.at(index) = *value;
        else array.erase(array.begin() + long(index));
    } else if (value) {
        (*node)[path.back()] = *value;
    } else {
        node->asObject().erase(path.back());
    }
    return base.serialized();
}

// One malformed body and how decoding must fail: the error kind, the coding path as
// diagnostics print it, and for a missing key the key's name.
struct Failure {
    std::string name;
    std::string json;
    DecodingError::Kind kind;
    std::string path;
    std::string key = {};
};

inline std::ostream& operator<<(std::ostream& out, const Failure& failure) { return out << failure.name; }

template <class T>
void expectDecodingFailure(const Failure& failure) {
    // The shared check names a missing key at the end of the path.
    std::string path = failure.path;
    if (failure.kind == DecodingError::Kind::keyNotFound) path += (path.empty() ? "" : " \u2192 ") + failure.key;
    testing_support::expectDecodeFailure<T>({failure.name, failure.json, testing_support::kindName(failure.kind), path});
}

// The member keys of an encoded object, in sorted order.
// The keys an encoded record wrote, sorted: which keys, not their order.
inline std::vector<std::string> keysOf(const JSONValue& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.asObject()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

template <class T>
T roundTripped(const T& value) {
    return codec::decode<T>(codec::encode(value));
}

}  // namespace vocabtest
