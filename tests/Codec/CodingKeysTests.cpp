/*
 * Checks the translation between snake_case wire keys and camelCase coding keys in both
 * directions. Tables of input and expected text drive the conversions, and each decoding row is
 * also put to wireKeyMatches, so that the conversion and the matcher cannot drift apart. The two
 * functions that produce snake_case have separate tables because they treat a leading capital run
 * differently.
 */
#include <gtest/gtest.h>

#include "Codec/CodingKeys.hpp"

namespace coding_keys_tests {
namespace {

struct KeyCase {
    const char* input;
    const char* expected;
};

// Underscores at either end are kept, while inner ones, repeated or not, only mark where the next
// word begins: __a__b__ becomes __aB__. Without an inner underscore the key comes back untouched,
// so URL stays URL, whereas ALL_CAPS is recased word by word.
TEST(CodingKeys, ConvertFromSnakeCase) {
    const KeyCase cases[] = {
        {"created_at", "createdAt"},
        {"user_id", "userId"},
        {"already", "already"},
        {"URL", "URL"},
        {"ALL_CAPS", "allCaps"},
        {"foo_bAR", "fooBar"},
        {"a__b", "aB"},
        {"_private_key", "_privateKey"},
        {"trailing_", "trailing_"},
        {"__a__b__", "__aB__"},
        {"", ""},
        {"___", "___"},
        {"foo_1st", "foo1st"},
        {"thumbnail_url", "thumbnailUrl"},
        {"is_url_valid", "isUrlValid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(CodingKeys::convertFromSnakeCase(c.input), c.expected);
        // The allocation-free matcher must agree with the conversion, and reject near misses.
        EXPECT_TRUE(CodingKeys::wireKeyMatches(c.input, c.expected));
        // One extra character catches a matcher that stops at the end of the wire key and accepts
        // a mere prefix.
        EXPECT_FALSE(CodingKeys::wireKeyMatches(c.input, std::string(c.expected) + "x"));
        std::string scratch;
        EXPECT_EQ(CodingKeys::convertFromSnakeCase(c.input, scratch), c.expected);
    }
    // A coding key with a capital run never matches its snake_case wire key.
    EXPECT_FALSE(CodingKeys::wireKeyMatches("thumbnail_url", "thumbnailURL"));
}

// The matcher tells most keys apart by their first character; a key that converts to a
// different first character, case included, never matches.
TEST(CodingKeys, MatchingLooksAtTheFirstCharacterAsTheConversionWrites) {
    struct MatchCase {
        const char* wire;
        const char* coding;
        bool matches;
    };
    const MatchCase cases[] = {
        {"ALL_CAPS", "allCaps", true},   {"ALL_CAPS", "AllCaps", false}, {"URL", "URL", true},
        {"URL", "uRL", false},           {"Name", "Name", true},         {"Name", "name", false},
        {"_id", "_id", true},            {"_id", "id", false},           {"user_id", "UserId", false},
        {"user_id", "userId", true},     {"", "", true},                 {"", "a", false},
        {"a", "", false},                {"_", "_", true},               {"x__y", "xY", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wire) + " / " + c.coding);
        // The flag is held against the matcher and against converting and comparing, so a wrong
        // row in the table shows up as well.
        EXPECT_EQ(CodingKeys::wireKeyMatches(c.wire, c.coding), c.matches);
        EXPECT_EQ(CodingKeys::convertFromSnakeCase(c.wire) == c.coding, c.matches);
    }
}

// The last capital of an inner run opens the next word when a lowercase letter follows, so
// myURLProperty splits before the P. A digit opens no word: isURLValid1 ends in valid1.
TEST(CodingKeys, ConvertToSnakeCaseForEncoding) {
    const KeyCase cases[] = {
        {"thumbnailURL", "thumbnail_url"},
        {"userId", "user_id"},
        {"myURLProperty", "my_url_property"},
        {"isURLValid1", "is_url_valid1"},
        {"a", "a"},
        {"simple", "simple"},
        {"createdAt", "created_at"},
        {"", ""},
        {"option2Text", "option2_text"},
        // The platform encoder splits a leading capital run this way; the service expects it.
        {"URLString", "u_rl_string"},
        {"ID", "i_d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(CodingKeys::convertToSnakeCaseForEncoding(c.input), c.expected);
    }
}

// A leading capital run stays one word here, so XMLParser gives xml_parser. A digit after capitals
// is split off, ABC1 to abc_1, but one after a lowercase letter is not. Adjacent acronyms cannot
// be told apart: HTTPSURL becomes httpsurl.
TEST(CodingKeys, DiagnosticsSnakeCase) {
    const KeyCase cases[] = {
        {"thumbnailURL", "thumbnail_url"},
        {"createdAt", "created_at"},
        {"XMLParser", "xml_parser"},
        {"userID", "user_id"},
        {"a1B", "a1_b"},
        {"ABC1", "abc_1"},
        {"option2Text", "option2_text"},
        {"simple", "simple"},
        {"HTTPSURLRequest2", "httpsurl_request2"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(CodingKeys::convertToSnakeCase(c.input), c.expected);
    }
}

}  // namespace
}  // namespace coding_keys_tests
