/*
 * Builds the lesson requests and returns the client's tasks for their answers. The reads name the
 * record to decode; of the writes, markCurrent gives back no value and setFavorite gives back raw
 * bytes. explore takes its parameters from exploreQuery, and the two reports of seen items share
 * registerSeen, differing in path and record types.
 */
#include "API/Lessons.hpp"

#include "API/RequestValues.hpp"
#include "Foundation/Text.hpp"

namespace {

// QString::number would keep six significant digits by default and turn 139.767125 into 139.767,
// moving the corner of a map area.
QString degrees(double value) { return QString::fromStdString(Text::defaultDoubleText(value)); }

// What a learner has seen in a lesson (shadowed captions, viewed drill lines): the ids and the
// lesson, answered with how many records the service created.
template <class Response, class Payload>
QCoro::Task<Response> registerSeen(APIClient::Path path, const std::vector<QString>& ids, const QString& lessonId) {
    // The braces fill Payload by position, so a payload type used here must declare its ids first
    // and the lesson id second.
    return APIClient::fetch<Response>({.method = HTTPMethod::POST,
                                       .path = std::move(path),
                                       .body = APIClient::body(Payload{API::stdStrings(ids), lessonId.toStdString()})});
}

}  // namespace

APIClient::Query API::Lessons::exploreQuery(std::optional<std::int64_t> limit, const std::optional<QString>& regionId,
                                            const std::optional<MapRect>& mapRect) {
    APIClient::Query query;
    // Tests presence, not value: a limit of 0 is still sent as limit=0. With limit 20, region r1
    // and no map area, the query is limit=20 and region_id=r1.
    if (limit) query.add({"limit", QString::number(*limit)});
    if (regionId) query.add({"region_id", *regionId});
    if (mapRect) {
        // The area is held in map points, so its corners are converted to degrees first. Two
        // opposite corners fix the rectangle, and the four values are added together or not at
        // all.
        const Coordinate northEast = coordinateForMapPoint(mapRect->northEast());
        const Coordinate southWest = coordinateForMapPoint(mapRect->southWest());
        query.add({"ne_lat", degrees(northEast.latitude)});
        query.add({"ne_lng", degrees(northEast.longitude)});
        query.add({"sw_lat", degrees(southWest.latitude)});
        query.add({"sw_lng", degrees(southWest.longitude)});
    }
    return query;
}

QCoro::Task<API::Lessons::LessonsFeedResponse> API::Lessons::feed() {
    // Unlike the other reads here this uses fetchDecodedAside, as decoding so large an answer on
    // the calling thread would hold that thread up.
    return APIClient::fetchDecodedAside<LessonsFeedResponse>({.path = "/lessons/feed"});
}

QCoro::Task<API::Lessons::TodaysDropResponse> API::Lessons::todaysDrop() {
    return APIClient::fetch<TodaysDropResponse>({.path = "/lessons/drops/today"});
}

QCoro::Task<API::Lessons::ExploreLessonsResponse> API::Lessons::explore(std::optional<std::int64_t> limit,
                                                                        std::optional<QString> regionId,
                                                                        std::optional<MapRect> mapRect) {
    return APIClient::fetch<ExploreLessonsResponse>(
        {.path = "/lessons/explore", .query = exploreQuery(limit, regionId, mapRect)});
}

QCoro::Task<API::Lessons::FavoriteLessonsResponse> API::Lessons::favorites() {
    return APIClient::fetch<FavoriteLessonsResponse>({.path = "/lessons/favorites"});
}

QCoro::Task<TutorLesson> API::Lessons::fullLesson(QString lessonId) {
    APIClient::Request request{.path = APIClient::path("/lessons/", lessonId, "/full")};
    // This function is a coroutine itself because the answer must arrive before the lesson can be
    // taken out of its Wrapper. A failed fetch leaves through the co_await as an exception, so the
    // move below runs only on a decoded lesson.
    Wrapper wrapper = co_await APIClient::fetch<Wrapper>(std::move(request));
    co_return std::move(wrapper.lesson);
}


QCoro::Task<void> API::Lessons::markCurrent(QString lessonId) {
    return APIClient::send(
        {.method = HTTPMethod::POST, .path = APIClient::path("/lessons/", lessonId, "/mark-current")});
}

QCoro::Task<RegisterCaptionShadowsResponse> API::Lessons::registerCaptionShadows(std::vector<QString> captionSegmentIds,
                                                                                 QString lessonId) {
    return registerSeen<RegisterCaptionShadowsResponse, RegisterCaptionShadowsPayload>("/shadowing/caption-shadows",
                                                                                       captionSegmentIds, lessonId);
}

QCoro::Task<RegisterDrillLineViewsResponse> API::Lessons::registerDrillLineViews(
    std::vector<QString> speakingDrillLineIds, QString lessonId) {
    return registerSeen<RegisterDrillLineViewsResponse, RegisterDrillLineViewsPayload>(
        "/lessons/speaking-drill-line-views", speakingDrillLineIds, lessonId);
}

QCoro::Task<QByteArray> API::Lessons::setFavorite(QString lessonId, bool isFavorited) {
    return APIClient::request({.method = HTTPMethod::PATCH,
                               .path = APIClient::path("/lessons/", lessonId, "/favorite"),
                               .body = APIClient::body(UpdateLessonFavoritePayload{isFavorited})});
}

QCoro::Task<LessonProgress> API::Lessons::updateProgress(QString lessonId, UpdateLessonInteractionPayload progress) {
    // Progress goes under /lessons/weekly/, while the other paths here that hold a lesson id put
    // it directly after /lessons/.
    return APIClient::fetch<LessonProgress>({.method = HTTPMethod::PATCH,
                                             .path = APIClient::path("/lessons/weekly/", lessonId, "/progress"),
                                             .body = APIClient::body(std::move(progress))});
}
