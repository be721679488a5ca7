/*
 * Decodes conversations with their messages, caption sentences and the vocabulary and grammar uses
 * under them. The main fixture is a whole payload; malformed cases change one member, often
 * several levels down, and must report the full path to it. Further tests cover the messages, the
 * conversation and the caption sentence on their own, above all how absent, null and empty members
 * differ. Values are kept as sent: times aren't parsed or reordered, and equality depends on the
 * order of lists.
 */
#include <gtest/gtest.h>

#include "Models/Lessons/Conversations.hpp"
#include "support/RecordTests.hpp"

namespace conversations_tests {

using Sender = ConversationMessage::SenderType;

namespace {

TEST(ConversationPayload, DecodesAWholeConversationInOrder) {
    const auto payload = codec::decode<ConversationPayload>(fixture("contracts/ConversationPayload.json"));
    EXPECT_EQ(payload.conversation.createdAt, "2025-03-07T09:12:44.512Z");  // text, not a date
    // Stops the test if the count is wrong, since the lines below index into the list.
    ASSERT_EQ(payload.conversationMessages.size(), 3u);
    EXPECT_EQ(payload.conversationMessages[0].senderType, Sender::aiTutor);
    EXPECT_EQ(payload.conversationMessages[1].senderType, Sender::user);
    EXPECT_EQ(payload.conversationMessages[2].senderType, Sender::tutorTranscript);
    EXPECT_EQ(payload.conversationMessages[2].startTime, 42.5);
    ASSERT_EQ(payload.captionSegments.size(), 1u);
    EXPECT_EQ(payload.captionSegments[0].startTime, 42.0);  // an integer number is a time too
    // Within one caption sentence the vocabulary uses are absent while the grammar uses are
    // present and empty. The round trip at the end must keep that difference.
    EXPECT_FALSE(payload.captionSegments[0].vocabUses);
    ASSERT_TRUE(payload.captionSegments[0].grammarUses);
    EXPECT_TRUE(payload.captionSegments[0].grammarUses->empty());
    EXPECT_EQ(testing_support::roundTripped(payload), payload);
}

TEST(ConversationPayload, EmptyListsAreValidAbsentOnesAreNot) {
    const JSONValue base = fixtureValue("contracts/ConversationPayload.json");
    // An edit takes a parsed value and returns text, so the result of the first edit is parsed
    // before the second can be applied.
    const JSONValue empty =
        codec::parseJSON(edited(codec::parseJSON(edited(base, {"conversation_messages"}, JSONValue::array())),
                                {"caption_segments"}, JSONValue::array()));
    const auto payload = codec::decode<ConversationPayload>(empty.serialized());
    EXPECT_TRUE(payload.conversationMessages.empty());
    // The keys are expected in alphabetical order here, not in the order in which they are
    // written.
    EXPECT_EQ(keysOf(codec::encodeToValue(payload)),
              (std::vector<std::string>{"caption_segments", "conversation", "conversation_messages"}));
    EXPECT_NE(codec::encode(payload).find(R"("caption_segments":[])"), std::string::npos);

    // Each case breaks one member at a different depth, and the path must show each list index on
    // the way: a use in the first message is reported through "Index 0" twice, once for the
    // message and once for the use. Sender names are matched exactly, so "User" with a capital is
    // dataCorrupted and not a type error.
    const std::vector<DecodeFailure> cases = {
        {"no caption segments", edited(base, {"caption_segments"}, std::nullopt), "keyNotFound", "captionSegments"},
        {"null caption segments", edited(base, {"caption_segments"}, nullptr), "valueNotFound", "captionSegments"},
        {"snake-case transcript sender",
         edited(base, {"conversation_messages", "2", "sender_type"}, "tutor_transcript"), "dataCorrupted",
         "conversationMessages \u2192 Index 2 \u2192 senderType"},
        {"capitalised sender", edited(base, {"conversation_messages", "1", "sender_type"}, "User"), "dataCorrupted",
         "conversationMessages \u2192 Index 1 \u2192 senderType"},
        {"duration as text", edited(base, {"conversation_messages", "1", "audio_duration_ms"}, "2210"), "typeMismatch",
         "conversationMessages \u2192 Index 1 \u2192 audioDurationMs"},
        {"vocabulary use without part of speech",
         edited(base, {"conversation_messages", "0", "vocab_uses", "0", "pos"}, std::nullopt), "keyNotFound",
         "conversationMessages \u2192 Index 0 \u2192 vocabUses \u2192 Index 0 \u2192 pos"},
        {"grammar use without positions",
         edited(base, {"conversation_messages", "0", "grammar_uses", "0", "component_positions"}, std::nullopt),
         "keyNotFound",
         "conversationMessages \u2192 Index 0 \u2192 grammarUses \u2192 Index 0 \u2192 componentPositions"},
        {"translation without locale",
         edited(base, {"caption_segments", "0", "translations", "0", "locale"}, std::nullopt), "keyNotFound",
         "captionSegments \u2192 Index 0 \u2192 translations \u2192 Index 0 \u2192 locale"},
        {"segment time as text", edited(base, {"caption_segments", "0", "end_time"}, "44"), "typeMismatch",
         "captionSegments \u2192 Index 0 \u2192 endTime"},
        {"conversation without creation time", edited(base, {"conversation", "created_at"}, std::nullopt),
         "keyNotFound", "conversation \u2192 createdAt"},
    };
    for (const auto& failure : cases) expectDecodeFailure<ConversationPayload>(failure);

    // A use under a caption sentence still names its message.
    const JSONValue segment = fixtureValue("lessons/conversation_caption_segment.json");
    const JSONValue use = fixtureValue("lessons/conversation_vocab_use.json");
    // Puts the use into a list of one element and sets it on the caption sentence.
    const std::string withUse = edited(segment, {"vocab_uses"}, JSONValue(JSONValue::Array{use}));
    // Shows first that the combined text decodes, so the failure below can come only from the key
    // that is removed.
    EXPECT_NO_THROW((void)codec::decode<ConversationCaptionSegment>(withUse));
    expectDecodeFailure<ConversationCaptionSegment>(
        {"use without its message",
         edited(codec::parseJSON(withUse), {"vocab_uses", "0", "conversation_message_id"}, std::nullopt), "keyNotFound",
         "vocabUses \u2192 Index 0 \u2192 conversationMessageId"});
}

TEST(ConversationMessage, ThreeKeysAloneRoundTripToThoseThree) {
    const auto message =
        codec::decode<ConversationMessage>(R"({"id":"m","sender_type":"ai_tutor","text":"안녕","created_at":null})");
    // One expectation for six optional members: it fails if any of them is set, including the
    // creation time that was sent as null.
    EXPECT_FALSE(message.conversationId || message.createdAt || message.startTime || message.grammarUses ||
                 message.vocabUses || message.audioDurationMs);
    EXPECT_EQ(codec::encode(message), R"({"id":"m","sender_type":"ai_tutor","text":"안녕"})");
}

// The raw values don't follow one style: "ai_tutor" has an underscore, while "tutorTranscript" is
// in camel case. The three rejected texts are the same names in the other spelling or in capitals,
// so making the style uniform would break decoding.
TEST(ConversationMessage, SenderRawValues) {
    struct Case {
        std::string text;
        std::optional<Sender> sender;
    };
    for (const Case& c : std::vector<Case>{{"user", Sender::user},
                                           {"ai_tutor", Sender::aiTutor},
                                           {"tutorTranscript", Sender::tutorTranscript},
                                           {"tutor_transcript", std::nullopt},
                                           {"aiTutor", std::nullopt},
                                           {"AI_TUTOR", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(senderTypeFromRawValue(c.text), c.sender);
        // The way back to text exists only for a known sender, and it must return the very text
        // that was read.
        if (c.sender) {
            EXPECT_EQ(rawValue(*c.sender), c.text);
        }
    }
}

TEST(ConversationMessage, EqualityIsFieldByFieldInOrder) {
    const auto message = codec::decode<ConversationMessage>(fixture("lessons/conversation_message_full.json"));
    auto withoutUses = message;
    withoutUses.vocabUses.reset();
    auto emptyUses = message;
    // Creates a list that is present but empty. It is written as [], while the reset one above
    // leaves no key.
    emptyUses.vocabUses.emplace();
    EXPECT_NE(withoutUses, emptyUses);
    EXPECT_EQ(codec::encode(withoutUses).find("vocab_uses"), std::string::npos);
    EXPECT_NE(codec::encode(emptyUses).find(R"("vocab_uses":[])"), std::string::npos);

    auto twoUses = message;
    auto second = (*twoUses.vocabUses)[0];
    // Without a new id both uses would be the same, and the swapped lists would still compare
    // equal.
    second.id = "vu-2";
    twoUses.vocabUses->push_back(second);
    auto swapped = twoUses;
    std::swap((*swapped.vocabUses)[0], (*swapped.vocabUses)[1]);
    EXPECT_NE(twoUses, swapped);

    // Canonically equivalent texts are the same text.
    auto composed = message;
    // One is the single code point U+00E9, the other a plain e followed by the combining accent
    // U+0301. Their bytes differ, so a comparison of bytes would call the messages unequal.
    composed.text = "\u00E9";
    auto decomposed = message;
    decomposed.text = "e\u0301";
    EXPECT_EQ(composed, decomposed);
}

TEST(Conversation, OptionalLessonAndTextTimes) {
    const JSONValue base = fixtureValue("contracts/Conversation.json");
    // A removed key and an explicit null both mean a conversation without a lesson, and both are
    // written without the key.
    for (const std::optional<JSONValue>& lesson : {std::optional<JSONValue>(), std::optional<JSONValue>(nullptr)}) {
        const auto conversation = codec::decode<Conversation>(edited(base, {"lesson_id"}, lesson));
        EXPECT_FALSE(conversation.lessonId);
        EXPECT_EQ(codec::encode(conversation).find("lesson_id"), std::string::npos);
    }
    // The creation time is plain text, so even an empty one decodes.
    EXPECT_EQ(codec::decode<Conversation>(edited(base, {"created_at"}, "")).createdAt, "");
}

// The segment ends at 2 but starts at 5.5, and both are kept. Decoding neither rejects nor swaps
// them, so code that subtracts the two can get a negative length.
TEST(ConversationCaptionSegment, FiveKeysAloneAndTimesAsSent) {
    const auto segment = codec::decode<ConversationCaptionSegment>(
        R"({"id":"s","content_id":"c","text":"t","start_time":5.5,"end_time":2})");
    EXPECT_EQ(segment.startTime, 5.5);
    EXPECT_EQ(segment.endTime, 2.0);
    EXPECT_EQ(keysOf(codec::encodeToValue(segment)),
              (std::vector<std::string>{"content_id", "end_time", "id", "start_time", "text"}));
}

}  // namespace

}  // namespace conversations_tests
