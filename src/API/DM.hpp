#pragma once

// Direct messages between two learners: open or find a thread, list threads, page through a
// thread's messages, mute a thread and send a message. Paths are fixed; ids travel in the
// query or the body.

#include <cstdint>
#include <optional>

#include <QString>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>

#include "Models/Community/ChatPages.hpp"
#include "Models/Community/DirectMessages.hpp"

namespace API::DM {

QCoro::Task<DmCreateOrFindResponse> createOrFindThread(QString otherUserId);
// "before_id" only when given (an empty text included); the page size is sent unchecked.
QCoro::Task<PaginatedChatMessages> messages(QString channelKey, std::optional<QString> beforeId, std::int64_t limit);
QCoro::Task<DmThreadsResponse> threads();
QCoro::Task<DmMuteResponse> setMuted(QString channelKey, bool muted);
QCoro::Task<ChatMessage> sendMessage(QString channelKey, std::optional<QString> text,
                                     std::optional<std::vector<QString>> mediaUrls);

}  // namespace API::DM
