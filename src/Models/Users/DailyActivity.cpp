/*
 * Makes daily study records on the device, shapes one into the body reported to the service, and
 * reads loosely typed date values. The sample days are built through the same factory as other
 * local records, and the sample history picks from them by position, so the two depend on one
 * order. The two date readers share one pattern: a ready date passes through, a JSON text is
 * parsed, and whatever else comes in gives nothing.
 */
#include "Models/Users/DailyActivity.hpp"

#include <array>
#include <chrono>

#include "Foundation/UUID.hpp"

namespace {

// The day n days before the given one, on the Gregorian calendar.
LocalDay daysBefore(const LocalDay& day, int n) {
    using namespace std::chrono;
    // Going through a serial day count lets the subtraction cross month and year ends: one day
    // before 2025-03-01 comes out as 2025-02-28.
    const sys_days start = year_month_day{year{static_cast<int>(day.year)}, month{static_cast<unsigned>(day.month)},
                                          std::chrono::day{static_cast<unsigned>(day.day)}};
    const year_month_day back{start - days{n}};
    return LocalDay{static_cast<int>(back.year()), static_cast<unsigned>(back.month()),
                    static_cast<unsigned>(back.day())};
}

}  // namespace

DailyUserActivity DailyUserActivity::local(std::optional<std::int64_t> minutesGoal, std::optional<std::string> id,
                                           std::optional<LocalDay> date, std::int64_t secondsImmersed,
                                           bool didReachImmersionGoal, std::int64_t skipsUsed) {
    // The lesson videos and both service times keep their defaults, since no argument sets them.
    DailyUserActivity activity;
    activity.id = id ? std::move(*id) : UUID::randomString();
    activity.date = date.value_or(LocalDay::today());
    activity.minutesGoal = minutesGoal;
    activity.secondsImmersed = secondsImmersed;
    activity.didReachImmersionGoal = didReachImmersionGoal;
    activity.skipsUsed = skipsUsed;
    return activity;
}

std::vector<DailyUserActivity> DailyUserActivity::previewDays() {
    struct Sample {
        const char* id;
        int daysBack;
        std::int64_t seconds;
    };
    // The order is relied on: UserActivityHistory::preview takes entries 2 to 7 by index.
    static constexpr std::array<Sample, 8> kSamples{{
        {"preview-day-today-0", 0, 0},
        {"preview-day-today-120", 0, 120},
        {"preview-day-today-1000", 0, 1000},
        {"preview-day-1", 1, 300},
        {"preview-day-2", 2, 600},
        {"preview-day-4", 4, 900},
        {"preview-day-7", 7, 1000},
        {"preview-day-14", 14, 450},
    }};
    // Built once, on first use: every later read sees the same days.
    static const std::vector<DailyUserActivity> days = [] {
        // Read once, so that all samples count back from the same day even if midnight passes
        // while the list is built.
        const LocalDay today = LocalDay::today();
        std::vector<DailyUserActivity> made;
        // The goal of 15 minutes is 900 seconds, and reaching it exactly counts: the sample with
        // 900 seconds meets it, the one with 600 does not.
        for (const Sample& sample : kSamples)
            made.push_back(
                local(15, sample.id, daysBefore(today, sample.daysBack), sample.seconds, sample.seconds >= 15 * 60));
        return made;
    }();
    return days;
}

UserActivityHistory UserActivityHistory::preview() {
    // Newest first: today with 1,000 seconds, then one, two, four, seven and fourteen days back.
    static const UserActivityHistory history = [] {
        const auto days = DailyUserActivity::previewDays();
        // Entries 0 and 1 are the other two versions of today; leaving them out keeps one record
        // per day.
        return UserActivityHistory{{days[2], days[3], days[4], days[5], days[6], days[7]}};
    }();
    return history;
}

CreateDailyUserActivityPayload CreateDailyUserActivityPayload::from(const DailyUserActivity& activity) {
    return {.id = activity.id,
            .secondsImmersed = activity.secondsImmersed,
            .didReachImmersionGoal = activity.didReachImmersionGoal,
            .minutesGoal = activity.minutesGoal,
            .date = activity.date.description()};
}

std::optional<Date> dateFromISOTimestamp(const std::optional<LooseDateValue>& value) {
    if (!value) return std::nullopt;
    if (const Date* date = std::get_if<Date>(&*value)) return *date;
    // With Date ruled out, JSONValue is the alternative left, so this get finds it.
    const JSONValue& json = std::get<JSONValue>(*value);
    if (!json.isString()) return std::nullopt;
    return DateFormat::parseInternetDateTime(json.asString());
}

std::optional<Date> dateFromDayString(const std::optional<LooseDateValue>& value) {
    if (!value) return std::nullopt;
    if (const Date* date = std::get_if<Date>(&*value)) return *date;
    const JSONValue& json = std::get<JSONValue>(*value);
    if (!json.isString()) return std::nullopt;
    auto day = LocalDay::parse(json.asString());
    if (!day) return std::nullopt;
    // Parsing checks only the shape, so numbers out of range still roll over here: "2025-13-01"
    // gives the start of 2026-01-01. Only numbers beyond the limits of date() give nothing.
    return day->date();
}
