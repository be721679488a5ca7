#pragma once

// Community chat (messages page by page, the user's chats, sending, deleting, flagging,
// reactions, mention candidates, media upload addresses, translation) and what other learners
// are doing (active learners, activity, completions, public profiles, pokes).

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "Models/Community/ActiveLearners.hpp"
#include "Models/Community/ChatPages.hpp"
#include "Models/Community/ChatRequests.hpp"
#include "Models/Community/MentionCandidates.hpp"
#include "Models/Community/Pokes.hpp"
#include "Models/Community/Reactions.hpp"
#include "Models/Users/CommunityActivity.hpp"

namespace API::Community {

// "before_id", "thread_parent_id", "lesson_id" and "tutor_id" are sent only when given (an
// empty text included); the limit is sent as given, unchecked.
QCoro::Task<PaginatedChatMessages> messages(QString channel, std::optional<QString> beforeId, std::int64_t limit,
                                            std::optional<QString> threadParentId = std::nullopt,
                                            std::optional<QString> lessonId = std::nullopt,
                                            std::optional<QString> tutorId = std::nullopt);
QCoro::Task<ChatsResponse> chats();
QCoro::Task<MessagesByLessonResponse> messagesByLesson(QString lessonId);
// Answers with the message the service made of the body.
QCoro::Task<ChatMessage> sendMessage(SendChatMessageBody message);
// Any successful answer counts, whatever its body.
QCoro::Task<void> deleteMessage(QString messageId);
QCoro::Task<void> flagMessage(QString messageId, QString reason);
QCoro::Task<ToggleReactionResponse> toggleMessageReaction(QString messageId, QString emoji);
// Both targets are sent as given: none, either or both.
QCoro::Task<ToggleReactionResponse> toggleAnnotationReaction(std::optional<QString> captionAnnotationId,
                                                             std::optional<QString> vocabAnnotationId, QString emoji);
// An absent or empty query is not sent.
QCoro::Task<std::vector<MentionCandidate>> mentionCandidates(QString channelKey, std::optional<QString> query);
QCoro::Task<ChatMediaUploadUrls> requestUploadUrl(QString contentType, std::optional<QString> tutorId);
QCoro::Task<TranslateChatMessageResponse> translateMessage(QString text);

QCoro::Task<ActiveLearnersResponse> activeLearners(std::int64_t offset, std::int64_t limit);
QCoro::Task<CommunityActivity> activity(std::int64_t offset, std::int64_t limit);
// Also sends the system's current time zone, read at each call.
QCoro::Task<CommunityActivity> completions(std::int64_t offset, std::int64_t limit);
QCoro::Task<FullUser> user(QString userId);
// Today's received pokes, in the service's order.
QCoro::Task<std::vector<Poke>> pokes();
QCoro::Task<void> sendPoke(QString receivingUserId, PokeType pokeType, std::optional<QString> message,
                           std::optional<QString> emoji);

}  // namespace API::Community
