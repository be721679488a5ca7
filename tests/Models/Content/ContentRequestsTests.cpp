/*
 * Pins the JSON that three request bodies encode to, comparing the interaction bodies as parsed
 * values and the other two as exact text.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Content/ContentRequests.hpp"
#include "support/Decoding.hpp"

namespace content_requests_tests {

using API::Content::UpdateDailyAssignmentPayload;

namespace {

TEST(ContentRequests, AnInteractionSendsItsFlagsAndProgressAlways) {
    struct Case {
        const char* name;
        UserContentInteraction interaction;
        const char* written;
    };
    // The default interaction has no rating or swipe flag, so both keys are left out. In the
    // second row a rating of 0 and a swipe flag of false are set values and must be written.
    const Case cases[] = {
        {"fresh", {}, R"({"is_favorited":false,"watch_progress_seconds":0,"did_finish":false})"},
        {"rated and swiped away",
         {true, 0, 12.25, true, false},
         R"({"is_favorited":true,"rating":0,"watch_progress_seconds":12.25,"did_finish":true,"did_swipe_away":false})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codec::parseJSON(codec::encode(UpsertUserContentInteractionPayload::from(c.interaction))),
                  codec::parseJSON(c.written));
    }
    EXPECT_EQ(codec::encode(UpdateDailyAssignmentPayload{}), "{}");
    EXPECT_EQ(codec::encode(FlagContentBody{"c1", "s1", std::nullopt}),
              R"({"content_id":"c1","caption_segment_id":"s1"})");
}

}  // namespace

}  // namespace content_requests_tests
