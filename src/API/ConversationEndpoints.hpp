#pragma once

// Conversations with the AI partner: start one, fetch one, and get its audio room's address
// and access token.

#include <optional>

#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "Models/Community/SessionRequests.hpp"
#include "Models/Lessons/Conversations.hpp"

namespace API::Conversations {

QCoro::Task<ConversationPayload> create(QString tutorId, std::optional<QString> lessonId);
QCoro::Task<ConversationPayload> fetch(QString conversationId);
// The token is registered with the console as a secret before it is returned.
QCoro::Task<LiveKitTokenResponse> requestLiveKitToken(QString conversationId);

}  // namespace API::Conversations
