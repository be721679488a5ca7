#pragma once

#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Codec/Diagnostics.hpp"
#include "Foundation/Console.hpp"
#include "support/ContractReferences.hpp"

// Fixtures and the expected shape of a decoding failure, shared by every record test.
namespace testing_support {

// The console dump of body failing to decode as T (named name in the dump); a failure of the
// test when it decodes.
template <class T>
std::vector<std::string> decodingDump(const std::string& body, std::string_view name) {
    try {
        codec::decode<T>(body);
    } catch (const DecodingError& error) {
        return codec::diagnostics::decodingErrorLines(error, name, body);
    }
    ADD_FAILURE() << "decoded: " << body;
    return {};
}

// The text of a fixture under tests/fixtures/ as it is written, or nothing when there is no such
// file.
inline std::optional<std::string> fixtureFileText(std::string_view relativePath) {
    std::ifstream in(std::string(TAVLIO_FIXTURES_DIR) + "/" + std::string(relativePath), std::ios::binary);
    if (!in.good()) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The fixture's text with its references to records' full fixtures read in (see
// ContractReferences.hpp). Throws ContractReferenceError.
inline std::string expandedFixture(std::string_view relativePath, std::string_view text) {
    return expandContractReferences(text, contractFixturesIn(std::string(TAVLIO_FIXTURES_DIR) + "/contracts"),
                                    contractNamed(relativePath));
}

// The text of a fixture under tests/fixtures/, its references read in.
inline std::string fixture(std::string_view relativePath) {
    const std::optional<std::string> text = fixtureFileText(relativePath);
    EXPECT_TRUE(text.has_value()) << "missing fixture " << relativePath;
    if (!text) return {};
    try {
        return expandedFixture(relativePath, *text);
    } catch (const ContractReferenceError& error) {
        ADD_FAILURE() << relativePath << ": " << error.what();
        return *text;
    }
}

// The JSON text of base with the member at path (object keys, or array indices written as
// decimal text) replaced by value, or removed when value is nothing: one edit of a fixture.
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

// A fixture under tests/fixtures/ parsed into a generic value, ready for edited().
inline JSONValue fixtureValue(std::string_view relativePath) { return codec::parseJSON(fixture(relativePath)); }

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

// One failing body and the error it must give: kind name and coding-path text.
struct DecodeFailure {
    std::string name;
    std::string json;
    std::string kind;  // "typeMismatch", "valueNotFound", "keyNotFound", "dataCorrupted"
    // The coding path's text; for keyNotFound the missing key is appended to the path.
    std::string path;
    std::string descriptionContains = {};
};

inline std::ostream& operator<<(std::ostream& out, const DecodeFailure& failure) { return out << failure.name; }

// Kind name of a decoding error kind, as DecodeFailure spells it.
inline std::string kindName(DecodingError::Kind kind) {
    switch (kind) {
        case DecodingError::Kind::typeMismatch: return "typeMismatch";
        case DecodingError::Kind::valueNotFound: return "valueNotFound";
        case DecodingError::Kind::keyNotFound: return "keyNotFound";
        case DecodingError::Kind::dataCorrupted: return "dataCorrupted";
    }
    return "unknown";
}

template <class T>
void expectDecodeFailure(const DecodeFailure& expected) {
    SCOPED_TRACE(expected.name);
    try {
        (void)codec::decode<T>(expected.json);
        ADD_FAILURE() << "decoded although it should fail: " << expected.json;
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kindName(), expected.kind) << error.debugDescription();
        CodingPath path = error.context().codingPath;
        if (error.kind() == DecodingError::Kind::keyNotFound) path.push_back(error.key());
        EXPECT_EQ(codingPathText(path), expected.path) << error.debugDescription();
        if (!expected.descriptionContains.empty()) {
            EXPECT_NE(error.context().debugDescription.find(expected.descriptionContains), std::string::npos)
                << error.debugDescription();
        }
    }
}

// Where a decoder quotes the service's text it refuses: after its own words in the error's
// description, or as a map's key in the error's coding path, after the steps above it.
enum class QuotedIn { description, path };

// A text from the service, too long to quote whole, that a decoder of T refuses in body: the
// error quotes it as what comes before it (the decoder's words, or the path above the key) and
// an excerpt that names its full size; the error's whole text, the path a report carries and
// every line of the failure's console dump hold no more than an excerpt and their headings, and
// the dump quotes it as the error does. When the value holds a registered console secret, no
// part of it shows in any of them as the console prints them, also where the excerpt's cut
// falls inside it.
template <class T>
void expectQuotedAsAnExcerpt(const std::string& body, const std::string& before, const std::string& value,
                             QuotedIn where = QuotedIn::description, std::string_view secret = {}) {
    namespace diagnostics = codec::diagnostics;
    // The console masks a whole secret only: what would show of a cut one is its start.
    const auto showsPartOfSecret = [&](const std::string& text) {
        return !secret.empty() && Console::redact(text).find(secret.substr(0, 4)) != std::string::npos;
    };
    try {
        (void)codec::decode<T>(body);
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        // Compared as truths, not printed whole: a whole value would fill the log. What is quoted is
        // the start of the whole value as the console masks it, though only that start is masked.
        const std::string quoted =
            before + (secret.empty() ? diagnostics::excerpt(value)
                                     : diagnostics::excerptOfStart(Console::redact(value), value.size()));
        const std::string text = where == QuotedIn::description ? error.context().debugDescription
                                                                : codingPathText(error.context().codingPath);
        EXPECT_TRUE(text == quoted) << text.size() << " bytes: " << text.substr(0, 160) << "\u2026";
        constexpr std::size_t kHeading = 256;  // "🔴 Description: ", the error's own words, the path above
        const std::string whole = error.debugDescription();
        EXPECT_LE(whole.size(), diagnostics::kExcerptBytes + kHeading) << whole.substr(0, 160);
        const std::string reported = diagnostics::codingPathText(error);
        EXPECT_LE(reported.size(), diagnostics::kExcerptBytes + kHeading);
        for (const std::string* shown : {&text, &whole, &reported})
            EXPECT_FALSE(showsPartOfSecret(*shown)) << shown->substr(shown->size() - std::min<std::size_t>(shown->size(), 160));
        bool dumped = false;
        for (const auto& line : diagnostics::decodingErrorLines(error, "T", body)) {
            EXPECT_LE(line.size(), diagnostics::kExcerptBytes + kHeading) << line.substr(0, 160);
            EXPECT_FALSE(showsPartOfSecret(line)) << line.substr(0, 160);
            dumped = dumped || line.ends_with(quoted);
        }
        EXPECT_TRUE(dumped) << "no line of the dump ends with the quote";
    }
}

}  // namespace testing_support
