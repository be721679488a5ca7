/*
 * Covers direct message threads from both sides: summaries that are decoded, and request bodies
 * that are encoded. Edited fixtures show that the last message is optional while the mute flag is
 * required, also for a thread inside a list. A decoded summary is then changed in place to test
 * its date and its equality.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Community/DirectMessages.hpp"
#include "support/RecordTests.hpp"

namespace direct_messages_tests {

TEST(DirectMessages, ThreadSummaries) {
    const JSONValue full = fixtureValue("community/dm_thread_summary_full.json");
    // Null and missing are equivalent for the last message, so a thread without messages still
    // decodes.
    EXPECT_FALSE(codec::decode<DmThreadSummary>(edited(full, {"last_message"}, nullptr)).lastMessage);
    EXPECT_FALSE(codec::decode<DmThreadSummary>(edited(full, {"last_message"}, std::nullopt)).lastMessage);
    expectDecodeFailure<DmThreadSummary>(
        {"no mute flag", edited(full, {"is_muted"}, std::nullopt), "keyNotFound", "isMuted"});
    const JSONValue threads = fixtureValue("contracts/DmThreadsResponse.json");
    expectDecodeFailure<DmThreadsResponse>({"a thread without its mute flag",
                                            edited(threads, {"threads", "0", "is_muted"}, std::nullopt), "keyNotFound",
                                            "threads \u2192 Index 0 \u2192 isMuted"});
    EXPECT_TRUE(codec::decode<DmThreadsResponse>(R"({"threads":[]})").threads.empty());

    auto summary = codec::decode<DmThreadSummary>(full.serialized());
    const Date at = DateFormat::makeDate(2024, 5, 1, 10, 0, 0);
    // 12:00 at +02:00 is 10:00 UTC, the same instant as the first row. Fractional seconds and
    // empty text yield no date.
    for (const auto& [text, date] :
         std::vector<std::pair<std::string, std::optional<Date>>>{{"2024-05-01T10:00:00Z", at},
                                                                  {"2024-05-01T12:00:00+02:00", at},
                                                                  {"2024-05-01T10:00:00.250Z", std::nullopt},
                                                                  {"", std::nullopt}}) {
        summary.lastMessageAt = text;
        EXPECT_EQ(summary.lastMessageDate(), date) << text;
    }

    const auto base = codec::decode<DmThreadSummary>(full.serialized());
    auto muted = base;
    // Needs an unmuted fixture, or this assignment would change nothing and the inequality below
    // would fail.
    muted.isMuted = true;
    EXPECT_NE(base, muted);
    // Identity ignores the mute flag while equality includes it, so a muted thread is the same
    // thread with changed content.
    EXPECT_EQ(base.id(), muted.id());
    EXPECT_EQ(base, testing_support::roundTripped(base));
}

TEST(DirectMessages, Bodies) {
    using namespace API::DM;
    struct Case {
        const char* name;
        std::string encoded;
        const char* expected;
    };
    // The false in the unmute row must be written out, since omitting it would lose the request's
    // meaning. The last two rows differ just in an absent and an empty media list.
    const Case cases[] = {
        {"thread", codec::encode(CreateOrFindBody{"learner-2"}), R"({"other_user_id":"learner-2"})"},
        {"unmute", codec::encode(MuteChannelBody{"dm-1", false}), R"({"channel_key":"dm-1","muted":false})"},
        {"key only", codec::encode(SendDmMessageBody{"dm-1", std::nullopt, std::nullopt}), R"({"channel_key":"dm-1"})"},
        {"empty media", codec::encode(SendDmMessageBody{"dm-1", std::nullopt, std::vector<std::string>{}}),
         R"({"channel_key":"dm-1","media_urls":[]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed values are compared, so the order in which the encoder writes keys does not
        // matter.
        EXPECT_EQ(codec::parseJSON(c.encoded), codec::parseJSON(c.expected));
    }
}

}  // namespace direct_messages_tests
