/*
 * Checks the JSON written for lesson update requests and the counts read from their answers. On
 * the way out, a member that was given is written even when it is zero, empty or false, and one
 * that was not given is left out. On the way in, a count must be present and be a whole number.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Lessons/LessonRequests.hpp"
#include "support/Decoding.hpp"

namespace lesson_requests_tests {

using API::Lessons::UpdateLessonFavoritePayload;
using API::Lessons::UpdateLessonInteractionPayload;

namespace {

TEST(LessonRequests, GivenValuesAreWrittenEvenWhenEmptyOrZero) {
    struct Case {
        const char* name;
        UpdateLessonInteractionPayload payload;
        const char* written;
    };
    const Case cases[] = {
        {"nothing given", {}, "{}"},
        {"zero rating and no answers",
         {.rating = 0, .comprehensionResponses = std::vector<ComprehensionResponse>{}},
         R"({"rating":0,"comprehension_responses":[]})"},
        {"empty texts", {.status = "", .responseText = ""}, R"({"status":"","response_text":""})"},
        {"an answer keeps both its keys",
         {.comprehensionResponses = std::vector<ComprehensionResponse>{{"cq-1", 0}}},
         R"({"comprehension_responses":[{"question_id":"cq-1","selected_option_index":0}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are parsed before comparing, so the order of keys does not matter here. The
        // two checks after the loop compare exact text, order included.
        EXPECT_EQ(codec::parseJSON(codec::encode(c.payload)), codec::parseJSON(c.written));
    }
    EXPECT_EQ(codec::encode(UpdateLessonFavoritePayload{false}), R"({"is_favorited":false})");
    EXPECT_EQ(codec::encode(RegisterCaptionShadowsPayload{{}, "l1"}), R"({"caption_segment_ids":[],"lesson_id":"l1"})");
}

TEST(LessonRequests, CountsMustBeWholeNumbers) {
    const std::vector<testing_support::DecodeFailure> cases = {
        {"no count", "{}", "keyNotFound", "shadowsCreated"},
        {"count as text", R"({"shadows_created":"2"})", "typeMismatch", "shadowsCreated"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<RegisterCaptionShadowsResponse>(failure);
    // A fraction is still a number, so 1.5 gives dataCorrupted, whereas the text "2" above is a
    // typeMismatch.
    testing_support::expectDecodeFailure<RegisterDrillLineViewsResponse>(
        {"count as a fraction", R"({"views_created":1.5})", "dataCorrupted", "viewsCreated"});
}

}  // namespace

}  // namespace lesson_requests_tests
