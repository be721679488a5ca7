#pragma once

// The learner's daily-activity history, and the report of one day's activity.

#include <qcoro6/qcoro/qcorotask.h>

#include "Models/Users/DailyActivity.hpp"

namespace API::UserActivity {

QCoro::Task<UserActivityHistory> history();
// Sends the day's five reported fields; answers with the record the service keeps.
QCoro::Task<DailyUserActivity> create(DailyUserActivity activity);

}  // namespace API::UserActivity
