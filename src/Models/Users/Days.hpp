#pragma once

// Dates and times without a time zone of their own: a calendar day as the service names it
// ("2025-03-07") and an hour and minute of the day ("07:30"). Both are read leniently and
// written in one fixed form.

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <utility>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/JSONValue.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/DateHelpers.hpp"

struct LocalDay {
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;

    // "%04d-%02d-%02d"; larger numbers print in full.
    std::string description() const;

    // The day of an instant in the current time zone (Gregorian calendar), or in UTC.
    static LocalDay fromDate(Date date);
    static LocalDay fromDateUTC(Date date);
    static LocalDay today();
    bool isToday() const { return *this == today(); }
    // The instant this day begins in the current time zone; the numbers are not checked, so
    // month 13 rolls into the next year as the calendar does.
    Date startDate() const;
    // The same instant, or nothing for numbers no calendar can form (a year beyond some 200
    // million either way, a month or day offset beyond a billion).
    std::optional<Date> date() const;

    // The lenient reading of the wire text: the first ten characters split at "-" (empty pieces
    // dropped), exactly three base-10 integers. Nothing otherwise.
    static std::optional<LocalDay> parse(std::string_view text);

    auto operator<=>(const LocalDay&) const = default;
};
BOOST_DESCRIBE_STRUCT(LocalDay, (), (year, month, day))

struct TimeOfDay {
    std::int64_t hour = 0;
    std::int64_t minute = 0;

    // "%02d:%02d".
    std::string timeString() const;
    // The time as the user's locale shows a 12-hour clock ("7:30 AM" in US English).
    std::string displayText() const;

    // At least two ":"-separated pieces (empty ones dropped) whose first two are base-10
    // integers; further pieces are ignored.
    static std::optional<TimeOfDay> parse(std::string_view text);

    bool operator==(const TimeOfDay&) const = default;
};
BOOST_DESCRIBE_STRUCT(TimeOfDay, (), (hour, minute))

// The next day, within the coming week, of a weekly plan on the given Monday-based weekdays at
// time (04:00 when absent): (days from today, weekday).
std::optional<std::pair<int, int>> nextScheduledDay(
    const std::vector<int>& weekdays, std::optional<TimeOfDay> time,
    const DateHelpers::Calendar& calendar = DateHelpers::Calendar::current(), Date current = DateHelpers::now());

template <>
struct std::hash<LocalDay> {
    std::size_t operator()(const LocalDay& day) const noexcept;
};

template <>
struct codec::Coding<LocalDay> {
    // A string by its first ten characters, when the day it names writes back as itself (a
    // year of at most four digits, a month and a day of at most two); otherwise a number of seconds since 2001-01-01 UTC
    // read in the current time zone, within years 1 to 9999; otherwise, null included,
    // "Cannot decode LocalDay".
    static constexpr bool acceptsNull = true;
    static constexpr std::string_view expectedType = "String";
    static void decode(Decoder& d, Element e, LocalDay& out);
    static JSONValue encode(Encoder&, const LocalDay& value) { return JSONValue(value.description()); }
};

template <>
struct codec::Coding<TimeOfDay> {
    static constexpr std::string_view expectedType = "String";
    static void decode(Decoder& d, Element e, TimeOfDay& out);
    static JSONValue encode(Encoder&, const TimeOfDay& value) { return JSONValue(value.timeString()); }
};
