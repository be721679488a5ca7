#pragma once

// The support chat: the one conversation between the signed-in user and the support staff,
// found by the service from the account, so nothing names a channel.

#include <cstdint>
#include <optional>

#include <QString>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>

#include "Models/Community/ChatPages.hpp"
#include "Models/Community/ChatRequests.hpp"

namespace API::SupportChat {

// "before_id" only when given (an empty text included); the page size is sent unchecked.
QCoro::Task<PaginatedChatMessages> messages(std::optional<QString> beforeId, std::int64_t limit);
QCoro::Task<ChatMediaUploadUrls> requestUploadUrl(QString contentType);
QCoro::Task<ChatMessage> sendMessage(std::optional<QString> text, std::optional<std::vector<QString>> mediaUrls);

}  // namespace API::SupportChat
