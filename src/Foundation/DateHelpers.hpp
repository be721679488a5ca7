#pragma once

// Small, stateless helpers on dates that screens share: Monday-first weekday symbols, elapsed
// and same-day tests, short "time ago" texts, day labels, weekly schedules and duration texts.
// Each call makes its own ICU formatter; nothing is kept between calls. "now" is the current
// moment unless a caller (a test) passes another.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/Date.hpp"

namespace DateHelpers {

// A Gregorian calendar in a time zone (an IANA name; empty: the system's).
struct Calendar {
    std::string timeZone;
    static Calendar current() { return {}; }
};

Date now();

// Short ("Mon" ... "Sun") and very short ("M" ... "S") weekday symbols of the current locale,
// Monday first.
std::vector<std::string> weekdaySymbolsFromMonday();
std::vector<std::string> veryShortWeekdaySymbolsFromMonday();

// Whether date is at or after the current moment minus minutes.
bool isWithinLast(Date date, double minutes, Date current = now());

// Whether both fall on the same year, month and day of the calendar.
bool isSameDay(Date a, Date b, const Calendar& calendar = Calendar::current());

// 1 January 2000, 00:00, in the calendar's time zone.
Date firstOfJanuary2000(const Calendar& calendar = Calendar::current());

// "just now" under a minute (and for the future), else "5m", "3h", "6d", "2w".
std::string shortTimeAgo(Date date, Date current = now());

// "Today" / "Yesterday" (by the current moment), else weekday, month and day, with the year
// when it differs from the reference date's ("Friday, Mar 7" / "Friday, Mar 7, 2024").
std::string dayHeaderLabel(Date date, Date reference, const Calendar& calendar, const std::string& locale,
                           Date current = now());
// Abbreviated month and day, with the year when it differs from the reference date's.
std::string shortDateLabel(Date date, Date reference, const Calendar& calendar, const std::string& locale);
// "Today" / "Yesterday", the weekday two to six days before the reference date, else a named
// relative text ("last week", "2 weeks ago", "tomorrow") against the current moment.
std::string recentDayLabel(Date date, Date reference, const Calendar& calendar, const std::string& locale,
                           Date current = now());

// 1 = Monday ... 7 = Sunday.
int mondayBasedWeekday(Date date, const Calendar& calendar = Calendar::current());

// Within the coming seven days, the next day of a weekly plan on the given Monday-based
// weekdays at the given time (hour, minute; 04:00 when absent): (days from today, weekday).
// Today counts only while its time has not come.
std::optional<std::pair<int, int>> nextScheduledDay(const std::vector<int>& weekdays,
                                                    std::optional<std::pair<std::int64_t, std::int64_t>> time,
                                                    const Calendar& calendar = Calendar::current(),
                                                    Date current = now());

// "90m" in English: minutes only, abbreviated, in the current locale.
std::string abbreviatedMinutesText(std::int64_t minutes);
// "45 min" when the interface language is English, else the localised short measurement.
std::string minutesText(std::int64_t minutes);
// The localised short measurement in seconds ("30 sec").
std::string secondsText(std::int64_t seconds);

}  // namespace DateHelpers
