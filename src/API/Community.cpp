/*
 * Turns each community call into one request for APIClient: optional values become query items or
 * body members, and identifiers go into the path, the query or the body as the endpoint wants.
 * Nearly all functions are plain functions that return the client's task, so its failures reach
 * the caller unchanged. Their requests are built during the call itself, before the task exists.
 * Only pokes is a coroutine, because it unwraps the answer. Both reaction toggles meet in one
 * helper, and three listings share pageQuery.
 */
#include "API/Community.hpp"

#include "API/APIClient.hpp"
#include "API/ClientEnvironment.hpp"
#include "Codec/Codec.hpp"
#include "API/Arguments.hpp"

namespace {

// The single place that posts a reaction. The endpoint is the same for messages and annotations,
// and the members set in the body tell the target.
QCoro::Task<ToggleReactionResponse> toggleReaction(API::Community::ToggleReactionBody body) {
    return APIClient::fetch<ToggleReactionResponse>(
        {.method = HTTPMethod::POST, .path = "/community/chat/reactions", .body = APIClient::body(std::move(body))});
}

}  // namespace

QCoro::Task<PaginatedChatMessages> API::Community::messages(QString channel, std::optional<QString> beforeId,
                                                            std::int64_t limit, std::optional<QString> threadParentId,
                                                            std::optional<QString> lessonId,
                                                            std::optional<QString> tutorId) {
    // Limit and channel are sent on every call, while the filters below are added one by one.
    APIClient::Query query{{"limit", QString::number(limit)}, {"channel", channel}};
    query.addIfPresent("before_id", beforeId)
        .addIfPresent("thread_parent_id", threadParentId)
        .addIfPresent("lesson_id", lessonId)
        .addIfPresent("tutor_id", tutorId);
    // The query is moved into the request, so every item has to be added before this line.
    return APIClient::fetch<PaginatedChatMessages>({.path = "/community/chat/messages", .query = std::move(query)});
}

QCoro::Task<ChatsResponse> API::Community::chats() {
    return APIClient::fetch<ChatsResponse>({.path = "/community/chats"});
}

// Here the lesson is a query item, not part of the path as in the lesson endpoints.
QCoro::Task<MessagesByLessonResponse> API::Community::messagesByLesson(QString lessonId) {
    return APIClient::fetch<MessagesByLessonResponse>(
        {.path = "/community/chat/messages/by_lesson", .query = {{"lesson_id", lessonId}}});
}

QCoro::Task<ChatMessage> API::Community::sendMessage(SendChatMessageBody message) {
    return APIClient::fetch<ChatMessage>(
        {.method = HTTPMethod::POST, .path = "/community/chat/messages", .body = APIClient::body(std::move(message))});
}

QCoro::Task<void> API::Community::deleteMessage(QString messageId) {
    return APIClient::send({.method = HTTPMethod::DELETE, .path = APIClient::path("/community/chat/", messageId)});
}

QCoro::Task<void> API::Community::flagMessage(QString messageId, QString reason) {
    // FlagMessageBody is filled by position: message id first, then reason. Both are strings, so
    // swapping them would still compile.
    return APIClient::send({.method = HTTPMethod::POST,
                            .path = "/community/chat/flag",
                            .body = APIClient::body(FlagMessageBody{messageId.toStdString(), reason.toStdString()})});
}

QCoro::Task<ToggleReactionResponse> API::Community::toggleMessageReaction(QString messageId, QString emoji) {
    // Names only the message id and the emoji, which leaves both annotation ids at their defaults.
    return toggleReaction({.messageId = messageId.toStdString(), .emoji = emoji.toStdString()});
}

// The counterpart for annotations: the message id keeps its default, and it isn't checked here
// that a target was given.
QCoro::Task<ToggleReactionResponse> API::Community::toggleAnnotationReaction(std::optional<QString> captionAnnotationId,
                                                                             std::optional<QString> vocabAnnotationId,
                                                                             QString emoji) {
    return toggleReaction({.captionAnnotationId = stdString(captionAnnotationId),
                           .vocabAnnotationId = stdString(vocabAnnotationId),
                           .emoji = emoji.toStdString()});
}

QCoro::Task<std::vector<MentionCandidate>> API::Community::mentionCandidates(QString channelKey,
                                                                             std::optional<QString> query) {
    APIClient::Query items{{"channel_key", channelKey}};
    // An empty query is treated like a missing one: for "" only channel_key is sent, for "an"
    // query=an goes along with it.
    if (query && !query->isEmpty()) items.add({"query", *query});
    return APIClient::fetch<std::vector<MentionCandidate>>(
        {.path = "/community/chat/mention_candidates", .query = std::move(items)});
}

QCoro::Task<ChatMediaUploadUrls> API::Community::requestUploadUrl(QString contentType, std::optional<QString> tutorId) {
    // Asks only for the addresses. The media itself is not passed to this function, only its
    // content type.
    return APIClient::fetch<ChatMediaUploadUrls>(
        {.method = HTTPMethod::POST,
         .path = "/community/chat/upload-url",
         .body = APIClient::body(ChatUploadUrlBody{contentType.toStdString(), stdString(tutorId)})});
}

QCoro::Task<API::Community::TranslateChatMessageResponse> API::Community::translateMessage(QString text) {
    return APIClient::fetch<TranslateChatMessageResponse>(
        {.method = HTTPMethod::POST,
         .path = "/community/chat/translate",
         .body = APIClient::body(TranslateChatMessageBody{text.toStdString()})});
}

QCoro::Task<ActiveLearnersResponse> API::Community::activeLearners(std::int64_t offset, std::int64_t limit) {
    // Offset and limit have the same type, so their order matters: pageQuery(20, 10) sends offset
    // 20 and limit 10.
    return APIClient::fetch<ActiveLearnersResponse>(
        {.path = "/community/active-learners", .query = pageQuery(offset, limit)});
}

QCoro::Task<CommunityActivity> API::Community::activity(std::int64_t offset, std::int64_t limit) {
    return APIClient::fetch<CommunityActivity>({.path = "/community/activity", .query = pageQuery(offset, limit)});
}

QCoro::Task<CommunityActivity> API::Community::completions(std::int64_t offset, std::int64_t limit) {
    APIClient::Query query = pageQuery(offset, limit);
    // Added to the shared paging items here rather than in pageQuery, because activeLearners and
    // activity use those without a time zone.
    query.add({"timezone", APIClient::timeZoneIdentifier()});
    return APIClient::fetch<CommunityActivity>({.path = "/community/completions", .query = std::move(query)});
}

QCoro::Task<FullUser> API::Community::user(QString userId) {
    return APIClient::fetch<FullUser>({.path = APIClient::path("/community/user/", userId)});
}

// Awaits the response record in order to return just its list. A failed fetch throws at the
// co_await and ends the task with that error, so an empty list is not a sign of failure.
QCoro::Task<std::vector<Poke>> API::Community::pokes() {
    APIClient::Request request{.path = "/community/pokes"};
    TodaysPokesResponse today = co_await APIClient::fetch<TodaysPokesResponse>(std::move(request));
    // The explicit move is needed: a member of a local variable is not moved implicitly, and the
    // whole vector would be copied.
    co_return std::move(today.pokes);
}

QCoro::Task<void> API::Community::sendPoke(QString receivingUserId, PokeType pokeType, std::optional<QString> message,
                                           std::optional<QString> emoji) {
    // SendPokePayload is filled by position. Message and emoji are adjacent and of the same type,
    // so the compiler would not notice them being exchanged.
    return APIClient::send({.method = HTTPMethod::POST,
                            .path = "/community/pokes",
                            .body = APIClient::body(SendPokePayload{receivingUserId.toStdString(), pokeType,
                                                                    stdString(message), stdString(emoji)})});
}
