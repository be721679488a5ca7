/*
 * Derives what a chat shows from the raw fields of a message: its type's label and emoji, its
 * sender, its tutor and its playable media. The derived values are worked out anew at each call,
 * and a missing field gives an empty optional or a fallback text instead of an error. Sample
 * messages for previews are built once at the end.
 */
#include "Models/Community/ChatMessages.hpp"

#include "Foundation/Localization.hpp"

namespace {
// Marks a channel key as a tutor's; what follows it is the slug.
constexpr std::string_view kTutorChannelPrefix = "tutor_";
}

std::optional<ChatMessageType> ChatMessageTypes::fromRawValue(std::string_view text) {
    return codec::enumFromRawValue<ChatMessageType>(text);
}

// The English text is the lookup key in the localization table, so changing it here also changes
// which entry is found.
std::string ChatMessageTypes::displayName(ChatMessageType type) {
    switch (type) {
        case ChatMessageType::news: return Localization::localizedString("Announcement", Localization::kLocalizable);
        case ChatMessageType::question: return Localization::localizedString("Question", Localization::kLocalizable);
        case ChatMessageType::discussion:
            return Localization::localizedString("Discussion", Localization::kLocalizable);
        case ChatMessageType::offTopic: return Localization::localizedString("Off-topic", Localization::kLocalizable);
        case ChatMessageType::wins: return Localization::localizedString("Wins", Localization::kLocalizable);
        case ChatMessageType::content: return Localization::localizedString("Content", Localization::kLocalizable);
    }
    return {};
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view ChatMessageTypes::emoji(ChatMessageType type) {
    switch (type) {
        case ChatMessageType::news: return "\U0001F4E3";
        case ChatMessageType::question: return "\u2753";
        case ChatMessageType::discussion: return "\U0001F4AC";
        case ChatMessageType::offTopic: return "\U0001F606";
        case ChatMessageType::wins: return "\U0001F389";
        case ChatMessageType::content: return "\U0001F3A7";
    }
    return {};
}

// "tutor_jiwoo" gives "jiwoo" and "announcements" gives nothing. A key that is the bare prefix
// gives an empty slug, not an absent one.
std::optional<std::string> ChatMessage::tutorSlug() const {
    if (!channelKey.starts_with(kTutorChannelPrefix)) return std::nullopt;
    return channelKey.substr(kTutorChannelPrefix.size());
}

std::string ChatMessage::displayName() const {
    // Presence alone decides: a display name that is present but empty still wins over the
    // sender's name.
    if (senderDisplayName) return *senderDisplayName;
    if (senderName) return *senderName;
    return Localization::localizedString("Unknown", Localization::kLocalizable);
}

std::optional<PlaybackSource> ChatMessage::mediaSource(std::int64_t index) const {
    // The negative test must come before the cast, which would turn -1 into a huge unsigned
    // number. With two addresses, indexes 0 and 1 pass.
    if (!mediaUrls || index < 0 || static_cast<std::uint64_t>(index) >= mediaUrls->size()) return std::nullopt;
    const auto at = static_cast<std::size_t>(index);
    const auto url = URL::parse((*mediaUrls)[at]);
    if (!url) return std::nullopt;
    std::optional<std::string> playbackId;
    // The playback ids run parallel to the addresses but may be fewer or absent; an index past
    // their end still gives a source, made from the address alone.
    if (mediaMuxPlaybackIds && at < mediaMuxPlaybackIds->size()) playbackId = (*mediaMuxPlaybackIds)[at];
    return PlaybackSource::make(playbackId, *url);
}

// Only the sender's id is required. The name goes through displayName(), so a sender without one
// becomes a user called by the localized "Unknown".
std::optional<MiniUser> ChatMessage::senderUser() const {
    if (!sendingUserId) return std::nullopt;
    return MiniUser{.id = *sendingUserId,
                    .name = displayName(),
                    .username = senderUsername,
                    .profilePictureUrl = profilePictureUrl()};
}

std::optional<ChatMessageType> ChatMessage::messageType() const {
    if (!type) return std::nullopt;
    return ChatMessageTypes::fromRawValue(*type);
}

const std::vector<ChatMessage>& ChatMessage::previewSamples() {
    static const std::vector<ChatMessage> samples = [] {
        // Fills what the learners' messages have in common: a group message in one tutor's
        // channel, for which tutorSlug() gives "jiwoo". Members not named keep their defaults.
        const auto learner = [](std::string id, std::string userId, std::string name, std::string text,
                                std::string createdAt) {
            return ChatMessage{.id = std::move(id),
                               .channelType = "group",
                               .channelKey = "tutor_jiwoo",
                               .senderType = "user",
                               .sendingUserId = std::move(userId),
                               .text = std::move(text),
                               .createdAt = std::move(createdAt),
                               .senderName = std::move(name)};
        };
        ChatMessage greeting = learner("preview-message-1", "learner-1", "Jonas Weber", "안녕하세요! Happy to be here.",
                                       "2026-03-30T08:00:00Z");
        ChatMessage announcement{.id = "preview-message-2",
                                 .channelType = "announcement",
                                 .channelKey = "announcements",
                                 .senderType = "tutor",
                                 .sendingUserId = "tutor-jiwoo",
                                 .text = "New lessons are out this week!",
                                 .createdAt = "2026-03-30T09:00:00Z",
                                 .senderName = "Jiwoo",
                                 .senderTutorSlug = "jiwoo",
                                 .type = "news"};
        ChatMessage first =
            learner("preview-message-3", "learner-2", "Mina Park", "Why 주세요 and not 줘?", "2026-03-30T10:00:00Z");
        first.captionSegmentId = CaptionSegmentAttachment::preview().captionSegmentId;
        first.lessonId = CaptionSegmentAttachment::preview().lessonId;
        first.captionSegmentAttachment = CaptionSegmentAttachment::preview();
        ChatMessage second = learner("preview-message-4", "learner-3", "Sam Ortiz", "The tutor's note explains it.",
                                     "2026-03-30T10:05:00Z");
        // Taken from the first message, so that the question and its answers point at the same
        // caption segment and lesson.
        second.captionSegmentId = first.captionSegmentId;
        second.lessonId = first.lessonId;
        second.captionSegmentAttachment = CaptionSegmentAttachment::previewWithTutorNote();
        ChatMessage third =
            learner("preview-message-5", "learner-1", "Jonas Weber", "Thanks, that helps!", "2026-03-30T10:07:00Z");
        third.captionSegmentId = first.captionSegmentId;
        third.lessonId = first.lessonId;
        // Copied only after the first message has its ids and attachment, so the thread's head has
        // them too. It also keeps the same id, so the samples hold two messages with the id
        // "preview-message-3".
        ChatMessage threaded = first;
        // Kept equal to the number of replies listed on the next line.
        threaded.threadReplyCount = 3;
        threaded.threadReplies = std::vector<ChatMessage>{second, third, greeting};
        // The list holds copies, so only the replies inside the thread get a parent; the same
        // messages returned on their own below have none.
        for (auto& reply : *threaded.threadReplies) reply.threadParentId = threaded.id;
        return std::vector<ChatMessage>{greeting, announcement, first, second, third, threaded};
    }();
    return samples;
}
