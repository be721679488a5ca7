#pragma once

// The bodies of the community chat endpoints and the answers only they use. Bodies are only
// sent and answers only read: an absent optional field is left out, never written as null.

#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Community/ChatMessages.hpp"

// The messages attached to a lesson, in the service's order.
struct MessagesByLessonResponse {
    std::vector<ChatMessage> messages;
};
BOOST_DESCRIBE_STRUCT(MessagesByLessonResponse, (), (messages))

namespace API::Community {

struct FlagMessageBody {
    std::string messageId;
    std::string reason;
};
BOOST_DESCRIBE_STRUCT(FlagMessageBody, (), (messageId, reason))

struct ChatUploadUrlBody {
    std::string contentType;
    std::optional<std::string> tutorId;
};
BOOST_DESCRIBE_STRUCT(ChatUploadUrlBody, (), (contentType, tutorId))

// Every field but tutorId has its namesake in the ChatMessage the service makes of it.
struct SendChatMessageBody {
    std::optional<std::string> text;
    std::optional<std::vector<std::string>> mediaUrls;
    std::optional<std::string> threadParentId;
    std::optional<std::string> captionSegmentId;
    std::optional<std::string> lessonId;
    std::optional<std::vector<MentionSpan>> mentions;
    std::optional<std::string> type;  // sent unchanged
    std::optional<std::string> tutorId;
};
BOOST_DESCRIBE_STRUCT(SendChatMessageBody, (),
                      (text, mediaUrls, threadParentId, captionSegmentId, lessonId, mentions, type, tutorId))

// Which target is filled is the endpoint's choice; the body sends whatever it holds.
struct ToggleReactionBody {
    std::optional<std::string> messageId;
    std::optional<std::string> captionAnnotationId;
    std::optional<std::string> vocabAnnotationId;
    std::string emoji;
};
BOOST_DESCRIBE_STRUCT(ToggleReactionBody, (), (messageId, captionAnnotationId, vocabAnnotationId, emoji))

struct TranslateChatMessageBody {
    std::string text;
};
BOOST_DESCRIBE_STRUCT(TranslateChatMessageBody, (), (text))

struct TranslateChatMessageResponse {
    std::string translatedText;
};
BOOST_DESCRIBE_STRUCT(TranslateChatMessageResponse, (), (translatedText))

}  // namespace API::Community

namespace API::SupportChat {

struct SupportUploadUrlBody {
    std::string contentType;
};
BOOST_DESCRIBE_STRUCT(SupportUploadUrlBody, (), (contentType))

struct SendSupportMessageBody {
    std::optional<std::string> text;
    std::optional<std::vector<std::string>> mediaUrls;
};
BOOST_DESCRIBE_STRUCT(SendSupportMessageBody, (), (text, mediaUrls))

}  // namespace API::SupportChat
