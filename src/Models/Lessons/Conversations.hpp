#pragma once

// A learner's conversation with a tutor's AI partner: the conversation, its messages with the
// grammar and vocabulary the service found in them, and the caption sentences that come with
// it. Times and addresses are the service's text, carried unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/RecordEquality.hpp"

// One grammar pattern found in a message or caption sentence.
struct ConversationMessageGrammarUse {
    std::string id;
    std::string conversationMessageId;
    std::string grammarPatternId;
    std::vector<std::int64_t> componentPositions;  // as the service numbers them
};
BOOST_DESCRIBE_STRUCT(ConversationMessageGrammarUse, (),
                      (id, conversationMessageId, grammarPatternId, componentPositions))
TAVLIO_EQUATABLE(ConversationMessageGrammarUse)

// One word found in a message or caption sentence.
struct ConversationMessageVocabUse {
    std::string id;
    std::string conversationMessageId;
    std::int64_t position = 0;
    std::string text;
    std::string dictionaryForm;
    std::string pos;
    std::optional<std::string> displayType;
    std::optional<std::string> role;
    std::optional<std::string> vocabTermId;
    std::optional<std::string> vocabTermMeaningId;
};
BOOST_DESCRIBE_STRUCT(ConversationMessageVocabUse, (),
                      (id, conversationMessageId, position, text, dictionaryForm, pos, displayType, role, vocabTermId,
                       vocabTermMeaningId))
TAVLIO_EQUATABLE(ConversationMessageVocabUse)

struct Conversation {
    std::string id;
    std::string userId;
    std::optional<std::string> lessonId;
    std::string tutorId;
    std::string createdAt;
};
BOOST_DESCRIBE_STRUCT(Conversation, (), (id, userId, lessonId, tutorId, createdAt))
TAVLIO_EQUATABLE(Conversation)

struct ConversationMessage {
    // Who sent a message. The values travel exactly as listed: "tutorTranscript" is camel case.
    enum class SenderType : std::uint8_t { user, aiTutor, tutorTranscript };

    std::string id;
    std::optional<std::string> conversationId;
    SenderType senderType = SenderType::user;
    std::string text;
    std::optional<std::string> translation;
    std::optional<std::string> audioUrl;
    std::optional<std::int64_t> audioDurationMs;
    std::optional<std::string> llmModel;
    std::optional<std::string> ttsModel;
    std::optional<std::string> sttModel;
    std::optional<std::string> analyzedAt;
    std::optional<std::string> createdAt;
    std::optional<double> startTime;
    std::optional<std::vector<ConversationMessageGrammarUse>> grammarUses;
    std::optional<std::vector<ConversationMessageVocabUse>> vocabUses;
};

template <>
struct codec::EnumStrings<ConversationMessage::SenderType> {
    static constexpr std::string_view name = "SenderType";
    static constexpr auto table = codec::stringTable<ConversationMessage::SenderType>({
        {ConversationMessage::SenderType::user, "user"},
        {ConversationMessage::SenderType::aiTutor, "ai_tutor"},
        {ConversationMessage::SenderType::tutorTranscript, "tutorTranscript"},
    });
};

BOOST_DESCRIBE_STRUCT(ConversationMessage, (),
                      (id, conversationId, senderType, text, translation, audioUrl, audioDurationMs, llmModel, ttsModel,
                       sttModel, analyzedAt, createdAt, startTime, grammarUses, vocabUses))
TAVLIO_EQUATABLE(ConversationMessage)

// The sender's raw value, and the sender whose raw value is exactly text (nothing otherwise).
std::string_view rawValue(ConversationMessage::SenderType sender);
std::optional<ConversationMessage::SenderType> senderTypeFromRawValue(std::string_view text);

// A caption sentence's translation into one language.
struct ConversationCaptionTranslation {
    std::string id;
    std::string captionSegmentId;
    std::string locale;
    std::string translation;
    std::optional<std::string> contextNote;
};
BOOST_DESCRIBE_STRUCT(ConversationCaptionTranslation, (), (id, captionSegmentId, locale, translation, contextNote))
TAVLIO_EQUATABLE(ConversationCaptionTranslation)

// A timed sentence of one content item that comes with a conversation. The times are kept as
// sent, also when the start lies after the end.
struct ConversationCaptionSegment {
    std::string id;
    std::string contentId;
    std::string text;
    double startTime = 0;
    double endTime = 0;
    std::optional<std::vector<ConversationCaptionTranslation>> translations;
    std::optional<std::vector<ConversationMessageGrammarUse>> grammarUses;
    std::optional<std::vector<ConversationMessageVocabUse>> vocabUses;
};
BOOST_DESCRIBE_STRUCT(ConversationCaptionSegment, (),
                      (id, contentId, text, startTime, endTime, translations, grammarUses, vocabUses))
TAVLIO_EQUATABLE(ConversationCaptionSegment)

// What the conversation endpoints answer: lists kept in the order received, nothing matched up.
struct ConversationPayload {
    Conversation conversation;
    std::vector<ConversationMessage> conversationMessages;
    std::vector<ConversationCaptionSegment> captionSegments;
};
BOOST_DESCRIBE_STRUCT(ConversationPayload, (), (conversation, conversationMessages, captionSegments))
TAVLIO_EQUATABLE(ConversationPayload)
