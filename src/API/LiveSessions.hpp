#pragma once

// Live classes: the current and a recent session, joining one, and noting that the user was
// asked to review a classroom.

#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "Models/Community/SessionRequests.hpp"

namespace API::LiveSessions {

QCoro::Task<CurrentLiveSessionsResponse> current();
// Both count any successful answer as success, whatever its body.
QCoro::Task<void> join(QString liveSessionId);
QCoro::Task<void> markReviewPrompted(QString classroomId);

}  // namespace API::LiveSessions
