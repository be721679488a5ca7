/*
 * Turns each direct-message call into one request and returns the client's task for its typed
 * answer. The channel key ties the calls together: it selects the thread to page through, mute or
 * write to.
 */
#include "API/DM.hpp"

#include "API/APIClient.hpp"
#include "API/Arguments.hpp"

QCoro::Task<DmCreateOrFindResponse> API::DM::createOrFindThread(QString otherUserId) {
    return APIClient::fetch<DmCreateOrFindResponse>(
        {.method = HTTPMethod::POST,
         .path = "/dm/threads",
         .body = APIClient::body(CreateOrFindBody{otherUserId.toStdString()})});
}

QCoro::Task<PaginatedChatMessages> API::DM::messages(QString channelKey, std::optional<QString> beforeId,
                                                     std::int64_t limit) {
    APIClient::Query query{{"channel_key", channelKey}, {"limit", QString::number(limit)}};
    // Must come before the query is moved into the request below.
    query.addIfPresent("before_id", beforeId);
    return APIClient::fetch<PaginatedChatMessages>({.path = "/dm/messages", .query = std::move(query)});
}

QCoro::Task<DmThreadsResponse> API::DM::threads() {
    return APIClient::fetch<DmThreadsResponse>({.path = "/dm/threads"});
}

// Sends the wanted state rather than a toggle, so repeating a call asks for the same state again.
QCoro::Task<DmMuteResponse> API::DM::setMuted(QString channelKey, bool muted) {
    return APIClient::fetch<DmMuteResponse>(
        {.method = HTTPMethod::PATCH,
         .path = "/dm/mute",
         .body = APIClient::body(MuteChannelBody{channelKey.toStdString(), muted})});
}

// Text and media are passed on independently, so a message can carry either one alone.
QCoro::Task<ChatMessage> API::DM::sendMessage(QString channelKey, std::optional<QString> text,
                                              std::optional<std::vector<QString>> mediaUrls) {
    return APIClient::fetch<ChatMessage>(
        {.method = HTTPMethod::POST,
         .path = "/dm/messages",
         .body = APIClient::body(SendDmMessageBody{channelKey.toStdString(), stdString(text), stdStrings(mediaUrls)})});
}
