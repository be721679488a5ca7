#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "API/Codec/Codec.hpp"

// Fixtures and the expected shape of a decoding failure, shared by every record test.
namespace testing_support {

// The text of a fixture under tests/fixtures/.
inline std::string fixture(std::string_view relativePath) {
    std::ifstream in(std::string(TAVLIO_FIXTURES_DIR) + "/" + std::string(relativePath), std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << relativePath;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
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

}  // namespace testing_support
