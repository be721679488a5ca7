#pragma once

// The catalogue's videos and a learner's dealings with them: flag a caption, read a lexicon,
// read and update the daily assignments, list favourite and suggested videos, page through past
// weeks, read a week of lessons, import a video and follow the import, and record the learner's
// interaction with a video.

#include <cstdint>
#include <optional>

#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "Foundation/URL.hpp"
#include "Models/Content/ContentItem.hpp"
#include "Models/Content/ContentRequests.hpp"
#include "Models/Content/Favorites.hpp"
#include "Models/Lessons/ContentInteraction.hpp"
#include "Models/Lessons/TutorWeeks.hpp"
#include "Models/Lessons/WeeklyContent.hpp"
#include "Models/Users/DailyActivity.hpp"
#include "Models/Vocabulary/Lexicon.hpp"

namespace API::Content {

// Any 2xx answer is success; its body is not read.
QCoro::Task<void> flag(QString contentId, QString captionSegmentId, std::optional<QString> userMessage = std::nullopt);
QCoro::Task<ContentLexicon> lexicon(QString contentId);
QCoro::Task<DailyAssignmentsResponse> dailyAssignments();
QCoro::Task<FavoriteContentData> favorites();
// "cursor" only when one is given (an empty one included).
QCoro::Task<PaginatedContentData> suggested(std::optional<QString> cursor, std::int64_t limit);
QCoro::Task<RewindWeeksResponse> rewind(std::int64_t limit, std::int64_t offset);
// "week_start" as given, only when given; "rewind" only when asked for; no query otherwise.
QCoro::Task<WeeklyContentResponse> weekly(std::optional<QString> weekStart = std::nullopt, bool rewind = false);
// Sends the address's text exactly as it is held.
QCoro::Task<ImportContentResponse> importContent(URL url);
QCoro::Task<ImportStatusResponse> importStatus(QString importJobId);
QCoro::Task<ContentItem> upsertInteraction(UserContentInteraction interaction, QString contentId);
// Sends only the values given; none sends an empty object.
QCoro::Task<UserActivityHistory> updateDailyAssignment(QString assignmentId, std::optional<bool> didComplete,
                                                       std::optional<std::int64_t> rating,
                                                       std::optional<QString> feedback);

}  // namespace API::Content
