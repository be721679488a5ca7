/*
 * Checks the JSON for current live sessions, for room access tokens and for two request bodies.
 * Responses are decoded from edited fixtures, with the expected error kind and path given for bad
 * input. Request bodies go the other way: they are encoded and compared with literal JSON.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Community/SessionRequests.hpp"
#include "support/RecordTests.hpp"

namespace session_requests_tests {

TEST(SessionRequests, CurrentSessions) {
    // Both sessions are optional, so an empty object decodes, and encoding it writes no null
    // members.
    const auto none = codec::decode<CurrentLiveSessionsResponse>("{}");
    EXPECT_FALSE(none.liveSession || none.recentLiveSession);
    EXPECT_EQ(codec::encode(none), "{}");
    const JSONValue full = fixtureValue("contracts/CurrentLiveSessionsResponse.json");
    const auto recentOnly = codec::decode<CurrentLiveSessionsResponse>(edited(full, {"live_session"}, std::nullopt));
    EXPECT_FALSE(recentOnly.liveSession);
    ASSERT_TRUE(recentOnly.recentLiveSession);
    EXPECT_EQ(recentOnly.recentLiveSession->id, "live-0");
    // An explicit null means the same as the missing key tested above.
    EXPECT_FALSE(codec::decode<CurrentLiveSessionsResponse>(edited(full, {"live_session"}, nullptr)).liveSession);
    // Optional covers a session that is absent, not one that is incomplete: a missing title inside
    // it fails the whole decode.
    expectDecodeFailure<CurrentLiveSessionsResponse>({"a current session without a title",
                                                      edited(full, {"live_session", "title"}, std::nullopt),
                                                      "keyNotFound", "liveSession \u2192 title"});
}

TEST(SessionRequests, RoomAccessAndBodies) {
    const JSONValue full = fixtureValue("contracts/API.Conversations.LiveKitTokenResponse.json");
    expectDecodeFailure<API::Conversations::LiveKitTokenResponse>(
        {"no room", edited(full, {"room"}, std::nullopt), "keyNotFound", "room"});
    expectDecodeFailure<API::Conversations::LiveKitTokenResponse>(
        {"token as a number", edited(full, {"token"}, 5), "typeMismatch", "token"});
    // Unknown keys are ignored, so an added field does not break decoding.
    EXPECT_EQ(codec::decode<API::Conversations::LiveKitTokenResponse>(edited(full, {"extra"}, "x")).room,
              "conversation-5");
    struct Case {
        // The payloads have different types, so each row stores text that is already encoded.
        std::string encoded;
        const char* expected;
    };
    const Case cases[] = {
        {codec::encode(API::Conversations::CreatePayload{"tutor-1", std::nullopt}), R"({"tutor_id":"tutor-1"})"},
        {codec::encode(API::Conversations::CreatePayload{"tutor-1", ""}), R"({"tutor_id":"tutor-1","lesson_id":""})"},
        {codec::encode(MarkReviewPromptedPayload{""}), R"({"classroom_id":""})"},
    };
    // An absent lesson id leaves its key out, but an empty id is sent as "".
    for (const auto& c : cases) EXPECT_EQ(codec::parseJSON(c.encoded), codec::parseJSON(c.expected)) << c.expected;
}

}  // namespace session_requests_tests
