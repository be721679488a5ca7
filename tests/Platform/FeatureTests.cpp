/*
 * Checks how Feature is read from and written to JSON, and that it can serve as a key in a hashed
 * set. Reading is tried on a table of dictionaries, good and bad, and writing by looking at the
 * encoded fields and decoding them again.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Codec/Codec.hpp"
#include "Platform/Feature.hpp"

namespace feature_tests {
namespace {

TEST(FeatureTest, BuiltFromADictionaryWithTheThreeKeys) {
    struct Case {
        const char* name;
        JSONValue::Object dictionary;
        bool succeeds;
        // Set in the failing rows only; the catch block dereferences it unchecked, so a new
        // failing row must fill it in.
        std::optional<DecodingError::Kind> kind;
    };
    // A missing, a null and a numeric title fail with three different kinds, so the decoder has to
    // tell them apart.
    const std::vector<Case> cases{
        {"all three", {{"systemImageName", "star"}, {"title", "Faster"}, {"description", "Loads quicker"}}, true, {}},
        {"extra keys ignored",
         {{"systemImageName", "star"}, {"title", "Faster"}, {"description", "d"}, {"badge", 3}},
         true,
         {}},
        {"title missing", {{"systemImageName", "star"}, {"description", "d"}}, false, DecodingError::Kind::keyNotFound},
        {"title a number",
         {{"systemImageName", "star"}, {"title", 7}, {"description", "d"}},
         false,
         DecodingError::Kind::typeMismatch},
        {"title null",
         {{"systemImageName", "star"}, {"title", nullptr}, {"description", "d"}},
         false,
         DecodingError::Kind::valueNotFound},
        {"snake_case key is another key",
         {{"system_image_name", "star"}, {"title", "t"}, {"description", "d"}},
         false,
         DecodingError::Kind::keyNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.succeeds) {
            Feature feature = Feature::fromDictionary(c.dictionary);
            EXPECT_EQ(feature.systemImageName, "star");
            EXPECT_EQ(feature.title, "Faster");
            continue;
        }
        try {
            Feature::fromDictionary(c.dictionary);
            // Without this a bad dictionary that decoded would pass unnoticed. An exception of
            // another type is not caught here and fails the test.
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), *c.kind);
        }
    }
}

TEST(FeatureTest, EncodesItsFieldNamesExactlyAndRoundTrips) {
    const Feature feature{"sparkles", "New look", "A fresh design"};
    const JSONValue encoded = codec::encodeToValue(feature);
    ASSERT_TRUE(encoded.isObject());
    // The count rules out extra fields, which the three lookups below would not notice.
    EXPECT_EQ(encoded.asObject().size(), 3u);
    EXPECT_EQ(*encoded.find("systemImageName"), JSONValue("sparkles"));
    EXPECT_EQ(*encoded.find("title"), JSONValue("New look"));
    EXPECT_EQ(*encoded.find("description"), JSONValue("A fresh design"));
    EXPECT_EQ(codec::decode<Feature>(codec::encode(feature)), feature);
    EXPECT_EQ(codec::decode<std::vector<Feature>>(R"([{"systemImageName":"a","title":"b","description":"c"}])").size(),
              1u);
}

TEST(FeatureTest, EqualFeaturesHashAlike) {
    // The set relies on hash and equality together: the two equal features must fall into one
    // entry, while the third, different only in its last field, must stay apart.
    std::unordered_set<Feature> set{{"a", "b", "c"}, {"a", "b", "c"}, {"a", "b", "d"}};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace feature_tests
