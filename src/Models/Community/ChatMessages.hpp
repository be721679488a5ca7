#pragma once

// The one message record of every chat surface (community channels, direct messages, the
// support chat), the mentions inside its text and the post categories of community channels.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/URL.hpp"
#include "Models/Community/Reactions.hpp"
#include "Models/Community/SharedCaptionSegments.hpp"
#include "Models/Lessons/PlaybackSource.hpp"
#include "Models/RecordEquality.hpp"
#include "Models/Users/MiniUser.hpp"

// A user mentioned in a message text; the client passes spans through and never computes them.
struct MentionSpan {
    std::string userId;
    std::int64_t start = 0;
    std::int64_t length = 0;
};
BOOST_DESCRIBE_STRUCT(MentionSpan, (), (userId, start, length))
TAVLIO_EQUATABLE(MentionSpan)

// The category of a community post. Not coded itself: the message keeps it as text in `type`.
enum class ChatMessageType : std::uint8_t { news, question, discussion, offTopic, wins, content };

template <>
struct codec::EnumStrings<ChatMessageType> {
    static constexpr auto table = codec::stringTable<ChatMessageType>({
        {ChatMessageType::news, "news"},
        {ChatMessageType::question, "question"},
        {ChatMessageType::discussion, "discussion"},
        {ChatMessageType::offTopic, "off-topic"},
        {ChatMessageType::wins, "wins"},
        {ChatMessageType::content, "content"},
    });
};

namespace ChatMessageTypes {
// The case whose raw value is exactly the text (case-sensitive), else nothing.
std::optional<ChatMessageType> fromRawValue(std::string_view text);
// The localised name ("Announcement" for news) and the category's emoji.
std::string displayName(ChatMessageType type);
std::string_view emoji(ChatMessageType type);
inline bool isNews(ChatMessageType type) { return type == ChatMessageType::news; }
inline bool isContent(ChatMessageType type) { return type == ChatMessageType::content; }
}  // namespace ChatMessageTypes

// Replies travel inline as full messages; their nesting is bounded by the codec's depth limit,
// so a hostile body cannot recurse without end.
struct ChatMessage {
    std::string id;
    std::string channelType;
    std::string channelKey;  // a tutor's channel is "tutor_" + the tutor's slug
    std::string senderType;  // "user" or "tutor"
    std::optional<std::string> sendingUserId;
    std::optional<std::string> recipientUserId;
    std::optional<std::string> text;
    std::optional<std::vector<std::string>> mediaUrls;
    std::optional<std::vector<std::optional<std::string>>> mediaMuxPlaybackIds;  // beside mediaUrls, index by index
    std::optional<std::string> threadParentId;
    std::string createdAt;  // ISO-8601 text as sent
    std::optional<std::string> senderName;
    std::optional<std::string> senderUsername;
    std::optional<std::string> senderProfilePictureUrl;
    std::optional<std::vector<ReactionSummary>> reactions;
    std::optional<std::int64_t> threadReplyCount;
    std::optional<std::vector<ChatMessage>> threadReplies;
    std::optional<std::string> senderDisplayName;
    std::optional<std::string> captionSegmentId;
    std::optional<std::string> lessonId;
    std::optional<CaptionSegmentAttachment> captionSegmentAttachment;
    std::optional<std::vector<MentionSpan>> mentions;
    std::optional<std::string> senderTutorSlug;
    std::optional<std::string> type;  // a ChatMessageType raw value, kept as text

    bool isFromUser() const { return senderType == "user"; }
    // The rest of a "tutor_" channel key (empty for the bare prefix); nothing for other keys.
    std::optional<std::string> tutorSlug() const;
    // The sender's display name, else the sender's name, else the localised "Unknown"; a
    // present empty name is the result.
    std::string displayName() const;
    // Nothing for an absent or empty link, or one that does not parse.
    std::optional<URL> profilePictureUrl() const { return parseURL(senderProfilePictureUrl); }
    std::optional<Date> createdDate() const { return DateFormat::parseInternetDateTime(createdAt); }
    // The media item at index: streamed when its playback id (same index, if any) is present
    // and not empty, else played from its address; nothing out of range or for a bad address.
    std::optional<PlaybackSource> mediaSource(std::int64_t index) const;
    // The sender as a mini user: id, display name, username and picture; nothing without an id.
    std::optional<MiniUser> senderUser() const;
    std::optional<ChatMessageType> messageType() const;

    // Design-time samples: a learner's greeting, a tutor's announcement, three learners'
    // messages about one caption segment (two with the sample attachments), and a copy of the
    // first of those carrying three replies.
    static const std::vector<ChatMessage>& previewSamples();
};
BOOST_DESCRIBE_STRUCT(ChatMessage, (),
                      (id, channelType, channelKey, senderType, sendingUserId, recipientUserId, text, mediaUrls,
                       mediaMuxPlaybackIds, threadParentId, createdAt, senderName, senderUsername,
                       senderProfilePictureUrl, reactions, threadReplyCount, threadReplies, senderDisplayName,
                       captionSegmentId, lessonId, captionSegmentAttachment, mentions, senderTutorSlug, type))
TAVLIO_EQUATABLE(ChatMessage)
