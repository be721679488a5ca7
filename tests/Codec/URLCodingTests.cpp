/*
 * Checks URL members of a record through codec::decode and codec::encode: text becomes a URL and
 * is written back percent-encoded, while malformed text or a wrong JSON type raises a
 * DecodingError with a coding path.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Codec/RecordCoding.hpp"
#include "Codec/URLCoding.hpp"

namespace url_coding_tests {
namespace {

struct Link {
    URL target;
    std::optional<URL> fallback;
};
BOOST_DESCRIBE_STRUCT(Link, (), (target, fallback))

TEST(URLCoding, DecodesTextAndEncodesTheCanonicalForm) {
    // A space in the path is accepted and becomes %20; the next test has one in the host refused.
    auto link = codec::decode<Link>(R"({"target":"https://x.com/a b","fallback":null})");
    EXPECT_EQ(link.target.absoluteString(), "https://x.com/a%20b");
    EXPECT_FALSE(link.fallback);
    // The null read for fallback is not written back, since an empty optional is left out.
    EXPECT_EQ(codec::encode(link), R"({"target":"https://x.com/a%20b"})");
}

TEST(URLCoding, BadTextIsCorruptedDataAtItsKey) {
    struct Case {
        const char* json;
        DecodingError::Kind kind;
        std::string description;
    };
    // The last row shows that a malformed optional fails the decode instead of becoming empty.
    for (const Case& c : std::vector<Case>{
             {R"({"target":""})", DecodingError::Kind::dataCorrupted, "Invalid URL string: "},
             {R"({"target":"https://a b/"})", DecodingError::Kind::dataCorrupted, "Invalid URL string: https://a b/"},
             {R"({"target":5})", DecodingError::Kind::typeMismatch, ""},
             {R"({"target":null})", DecodingError::Kind::valueNotFound, ""},
             {R"({"target":"https://ok","fallback":":"})", DecodingError::Kind::dataCorrupted,
              "Invalid URL string: :"}}) {
        SCOPED_TRACE(c.json);
        try {
            (void)codec::decode<Link>(c.json);
            ADD_FAILURE();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            // An empty description marks a row whose message is not compared.
            if (!c.description.empty()) {
                EXPECT_EQ(error.context().debugDescription, c.description);
            }
            // The error names String, the JSON form expected, rather than URL.
            if (c.kind == DecodingError::Kind::valueNotFound) {
                EXPECT_EQ(error.expectedType(), "String");
            }
            ASSERT_FALSE(error.context().codingPath.empty());
        }
    }
}

}  // namespace
}  // namespace url_coding_tests
