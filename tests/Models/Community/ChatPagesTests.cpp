/*
 * Covers the paged and grouped forms in which chat messages arrive, plus the pair of media upload
 * addresses. Minimal inline documents show which fields may be empty or absent, and edited
 * fixtures show which ones are required. Failures inside a list must report the whole path from
 * the outer record down to the missing field.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Community/ChatPages.hpp"
#include "support/RecordTests.hpp"

namespace chat_pages_tests {

TEST(ChatPages, EmptyListsAndAbsentCursors) {
    const auto page = codec::decode<PaginatedChatMessages>(R"({"messages":[],"has_more":false})");
    EXPECT_TRUE(page.messages.empty());
    EXPECT_FALSE(page.hasMore);
    EXPECT_FALSE(page.nextCursor);
    // A null cursor reads the same as an absent one. It is accepted even with has_more true, so
    // the flag does not guarantee a cursor.
    EXPECT_FALSE(
        codec::decode<PaginatedChatMessages>(R"({"messages":[],"has_more":true,"next_cursor":null})").nextCursor);
    EXPECT_TRUE(codec::decode<ChatsResponse>(R"({"chats":[]})").chats.empty());
    EXPECT_FALSE(codec::decode<ChatSummary>(R"({"channel":"c","messages":[],"has_more":false})").tutorId);
}

TEST(ChatPages, Failures) {
    const JSONValue page = fixtureValue("contracts/PaginatedChatMessages.json");
    const JSONValue summary = fixtureValue("community/chat_summary_full.json");
    const JSONValue urls = fixtureValue("contracts/ChatMediaUploadUrls.json");
    // The text "false" is not converted to a flag, nor the number 2 to a cursor. Index 1 in a path
    // means the second message, as counting starts at zero.
    for (const auto& failure : std::vector<DecodeFailure>{
             {"no more-flag", edited(page, {"has_more"}, std::nullopt), "keyNotFound", "hasMore"},
             {"more-flag as text", edited(page, {"has_more"}, "false"), "typeMismatch", "hasMore"},
             {"cursor as a number", edited(page, {"next_cursor"}, 2), "typeMismatch", "nextCursor"},
             {"a message without its channel key", edited(page, {"messages", "1", "channel_key"}, std::nullopt),
              "keyNotFound", "messages \u2192 Index 1 \u2192 channelKey"},
         })
        expectDecodeFailure<PaginatedChatMessages>(failure);
    expectDecodeFailure<ChatSummary>(
        {"no channel", edited(summary, {"channel"}, std::nullopt), "keyNotFound", "channel"});
    expectDecodeFailure<ChatsResponse>({"no chats", "{}", "keyNotFound", "chats"});
    // The channel is present, so the error must name messages, the missing field, under the first
    // summary.
    expectDecodeFailure<ChatsResponse>({"a summary without messages", R"({"chats":[{"channel":"c","has_more":false}]})",
                                        "keyNotFound", "chats \u2192 Index 0 \u2192 messages"});
    // Addresses stay text: anything goes, but both must be there.
    EXPECT_EQ(codec::decode<ChatMediaUploadUrls>(edited(urls, {"upload_url"}, "not a url")).uploadUrl, "not a url");
    expectDecodeFailure<ChatMediaUploadUrls>(
        {"only one address", edited(urls, {"download_url"}, std::nullopt), "keyNotFound", "downloadUrl"});
}

}  // namespace chat_pages_tests
