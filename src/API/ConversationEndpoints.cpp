/*
 * Each call builds one request from its arguments and returns the client's task for it. The ids go
 * in the body when a conversation is started and in the path afterwards.
 */
#include "API/ConversationEndpoints.hpp"

#include "API/APIClient.hpp"
#include "API/Arguments.hpp"

QCoro::Task<ConversationPayload> API::Conversations::create(QString tutorId, std::optional<QString> lessonId) {
    return APIClient::fetch<ConversationPayload>(
        {.method = HTTPMethod::POST,
         .path = "/conversations",
         .body = APIClient::body(CreatePayload{tutorId.toStdString(), stdString(lessonId)})});
}

QCoro::Task<ConversationPayload> API::Conversations::fetch(QString conversationId) {
    return APIClient::fetch<ConversationPayload>({.path = APIClient::path("/conversations/", conversationId)});
}

// A POST without a body: id "c1" gives the path "/conversations/c1/livekit-token".
QCoro::Task<API::Conversations::LiveKitTokenResponse> API::Conversations::requestLiveKitToken(QString conversationId) {
    return fetchWithToken<LiveKitTokenResponse>(
        {.method = HTTPMethod::POST, .path = APIClient::path("/conversations/", conversationId, "/livekit-token")},
        "conversation_room_token");
}
