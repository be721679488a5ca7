/*
 * Writes the texts that tell when a live session starts: a countdown by elapsed time and a label
 * by calendar day. Both look up a localized pattern and fill in arguments already turned into
 * text. dayLabel settles today and tomorrow by the system clock first, so the caller's now affects
 * only the branches after them.
 */
#include "Models/Lessons/LiveSession.hpp"

#include <chrono>
#include <cstdint>

#include "Foundation/Localization.hpp"
#include "Models/Users/Days.hpp"

namespace {

std::string localized(std::string_view key, const std::vector<std::string>& arguments) {
    return Localization::format(Localization::localizedString(key, Localization::kLocalizable), arguments);
}

// Calendar days from the day of from to the day of to in the current time zone.
std::int64_t dayDistance(Date from, Date to) {
    // Each date becomes a day number before subtracting, so the result counts midnights crossed,
    // not spans of 24 hours: 23:50 to 00:10 the next day is 1.
    auto days = [](Date date) {
        const LocalDay day = LocalDay::fromDate(date);
        const std::chrono::year_month_day ymd{std::chrono::year(static_cast<int>(day.year)),
                                              std::chrono::month(static_cast<unsigned>(day.month)),
                                              std::chrono::day(static_cast<unsigned>(day.day))};
        return std::chrono::sys_days(ymd).time_since_epoch().count();
    };
    return static_cast<std::int64_t>(days(to)) - static_cast<std::int64_t>(days(from));
}

}  // namespace

std::string LiveSession::countdownLabel(Date now) const {
    const auto ahead = startsAt - now;
    if (ahead <= Date::duration::zero()) return localized("Starting soon", {});
    // Whole minutes, cut toward zero; days and hours are cut the same way.
    const std::int64_t minutes = std::chrono::duration_cast<std::chrono::minutes>(ahead).count();
    // For 3065 minutes this gives 51 hours, shown as 2d 3h with the last 5 minutes dropped; 245
    // minutes give 4h 5m.
    const std::int64_t hours = minutes / 60;
    if (hours >= 24)
        return localized("Starts in %lldd %lldh", {std::to_string(hours / 24), std::to_string(hours % 24)});
    if (hours == 0) return localized("Starts in %lldm", {std::to_string(minutes)});
    return localized("Starts in %lldh %lldm", {std::to_string(hours), std::to_string(minutes % 60)});
}

std::string LiveSession::dayLabel(Date now) const {
    const std::string time = timeFormatter().string(startsAt);
    // Today and tomorrow follow the system clock, not now.
    const auto clock = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    const std::int64_t fromToday = dayDistance(clock, startsAt);
    if (fromToday == 0) return localized("Today, %@", {time});
    if (fromToday == 1) return localized("Tomorrow, %@", {time});
    const std::int64_t distance = dayDistance(now, startsAt);
    // With now on a Monday, that week's Friday is 4 days off and reads "This"; the following one
    // is 11 off and reads "Next". Past sessions, with a negative distance, and those 14 or more
    // days ahead get the date instead.
    if (distance >= 2 && distance <= 13) {
        const std::string weekday = DateFormatter::withPattern("EEEE").string(startsAt);
        return localized(distance <= 6 ? "This %@, %@" : "Next %@, %@", {weekday, time});
    }
    return localized("%@, %@", {DateFormatter::withPattern("MMM d").string(startsAt), time});
}

const DateFormatter& LiveSession::timeFormatter() {
    static const DateFormatter formatter = DateFormatter::shortTime();
    return formatter;
}
