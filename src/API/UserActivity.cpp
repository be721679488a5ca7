/*
 * Fetches the activity history and posts one day's activity, which
 * CreateDailyUserActivityPayload::from first reduces to the fields to be sent; nothing is stored
 * here.
 */
#include "API/UserActivity.hpp"

#include "API/APIClient.hpp"

QCoro::Task<UserActivityHistory> API::UserActivity::history() {
    return APIClient::fetch<UserActivityHistory>({.path = "/user-activity/history"});
}

QCoro::Task<DailyUserActivity> API::UserActivity::create(DailyUserActivity activity) {
    return APIClient::fetch<DailyUserActivity>(
        {.method = HTTPMethod::POST,
         .path = "/user-activity",
         .body = APIClient::body(CreateDailyUserActivityPayload::from(activity))});
}
