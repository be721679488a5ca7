/*
 * Maps the catalogue calls onto APIClient requests, with no state kept between them. Reads put
 * their choices in the path or the query, and changes send a JSON body by POST or PATCH. Every
 * function returns the client's task without awaiting it, so paging, repeating and error handling
 * are left to the caller.
 */
#include "API/Content.hpp"

#include "API/APIClient.hpp"
#include "API/RequestValues.hpp"

QCoro::Task<void> API::Content::flag(QString contentId, QString captionSegmentId, std::optional<QString> userMessage) {
    // The body is filled by position, content id before caption segment id. Both are strings, so a
    // swap would compile and flag the wrong thing.
    return APIClient::send({.method = HTTPMethod::POST,
                            .path = "/content/flag",
                            .body = APIClient::body(FlagContentBody{
                                contentId.toStdString(), captionSegmentId.toStdString(), stdString(userMessage)})});
}

QCoro::Task<ContentLexicon> API::Content::lexicon(QString contentId) {
    return APIClient::fetch<ContentLexicon>({.path = APIClient::path("/content/", contentId, "/lexicon")});
}

QCoro::Task<API::Content::DailyAssignmentsResponse> API::Content::dailyAssignments() {
    return APIClient::fetch<DailyAssignmentsResponse>({.path = "/videos/daily-assignments"});
}

QCoro::Task<FavoriteContentData> API::Content::favorites() {
    return APIClient::fetch<FavoriteContentData>({.path = "/videos/favorites"});
}

QCoro::Task<PaginatedContentData> API::Content::suggested(std::optional<QString> cursor, std::int64_t limit) {
    APIClient::Query query{{"limit", QString::number(limit)}};
    // Tests presence, not content, unlike the query in API::Community::mentionCandidates, which
    // also drops an empty text.
    if (cursor) query.add({"cursor", *cursor});
    return APIClient::fetch<PaginatedContentData>({.path = "/videos/suggested/paginated", .query = std::move(query)});
}

// Takes the limit first and the offset second, the reverse of the community listings. Both are
// plain integers, so a call with the arguments in the wrong order still compiles: rewind(10, 20)
// asks for 10 weeks from offset 20.
QCoro::Task<RewindWeeksResponse> API::Content::rewind(std::int64_t limit, std::int64_t offset) {
    return APIClient::fetch<RewindWeeksResponse>(
        {.path = "/lessons/rewind", .query = {{"limit", QString::number(limit)}, {"offset", QString::number(offset)}}});
}

QCoro::Task<API::Content::WeeklyContentResponse> API::Content::weekly(std::optional<QString> weekStart, bool rewind) {
    APIClient::Query query;
    if (weekStart) query.add({"week_start", *weekStart});
    // False is expressed by leaving the item out, never as "false": weekly(std::nullopt, true)
    // sends only rewind=true.
    if (rewind) query.add({"rewind", "true"});
    return APIClient::fetch<WeeklyContentResponse>({.path = "/lessons/weekly", .query = std::move(query)});
}

QCoro::Task<ImportContentResponse> API::Content::importContent(URL url) {
    return APIClient::fetch<ImportContentResponse>({.method = HTTPMethod::POST,
                                                    .path = "/content/import",
                                                    .body = APIClient::body(ImportContentBody{url.absoluteString()})});
}

// Asks once for the state of the job. To follow an import, the caller has to call again with the
// same id.
QCoro::Task<ImportStatusResponse> API::Content::importStatus(QString importJobId) {
    return APIClient::fetch<ImportStatusResponse>({.path = APIClient::path("/content/import/", importJobId)});
}

// The content id travels only in the path. The body is made from the interaction alone, so the two
// must belong together.
QCoro::Task<ContentItem> API::Content::upsertInteraction(UserContentInteraction interaction, QString contentId) {
    return APIClient::fetch<ContentItem>(
        {.method = HTTPMethod::PATCH,
         .path = APIClient::path("/videos/", contentId, "/interaction"),
         .body = APIClient::body(UpsertUserContentInteractionPayload::from(interaction))});
}

// Absent and false are different for didComplete: false is a given value and is sent, whereas
// std::nullopt leaves it out. With only a rating of 4, the body holds that rating and nothing
// else.
QCoro::Task<UserActivityHistory> API::Content::updateDailyAssignment(QString assignmentId,
                                                                     std::optional<bool> didComplete,
                                                                     std::optional<std::int64_t> rating,
                                                                     std::optional<QString> feedback) {
    return APIClient::fetch<UserActivityHistory>(
        {.method = HTTPMethod::PATCH,
         .path = APIClient::path("/videos/daily-assignments/", assignmentId),
         .body = APIClient::body(UpdateDailyAssignmentPayload{didComplete, rating, stdString(feedback)})});
}
