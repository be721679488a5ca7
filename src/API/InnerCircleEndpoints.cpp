/*
 * Reads go out with the default method, changes as POST. The target circle of a switch travels in
 * the body, while a waitlist's id is part of the path.
 */
#include "API/InnerCircleEndpoints.hpp"

#include "API/APIClient.hpp"

QCoro::Task<AvailableInnerCirclesResponse> API::InnerCircles::available() {
    return APIClient::fetch<AvailableInnerCirclesResponse>({.path = "/inner-circles/available"});
}

QCoro::Task<MyInnerCircleResponse> API::InnerCircles::mine() {
    return APIClient::fetch<MyInnerCircleResponse>({.path = "/inner-circles/me"});
}

// Uses send, not fetch, so no model comes back; mine() reads the user's circle.
QCoro::Task<void> API::InnerCircles::switchCircle(QString targetInnerCircleId) {
    return APIClient::send({.method = HTTPMethod::POST,
                            .path = "/inner-circles/me/switch",
                            .body = APIClient::body(SwitchInnerCircleBody{targetInnerCircleId.toStdString()})});
}

QCoro::Task<WaitlistOpResponse> API::InnerCircles::joinWaitlist(QString waitlistId) {
    return APIClient::fetch<WaitlistOpResponse>(
        {.method = HTTPMethod::POST, .path = APIClient::path("/inner-circles/waitlist/", waitlistId)});
}

// Only the suffix separates leaving from joining: "/inner-circles/waitlist/w1/leave" against
// "/inner-circles/waitlist/w1".
QCoro::Task<WaitlistOpResponse> API::InnerCircles::leaveWaitlist(QString waitlistId) {
    return APIClient::fetch<WaitlistOpResponse>(
        {.method = HTTPMethod::POST, .path = APIClient::path("/inner-circles/waitlist/", waitlistId, "/leave")});
}
