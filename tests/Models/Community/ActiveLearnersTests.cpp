/*
 * Checks how a page of learners decodes from JSON and encodes back. A full contract fixture
 * supplies the ordinary values, and short inline documents cover an empty page with an absent or
 * null offset. The failure table edits one place of the fixture at a time and states the error
 * kind and coding path that decoding must report.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Community/ActiveLearners.hpp"
#include "support/RecordTests.hpp"

namespace active_learners_tests {

TEST(ActiveLearnersResponse, Contract) {
    const auto page =
        codec::decode<ActiveLearnersResponse>(testing_support::fixture("contracts/ActiveLearnersResponse.json"));
    // ASSERT ends the test on a wrong count, so the indexing below cannot run past a short list.
    ASSERT_EQ(page.users.size(), 2u);
    EXPECT_EQ(page.users[0].id, "learner-1");
    EXPECT_EQ(page.users[1].id, "learner-2");
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(page.nextOffset, 20);
}

TEST(ActiveLearnersResponse, EmptyPageEncodesBackToItsTwoKeys) {
    const auto page = codec::decode<ActiveLearnersResponse>(R"({"users":[],"has_more":false})");
    EXPECT_TRUE(page.users.empty());
    EXPECT_FALSE(page.hasMore);
    EXPECT_FALSE(page.nextOffset);
    // The absent offset is omitted, not written as null. Expected keys stand in alphabetical
    // order, unlike the input.
    EXPECT_EQ(keysOf(codec::encodeToValue(page)), (std::vector<std::string>{"has_more", "users"}));
    EXPECT_FALSE(
        codec::decode<ActiveLearnersResponse>(R"({"users":[],"has_more":true,"next_offset":null})").nextOffset);
}

TEST(ActiveLearnersResponse, Failures) {
    const JSONValue full = fixtureValue("contracts/ActiveLearnersResponse.json");
    // Edits use the JSON key, next_offset, while reported paths use the field name, nextOffset.
    // Passing nullopt removes a key and gives keyNotFound; nullptr writes a null and gives
    // valueNotFound.
    for (const auto& failure : std::vector<DecodeFailure>{
             {"offset as text", edited(full, {"next_offset"}, "40"), "typeMismatch", "nextOffset"},
             {"offset with a fraction", edited(full, {"next_offset"}, 40.5), "dataCorrupted", "nextOffset"},
             {"no more-flag", edited(full, {"has_more"}, std::nullopt), "keyNotFound", "hasMore"},
             {"more-flag as a number", edited(full, {"has_more"}, 1), "typeMismatch", "hasMore"},
             {"users null", edited(full, {"users"}, nullptr), "valueNotFound", "users"},
             {"users an object", edited(full, {"users"}, JSONValue::object()), "typeMismatch", "users"},
             {"a learner without a name", edited(full, {"users", "1", "name"}, std::nullopt), "keyNotFound",
              "users \u2192 Index 1 \u2192 name"},
         })
        expectDecodeFailure<ActiveLearnersResponse>(failure);
}

}  // namespace active_learners_tests
