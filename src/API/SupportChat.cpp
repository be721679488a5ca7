/*
 * Reads pages of the support conversation, asks for media upload URLs and sends messages.
 * requestUploadUrl transfers no file and sendMessage carries media only as URLs, so the upload
 * itself happens outside these calls.
 */
#include "API/SupportChat.hpp"

#include "API/APIClient.hpp"
#include "API/Arguments.hpp"

QCoro::Task<PaginatedChatMessages> API::SupportChat::messages(std::optional<QString> beforeId, std::int64_t limit) {
    APIClient::Query query{{"limit", QString::number(limit)}};
    query.addIfPresent("before_id", beforeId);
    return APIClient::fetch<PaginatedChatMessages>({.path = "/support-chat/messages", .query = std::move(query)});
}

QCoro::Task<ChatMediaUploadUrls> API::SupportChat::requestUploadUrl(QString contentType) {
    return APIClient::fetch<ChatMediaUploadUrls>(
        {.method = HTTPMethod::POST,
         .path = "/support-chat/upload-url",
         .body = APIClient::body(SupportUploadUrlBody{contentType.toStdString()})});
}

QCoro::Task<ChatMessage> API::SupportChat::sendMessage(std::optional<QString> text,
                                                       std::optional<std::vector<QString>> mediaUrls) {
    // Text and media are both optional and neither is checked here, so a call with both absent
    // still sends a request.
    return APIClient::fetch<ChatMessage>(
        {.method = HTTPMethod::POST,
         .path = "/support-chat/messages",
         .body = APIClient::body(SendSupportMessageBody{stdString(text), stdStrings(mediaUrls)})});
}
