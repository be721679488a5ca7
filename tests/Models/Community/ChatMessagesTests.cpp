/*
 * Exercises a chat message from JSON text through decoding and equality to the values derived from
 * it, such as the sender, the message category and the source for a media item. Contract, failure
 * and equality tests start from a full fixture, while most derived-value tests start from a
 * message with just the required keys and set the fields they need. Failure rows pair an edited
 * document with the expected error kind and coding path. The localization provider is shared
 * state, so the test that installs one clears it again before its remaining checks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "Codec/Codec.hpp"
#include "Foundation/Localization.hpp"
#include "Models/Community/ChatMessages.hpp"
#include "support/RecordTests.hpp"

namespace chat_messages_tests {
namespace {

// Holds the five required keys and nothing else. It also serves as the innermost reply in
// nestedReplies, where its id "m" marks the end of the chain.
const char* kMinimal =
    R"({"id":"m","channel_type":"group","channel_key":"tutor_jiwoo","sender_type":"user","created_at":"2026-03-30T12:00:00Z"})";

ChatMessage minimal() { return codec::decode<ChatMessage>(kMinimal); }

// A message whose replies nest depth levels below it, as the service would send it.
std::string nestedReplies(int depth) {
    // For depth 1 the text is one open message m0 whose thread_replies array holds kMinimal,
    // closed by "]}". Depth 200 opens 400 containers around the innermost object, 401 in all.
    std::string text;
    for (int i = 0; i < depth; ++i)
        text +=
            R"({"id":"m)" + std::to_string(i) +
            R"(","channel_type":"group","channel_key":"k","sender_type":"user","created_at":"t","thread_replies":[)";
    text += kMinimal;
    // Closes the array before the object, once for each level opened above, or the text would not
    // be valid JSON.
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
}

}  // namespace

TEST(ChatMessage, Contract) {
    const auto message = codec::decode<ChatMessage>(fixture("contracts/ChatMessage.json"));
    EXPECT_EQ(message, testing_support::roundTripped(message));
    ASSERT_TRUE(message.mediaMuxPlaybackIds);
    // A null playback id stays in the list as an empty entry. Dropping it would shift "mux-chat-2"
    // to index 0, and mediaSource pairs ids with media addresses by index.
    EXPECT_EQ(*message.mediaMuxPlaybackIds, (std::vector<std::optional<std::string>>{std::nullopt, "mux-chat-2"}));
    ASSERT_TRUE(message.threadReplies && message.threadReplies->size() == 1);
    EXPECT_EQ((*message.threadReplies)[0].id, "msg-2");
    ASSERT_TRUE(message.captionSegmentAttachment && message.captionSegmentAttachment->tutorAnnotation);
    EXPECT_EQ(message.captionSegmentAttachment->tutorAnnotation->tutorName, "Jiwoo");
}

TEST(ChatMessage, OnlyTheFiveRequiredKeys) {
    const auto message = minimal();
    // One combined condition covers the optional fields: a single one that decoded as present
    // makes the whole expression true and fails the check.
    EXPECT_FALSE(message.sendingUserId || message.recipientUserId || message.text || message.mediaUrls ||
                 message.mediaMuxPlaybackIds || message.threadParentId || message.senderName ||
                 message.senderUsername || message.senderProfilePictureUrl || message.reactions ||
                 message.threadReplyCount || message.threadReplies || message.senderDisplayName ||
                 message.captionSegmentId || message.lessonId || message.captionSegmentAttachment || message.mentions ||
                 message.senderTutorSlug || message.type);
    // Absent fields are omitted on encoding, so no nulls are added and the five input keys come
    // back.
    EXPECT_EQ(keysOf(codec::encodeToValue(message)),
              (std::vector<std::string>{"channel_key", "channel_type", "created_at", "id", "sender_type"}));
    // Present but empty is not absent.
    const auto empty =
        codec::decode<ChatMessage>(edited(codec::parseJSON(kMinimal), {"reactions"}, JSONValue::array()));
    // An empty array must decode to an engaged optional. Folding it into "absent" would also make
    // the inequality below fail.
    ASSERT_TRUE(empty.reactions);
    EXPECT_TRUE(empty.reactions->empty());
    EXPECT_NE(empty, message);
}

TEST(ChatMessage, Failures) {
    const JSONValue full = fixtureValue("contracts/ChatMessage.json");
    // Each row changes one spot of an otherwise valid document, so the reported error can come
    // from that spot alone. Numeric steps such as "0" in the edit path select array elements and
    // show up as "Index 0" in the reported path. A fraction in a whole-number field is
    // dataCorrupted, whereas a value of another JSON type is typeMismatch.
    for (const auto& failure : std::vector<DecodeFailure>{
             {"reply count as text", edited(full, {"thread_reply_count"}, "1"), "typeMismatch", "threadReplyCount"},
             {"text as a number", edited(full, {"text"}, 7), "typeMismatch", "text"},
             {"playback id as a number", edited(full, {"media_mux_playback_ids", "1"}, 7), "typeMismatch",
              "mediaMuxPlaybackIds \u2192 Index 1"},
             {"reaction without reacted-by-me", edited(full, {"reactions", "0", "reacted_by_me"}, std::nullopt),
              "keyNotFound", "reactions \u2192 Index 0 \u2192 reactedByMe"},
             {"reply without an id", edited(full, {"thread_replies", "0", "id"}, std::nullopt), "keyNotFound",
              "threadReplies \u2192 Index 0 \u2192 id"},
             {"attachment without a video", edited(full, {"caption_segment_attachment", "video_url"}, std::nullopt),
              "keyNotFound", "captionSegmentAttachment \u2192 videoUrl"},
             {"mention without a length", edited(full, {"mentions", "0", "length"}, std::nullopt), "keyNotFound",
              "mentions \u2192 Index 0 \u2192 length"},
             {"span start with a fraction", edited(full, {"mentions", "0", "start"}, 1.5), "dataCorrupted",
              "mentions \u2192 Index 0 \u2192 start"},
         })
        expectDecodeFailure<ChatMessage>(failure);
    // An unknown category is kept as text.
    const auto message = codec::decode<ChatMessage>(edited(full, {"type"}, "poll"));
    // The raw text survives in type while messageType() gives nothing, so a category the enum
    // lacks does not make the message undecodable.
    EXPECT_EQ(message.type, "poll");
    EXPECT_FALSE(message.messageType());
}

TEST(ChatMessage, RepliesNestUpToTheCodecsDepthLimit) {
    // Each reply level is an object and an array: 200 levels fit the parser's limit.
    const auto deep = codec::decode<ChatMessage>(nestedReplies(200));
    // Walks the chain by pointer to avoid copying a deep tree at each level. The pointers stay
    // valid because deep owns the replies and is not changed during the walk.
    const ChatMessage* level = &deep;
    int depth = 0;
    while (level->threadReplies && !level->threadReplies->empty()) {
        level = &level->threadReplies->front();
        ++depth;
    }
    // kMinimal has no replies, so the walk stops there after 200 steps; the id check confirms that
    // the innermost message was reached.
    EXPECT_EQ(depth, 200);
    EXPECT_EQ(level->id, "m");
    EXPECT_EQ(deep, testing_support::roundTripped(deep));
    // Deeper than the limit is refused as corrupted data, never a stack overflow.
    try {
        (void)codec::decode<ChatMessage>(nestedReplies(100'000));
        // Reached just when decoding returned normally, which would mean that the limit was not
        // applied.
        ADD_FAILURE() << "a reply chain beyond the depth limit decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
    }
}

TEST(ChatMessage, EqualityCoversEveryField) {
    const auto message = codec::decode<ChatMessage>(fixture("contracts/ChatMessage.json"));
    EXPECT_EQ(message, message);
    // Each change alters one value, some of them inside replies, reactions or the attachment, to
    // show that comparison descends into nested records. The changes dereference optionals and
    // index lists without checks, so the fixture must keep these fields filled, and with values
    // other than the new ones.
    struct Case {
        const char* name;
        std::function<void(ChatMessage&)> change;
    };
    const Case cases[] = {
        {"reacted by me", [](ChatMessage& m) { (*m.reactions)[0].reactedByMe = false; }},
        {"a reply's text", [](ChatMessage& m) { (*m.threadReplies)[0].text = "x"; }},
        {"the tutor's picture",
         [](ChatMessage& m) { m.captionSegmentAttachment->tutorAnnotation->tutorAvatarUrl.reset(); }},
        {"a mention's start", [](ChatMessage& m) { (*m.mentions)[0].start = 4; }},
        {"the type", [](ChatMessage& m) { m.type.reset(); }},
        {"an empty text", [](ChatMessage& m) { m.text = ""; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case works on a fresh copy, so an earlier change cannot hide a comparison that
        // misses the current one.
        ChatMessage changed = message;
        c.change(changed);
        EXPECT_NE(changed, message);
        EXPECT_EQ(changed.id, message.id);  // same identity, different value
    }
    // Text compares by canonical equivalence: precomposed and decomposed forms are equal.
    ChatMessage composed = minimal(), decomposed = minimal();
    // Encoded as UTF-8, the first string takes 5 bytes and the second 6, so a plain byte
    // comparison would call them different.
    composed.text = "caf\u00e9";
    decomposed.text = "cafe\u0301";
    EXPECT_EQ(composed, decomposed);
}

TEST(ChatMessage, DerivedValues) {
    struct Case {
        const char* name;
        std::string channelKey;
        std::optional<std::string> slug;
    };
    // The slug is what follows the exact, case-sensitive prefix "tutor_". The bare prefix
    // therefore yields an empty slug, which differs from nullopt, the answer for a key without the
    // prefix.
    for (const Case& c :
         {Case{"a tutor's channel", "tutor_jiwoo", "jiwoo"}, Case{"the bare prefix", "tutor_", ""},
          Case{"another letter case", "Tutor_jiwoo", std::nullopt}, Case{"no prefix", "announcements", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        ChatMessage message = minimal();
        message.channelKey = c.channelKey;
        EXPECT_EQ(message.tutorSlug(), c.slug);
    }

    struct DateCase {
        std::string createdAt;
        std::optional<Date> date;
    };
    // Noon here is in UTC: 14:00 at an offset of +02:00 is the same instant and must give an equal
    // date.
    const Date noon = DateFormat::makeDate(2026, 3, 30, 12, 0, 0);
    // Fractional seconds give no date at all instead of being rounded off. createdAt itself
    // remains text, so unparsable values surface in createdDate() and not while decoding.
    for (const DateCase& c : {DateCase{"2026-03-30T12:00:00Z", noon}, DateCase{"2026-03-30T14:00:00+02:00", noon},
                              DateCase{"2026-03-30T12:00:00.250Z", std::nullopt}, DateCase{"", std::nullopt}}) {
        SCOPED_TRACE(c.createdAt);
        ChatMessage message = minimal();
        message.createdAt = c.createdAt;
        EXPECT_EQ(message.createdDate(), c.date);
    }

    struct NameCase {
        std::optional<std::string> displayName, name;
        std::string shown;
    };
    // The display name wins over the name, and "Unknown" is used when both are absent. The choice
    // depends on presence, not content: an empty display name is shown as it is and does not fall
    // through to "Jonas Weber".
    for (const NameCase& c :
         {NameCase{"Jonas", "Jonas Weber", "Jonas"}, NameCase{"", "Jonas Weber", ""},
          NameCase{std::nullopt, "Jonas Weber", "Jonas Weber"}, NameCase{std::nullopt, std::nullopt, "Unknown"}}) {
        ChatMessage message = minimal();
        message.senderDisplayName = c.displayName;
        message.senderName = c.name;
        EXPECT_EQ(message.displayName(), c.shown);
    }
    // Shows that the fallback goes through localization: "Unknown" is the lookup key, and the
    // provider's answer replaces it.
    Localization::setProvider([](std::string_view key, std::string_view) -> std::optional<std::string> {
        if (key == "Unknown") return "Inconnu";
        return std::nullopt;
    });
    EXPECT_EQ(minimal().displayName(), "Inconnu");
    // Clears the provider so that "Inconnu" cannot leak into later tests. The check above is an
    // EXPECT, so a mismatch there still reaches this line.
    Localization::setProvider({});

    ChatMessage message = minimal();
    EXPECT_TRUE(message.isFromUser());
    // The sender type is matched by letter case, so "User" does not count as "user".
    message.senderType = "User";
    EXPECT_FALSE(message.isFromUser());
    // Absent, empty and malformed addresses all come out as no URL, so callers need a single check
    // for them.
    for (const auto& [text, present] : std::vector<std::pair<std::optional<std::string>, bool>>{
             {std::nullopt, false}, {"", false}, {"https://images.tavlio.app/a.jpg", true}, {"http://[bad", false}}) {
        message.senderProfilePictureUrl = text;
        EXPECT_EQ(message.profilePictureUrl().has_value(), present) << text.value_or("(none)");
    }
}

TEST(ChatMessage, MediaSources) {
    ChatMessage message = minimal();
    // With neither media list set, even index 0 has no source.
    EXPECT_FALSE(message.mediaSource(0));
    message.mediaUrls = std::vector<std::string>{"https://m.tavlio.app/0.mp4", "https://m.tavlio.app/1.mp4",
                                                 "https://m.tavlio.app/2.mp4", "http://[bad"};
    // Deliberately shorter than the four addresses: index 1 has a null id, and indices 2 and 3
    // have no entry at all.
    message.mediaMuxPlaybackIds = std::vector<std::optional<std::string>>{"mux-0", std::nullopt};
    const auto url = [](const char* text) { return PlaybackSource::url(*URL::parse(text)); };
    struct Case {
        std::int64_t index;
        std::optional<PlaybackSource> source;
    };
    // A playback id is preferred and the address is the fallback. Index 0 uses "mux-0", index 1
    // falls back over the null id, and index 2 over the end of the id list. Index 3 has an address
    // that does not parse, and 4 is past the end, so both give nothing. Negative and extreme
    // indices must be refused before they are used to read a list.
    for (const Case& c : {Case{0, PlaybackSource::mux("mux-0")}, Case{1, url("https://m.tavlio.app/1.mp4")},
                          Case{2, url("https://m.tavlio.app/2.mp4")}, Case{3, std::nullopt}, Case{4, std::nullopt},
                          Case{-1, std::nullopt}, Case{std::numeric_limits<std::int64_t>::min(), std::nullopt},
                          Case{std::numeric_limits<std::int64_t>::max(), std::nullopt}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(message.mediaSource(c.index), c.source);
    }
    (*message.mediaMuxPlaybackIds)[0] = "";
    // An empty id counts as missing, so the address for the same index is used.
    EXPECT_EQ(message.mediaSource(0), url("https://m.tavlio.app/0.mp4"));
}

TEST(ChatMessage, SenderUser) {
    ChatMessage message = minimal();
    // A sender cannot be built without a user id, even though the message says that it comes from
    // a user.
    EXPECT_FALSE(message.senderUser());
    message.sendingUserId = "learner-1";
    message.senderName = "Jonas Weber";
    message.senderDisplayName = "Jonas";
    message.senderUsername = "";
    message.senderProfilePictureUrl = "https://images.tavlio.app/a.jpg";
    const auto user = message.senderUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, "learner-1");
    // Both names are set, and the display name is chosen, as in displayName().
    EXPECT_EQ(user->name, "Jonas");
    // The empty username is passed on as an empty string, not turned into an absent one.
    EXPECT_EQ(user->username, "");
    EXPECT_EQ(user->profilePictureUrl, URL::parse("https://images.tavlio.app/a.jpg"));
    EXPECT_FALSE(user->secondsImmersedToday || user->lastActiveAt || user->todaysContent || user->rowId);
}

TEST(ChatMessageType, RawValuesNamesAndEmoji) {
    struct Case {
        ChatMessageType type;
        const char* raw;
        const char* name;
        const char* emoji;
    };
    // The rows stand in declaration order because they are collected and compared with allCases
    // below. A new category needs its row at the matching position.
    const Case cases[] = {
        {ChatMessageType::news, "news", "Announcement", "\U0001F4E3"},
        {ChatMessageType::question, "question", "Question", "\u2753"},
        {ChatMessageType::discussion, "discussion", "Discussion", "\U0001F4AC"},
        {ChatMessageType::offTopic, "off-topic", "Off-topic", "\U0001F606"},
        {ChatMessageType::wins, "wins", "Wins", "\U0001F389"},
        {ChatMessageType::content, "content", "Content", "\U0001F3A7"},
    };
    std::vector<ChatMessageType> order;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        order.push_back(c.type);
        EXPECT_EQ(codec::rawValue(c.type), c.raw);
        EXPECT_EQ(ChatMessageTypes::fromRawValue(c.raw), c.type);
        EXPECT_EQ(ChatMessageTypes::displayName(c.type), c.name);
        EXPECT_EQ(ChatMessageTypes::emoji(c.type), c.emoji);
        // Comparing with the case itself checks both directions: true for the one matching
        // category and false for the other five.
        EXPECT_EQ(ChatMessageTypes::isNews(c.type), c.type == ChatMessageType::news);
        EXPECT_EQ(ChatMessageTypes::isContent(c.type), c.type == ChatMessageType::content);
        ChatMessage message = minimal();
        message.type = c.raw;
        EXPECT_EQ(message.messageType(), c.type);
    }
    EXPECT_EQ(codec::allCases<ChatMessageType>(), order);
    // Raw values match exactly: "off_topic" has an underscore for the hyphen, "News" differs in
    // case, and "announcement" is a lower-case display name, not a raw value.
    for (const char* text : {"off_topic", "News", "", "announcement"})
        EXPECT_FALSE(ChatMessageTypes::fromRawValue(text)) << text;
}

TEST(ChatMessage, PreviewSamples) {
    const auto& samples = ChatMessage::previewSamples();
    // Stops the test on a wrong count, because the checks below index up to samples[5].
    ASSERT_EQ(samples.size(), 6u);
    // Equal addresses show that both calls hand out one shared list instead of building a new one.
    EXPECT_EQ(&samples, &ChatMessage::previewSamples());
    EXPECT_EQ(samples[1].channelType, "announcement");
    EXPECT_EQ(samples[1].channelKey, "announcements");
    EXPECT_EQ(samples[1].messageType(), ChatMessageType::news);
    EXPECT_EQ(samples[2].captionSegmentAttachment, CaptionSegmentAttachment::preview());
    EXPECT_EQ(samples[3].captionSegmentAttachment, CaptionSegmentAttachment::previewWithTutorNote());
    const auto& threaded = samples[5];
    // The threaded sample reuses the id of samples[2], so ids are not unique within this list and
    // cannot serve as keys for it.
    EXPECT_EQ(threaded.id, samples[2].id);
    EXPECT_EQ(threaded.threadReplyCount, 3);
    ASSERT_TRUE(threaded.threadReplies);
    EXPECT_EQ(threaded.threadReplies->size(), 3u);
    for (const auto& sample : samples) EXPECT_EQ(sample, testing_support::roundTripped(sample));
}
}  // namespace chat_messages_tests
