#pragma once

// The lesson endpoints: the feed behind the shelves, the other ways to discover lessons, and
// what a learner does in a lesson (the current lesson, shadowed captions, viewed drill lines,
// favourites, progress on a weekly lesson).

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "API/APIClient.hpp"
#include "Models/Lessons/LessonDiscovery.hpp"
#include "Models/Lessons/LessonProgress.hpp"
#include "Models/Lessons/LessonRequests.hpp"
#include "Models/Lessons/LessonsFeed.hpp"
#include "Models/Lessons/MapRect.hpp"
#include "Models/Lessons/TutorLesson.hpp"

namespace API::Lessons {

// Decoded on a worker thread (it runs to tens of megabytes); the caller resumes on its own.
QCoro::Task<LessonsFeedResponse> feed();

QCoro::Task<TodaysDropResponse> todaysDrop();
// The lessons pinned within a region or a visible map area; each argument only when given, and
// none of them checked or bounded.
QCoro::Task<ExploreLessonsResponse> explore(std::optional<std::int64_t> limit = std::nullopt,
                                            std::optional<QString> regionId = std::nullopt,
                                            std::optional<MapRect> mapRect = std::nullopt);
QCoro::Task<FavoriteLessonsResponse> favorites();
// The lesson out of its envelope.
QCoro::Task<TutorLesson> fullLesson(QString lessonId);

// Any 2xx answer is success; its body is not read.
QCoro::Task<void> markCurrent(QString lessonId);
QCoro::Task<RegisterCaptionShadowsResponse> registerCaptionShadows(std::vector<QString> captionSegmentIds,
                                                                   QString lessonId);
QCoro::Task<RegisterDrillLineViewsResponse> registerDrillLineViews(std::vector<QString> speakingDrillLineIds,
                                                                   QString lessonId);
// The answer's bytes as they came, not decoded.
QCoro::Task<QByteArray> setFavorite(QString lessonId, bool isFavorited);
// Sends the given values, each under its own name (`{.currentSection = "shadowing", .rating = 4}`),
// unchanged; none given sends an empty object.
QCoro::Task<LessonProgress> updateProgress(QString lessonId, UpdateLessonInteractionPayload progress);

// The query of explore(): "limit", "region_id" and the map area's north-east and south-west
// corners ("ne_lat", "ne_lng", "sw_lat", "sw_lng") as the shortest decimal text of each degree
// value; absent when nothing is given.
APIClient::Query exploreQuery(std::optional<std::int64_t> limit, const std::optional<QString>& regionId,
                              const std::optional<MapRect>& mapRect);

}  // namespace API::Lessons
