#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/JSONValue.hpp"
#include "Models/Content/MiniContentItem.hpp"
#include "Models/RecordEquality.hpp"
#include "Models/Users/Days.hpp"

// One learner's study on one calendar day, as the service keeps it: seconds studied against the
// day's goal, the daily-lesson videos completed and the skips used. The client keeps the records
// as received; it neither sorts, merges nor sums them.
struct DailyUserActivity {
    std::string id;
    LocalDay date;
    std::optional<std::int64_t> minutesGoal;
    std::int64_t secondsImmersed = 0;
    bool didReachImmersionGoal = false;
    std::vector<MiniContentItem> completedDailyLessonContent;  // absent or null: none
    std::int64_t skipsUsed = 0;                                // absent or null: 0
    std::optional<Date> createdAt;
    std::optional<Date> updatedAt;

    // A record made on the device: a fresh random id and today unless given; no videos and no
    // service times.
    static DailyUserActivity local(std::optional<std::int64_t> minutesGoal,
                                   std::optional<std::string> id = std::nullopt,
                                   std::optional<LocalDay> date = std::nullopt, std::int64_t secondsImmersed = 0,
                                   bool didReachImmersionGoal = false, std::int64_t skipsUsed = 0);

    // Sample days for design-time previews: today three times (0, 120 and 1,000 seconds), then
    // one, two, four, seven and fourteen days back, all with a 15-minute goal.
    static std::vector<DailyUserActivity> previewDays();
};
BOOST_DESCRIBE_STRUCT(DailyUserActivity, (),
                      (id, date, minutesGoal, secondsImmersed, didReachImmersionGoal, completedDailyLessonContent,
                       skipsUsed, createdAt, updatedAt))
TAVLIO_EQUATABLE(DailyUserActivity)

template <>
struct codec::CodingTraits<DailyUserActivity> {
    static constexpr auto defaulted =
        codec::members(&DailyUserActivity::completedDailyLessonContent, &DailyUserActivity::skipsUsed);
};

// A list of days in the service's order: the language profile's history and the answer of the
// activity endpoints.
struct UserActivityHistory {
    std::vector<DailyUserActivity> dailyActivities;

    // Six sample days, newest first.
    static UserActivityHistory preview();
};
BOOST_DESCRIBE_STRUCT(UserActivityHistory, (), (dailyActivities))

// The body that reports one day's activity: only the five fields the service takes.
struct CreateDailyUserActivityPayload {
    std::string id;
    std::int64_t secondsImmersed = 0;
    bool didReachImmersionGoal = false;
    std::optional<std::int64_t> minutesGoal;
    std::string date;  // the day's wire text "%04d-%02d-%02d"

    static CreateDailyUserActivityPayload from(const DailyUserActivity& activity);
};
BOOST_DESCRIBE_STRUCT(CreateDailyUserActivityPayload, (),
                      (id, secondsImmersed, didReachImmersionGoal, minutesGoal, date))

// A loosely typed value handed over by another client: a date already, or a JSON value.
using LooseDateValue = std::variant<Date, JSONValue>;

// A date value unchanged; a text read as an RFC 3339 date-time with a "Z" or an offset and no
// fractional seconds; anything else (a date-only text, a number, nothing) gives nothing.
std::optional<Date> dateFromISOTimestamp(const std::optional<LooseDateValue>& value);
// A date value unchanged; a text read like a LocalDay (its first ten characters) and turned into
// the start of that day in the current time zone, nothing when no calendar can form it; any
// other value gives nothing.
std::optional<Date> dateFromDayString(const std::optional<LooseDateValue>& value);
