/*
 * Checks the JSON of chat and support request bodies, and the failures when the messages for a
 * lesson are decoded. The body table encodes each value while it is being built, then one loop
 * compares the results with the expected JSON. The rows contrast absent fields, which must be
 * omitted, with empty ones, which must be written.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Community/ChatRequests.hpp"
#include "support/RecordTests.hpp"

namespace chat_requests_tests {

TEST(ChatRequests, Answers) {
    const JSONValue byLesson = fixtureValue("contracts/MessagesByLessonResponse.json");
    // A null list is valueNotFound and not an empty list; a missing field inside a message also
    // reports that message's index.
    for (const auto& failure : std::vector<DecodeFailure>{
             {"messages null", edited(byLesson, {"messages"}, nullptr), "valueNotFound", "messages"},
             {"a message without a creation time", edited(byLesson, {"messages", "0", "created_at"}, std::nullopt),
              "keyNotFound", "messages \u2192 Index 0 \u2192 createdAt"},
         })
        expectDecodeFailure<MessagesByLessonResponse>(failure);
}

// Bodies leave absent fields out and write present empty ones.
TEST(ChatRequests, Bodies) {
    using namespace API::Community;
    struct Case {
        const char* name;
        std::string encoded;
        std::string expected;
    };
    // Optional fields not named in an initializer stay absent, which is why SendChatMessageBody{}
    // gives "{}". In the full row, the empty text and media list are still written, and "Off
    // Topic" goes out unchanged although it is no category's raw value.
    const Case cases[] = {
        {"message: nothing", codec::encode(SendChatMessageBody{}), "{}"},
        {"message: text only", codec::encode(SendChatMessageBody{.text = "hi"}), R"({"text":"hi"})"},
        {"message: everything",
         codec::encode(SendChatMessageBody{.text = "",
                                           .mediaUrls = std::vector<std::string>{},
                                           .threadParentId = "m0",
                                           .captionSegmentId = "s",
                                           .lessonId = "l",
                                           .mentions = std::vector<MentionSpan>{{"u", 0, 2}},
                                           .type = "Off Topic",
                                           .tutorId = "t"}),
         R"({"text":"","media_urls":[],"thread_parent_id":"m0","caption_segment_id":"s","lesson_id":"l",
             "mentions":[{"user_id":"u","start":0,"length":2}],"type":"Off Topic","tutor_id":"t"})"},
        {"flag: empty reason", codec::encode(FlagMessageBody{"m", ""}), R"({"message_id":"m","reason":""})"},
        {"upload: no tutor", codec::encode(ChatUploadUrlBody{"image/jpeg", std::nullopt}),
         R"({"content_type":"image/jpeg"})"},
        {"reaction: no target", codec::encode(ToggleReactionBody{.emoji = "👍"}), R"({"emoji":"👍"})"},
        {"translate", codec::encode(TranslateChatMessageBody{"안녕"}), R"({"text":"안녕"})"},
        {"support: nothing", codec::encode(API::SupportChat::SendSupportMessageBody{}), "{}"},
        {"support: empty media",
         codec::encode(API::SupportChat::SendSupportMessageBody{.mediaUrls = std::vector<std::string>{}}),
         R"({"media_urls":[]})"},
        {"support: empty content type", codec::encode(API::SupportChat::SupportUploadUrlBody{""}),
         R"({"content_type":""})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing parsed values ignores key order and the line break inside the longer expected
        // text. The encoded text is printed on a mismatch.
        EXPECT_EQ(codec::parseJSON(c.encoded), codec::parseJSON(c.expected)) << c.encoded;
    }
}

}  // namespace chat_requests_tests
