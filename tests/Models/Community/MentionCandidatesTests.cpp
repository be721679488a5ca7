/*
 * Checks how a mention candidate is decoded from JSON, built from a chat message, and gathered
 * from a list of messages. The two helpers serve the later tests: one builds a message with a
 * chosen sender, the other reduces candidates to their user ids so that lists compare simply.
 * Building from one message gives an optional, and the list function skips messages that yield
 * nothing. Optional results are dereferenced directly where a sender id was supplied.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Codec/Codec.hpp"
#include "Foundation/Localization.hpp"
#include "Models/Community/MentionCandidates.hpp"
#include "support/RecordTests.hpp"

namespace mention_candidates_tests {
namespace {

ChatMessage from(std::optional<std::string> sender, std::string name = "Someone", std::string senderType = "user") {
    return ChatMessage{.id = "m",
                       .channelType = "group",
                       .channelKey = "tutor_jiwoo",
                       .senderType = std::move(senderType),
                       .sendingUserId = std::move(sender),
                       .createdAt = "2026-03-30T12:00:00Z",
                       .senderName = std::move(name)};
}

std::vector<std::string> ids(const std::vector<MentionCandidate>& candidates) {
    std::vector<std::string> result;
    for (const auto& candidate : candidates) result.push_back(candidate.userId);
    return result;
}

}  // namespace

TEST(MentionCandidate, Contract) {
    const JSONValue full = fixtureValue("community/mention_candidate_full.json");
    // Each row spoils one field of a valid fixture. The expected path uses the member's name, such
    // as isTutor, although the JSON key is is_tutor.
    for (const auto& failure : std::vector<DecodeFailure>{
             {"no tutor flag", edited(full, {"is_tutor"}, std::nullopt), "keyNotFound", "isTutor"},
             {"no display name", edited(full, {"display_name"}, std::nullopt), "keyNotFound", "displayName"},
             {"a thumbnail that is no URL", edited(full, {"profile_picture_thumbnail_url"}, ""), "dataCorrupted",
              "profilePictureThumbnailUrl"},
         })
        expectDecodeFailure<MentionCandidate>(failure);
}

TEST(MentionCandidate, FromAMessage) {
    EXPECT_FALSE(MentionCandidate::from(from(std::nullopt)));
    // An empty sender id still makes a candidate; a missing id does not.
    const auto emptyId = MentionCandidate::from(from(""));
    ASSERT_TRUE(emptyId);
    EXPECT_EQ(emptyId->userId, "");

    // The role match is exact, so "Tutor" with a capital does not count as a tutor.
    for (const auto& [senderType, tutor] :
         std::vector<std::pair<std::string, bool>>{{"tutor", true}, {"user", false}, {"", false}, {"Tutor", false}})
        EXPECT_EQ(MentionCandidate::from(from("u", "N", senderType))->isTutor, tutor) << senderType;

    // This one message is changed step by step down to the end of the test, so later checks
    // inherit earlier edits.
    ChatMessage message = from("u");
    for (const auto& [picture, present] : std::vector<std::pair<std::optional<std::string>, bool>>{
             {std::nullopt, false}, {"", false}, {"https://images.tavlio.app/u.jpg", true}}) {
        message.senderProfilePictureUrl = picture;
        EXPECT_EQ(MentionCandidate::from(message)->profilePictureThumbnailUrl.has_value(), present);
    }
    // An empty username is kept as an empty string, whereas an empty picture address above becomes
    // absent.
    message.senderUsername = "";
    EXPECT_EQ(MentionCandidate::from(message)->username, "");
    message.senderUsername.reset();
    EXPECT_FALSE(MentionCandidate::from(message)->username);

    message.senderName.reset();
    // The fallback name is looked up under the key "Unknown", so a provider is installed that
    // answers that key alone.
    Localization::setProvider([](std::string_view key, std::string_view) -> std::optional<std::string> {
        if (key == "Unknown") return "알 수 없음";
        return std::nullopt;
    });
    EXPECT_EQ(MentionCandidate::from(message)->displayName, "알 수 없음");
    // The provider is set through a static call and would outlast this test, so an empty one is
    // put back.
    Localization::setProvider({});
}

TEST(MentionCandidate, RecentSenders) {
    // The list holds a repeated sender and a message without one; neither may add an entry or use
    // up the limit.
    const std::vector<ChatMessage> messages{from("A", "First A"), from("B"), from(std::nullopt), from("A", "Second A"),
                                            from("C")};
    struct Case {
        const char* name;
        std::string excluded;
        std::int64_t limit;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"all distinct senders", "X", 10, {"A", "B", "C"}},
        {"limit 2", "X", 2, {"A", "B"}},
        {"limit 1", "X", 1, {"A"}},
        {"limit 0 still takes one", "X", 0, {"A"}},
        {"negative limit still takes one", "X", -5, {"A"}},
        {"A excluded", "A", 10, {"B", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(MentionCandidate::recentSenders(messages, c.excluded, c.limit)), c.expected);
    }
    // The first message of a sender decides the candidate.
    EXPECT_EQ(MentionCandidate::recentSenders(messages, "X", 10)[0].displayName, "First A");

    // The minimum of one applies when a candidate exists; with no usable sender the result stays
    // empty even for limits 0 and -1.
    for (std::int64_t limit : {-1, 0, 3}) {
        EXPECT_TRUE(MentionCandidate::recentSenders({}, "X", limit).empty());
        EXPECT_TRUE(MentionCandidate::recentSenders({from(std::nullopt), from("X")}, "X", limit).empty());
    }
}

TEST(MentionCandidate, EqualityAndIdentity) {
    const MentionCandidate a{"u", "Mina", std::nullopt, std::nullopt, false};
    const MentionCandidate b{"u", "Mina Park", std::nullopt, std::nullopt, false};
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id(), b.id());
    // Same id but different display names count as two entries, while the repeated a collapses,
    // leaving 2.
    const std::unordered_set<MentionCandidate> set{a, b, a};
    EXPECT_EQ(set.size(), 2u);
}
}  // namespace mention_candidates_tests
