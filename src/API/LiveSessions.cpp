/*
 * Sends the live-class requests: current decodes its answer into a record, while join and
 * markReviewPrompted use send and give the caller only completion or failure. join names a session
 * in the path, markReviewPrompted a classroom in the body.
 */
#include "API/LiveSessions.hpp"

#include "API/APIClient.hpp"

QCoro::Task<CurrentLiveSessionsResponse> API::LiveSessions::current() {
    return APIClient::fetch<CurrentLiveSessionsResponse>({.path = "/live-sessions/current"});
}

QCoro::Task<void> API::LiveSessions::join(QString liveSessionId) {
    return APIClient::send(
        {.method = HTTPMethod::POST, .path = APIClient::path("/live-sessions/", liveSessionId, "/join")});
}

QCoro::Task<void> API::LiveSessions::markReviewPrompted(QString classroomId) {
    return APIClient::send({.method = HTTPMethod::POST,
                            .path = "/live-sessions/review-prompted",
                            .body = APIClient::body(MarkReviewPromptedPayload{classroomId.toStdString()})});
}
