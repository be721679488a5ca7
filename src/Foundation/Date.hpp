#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// A point in time, to the millisecond, on the proleptic Gregorian calendar in UTC. The
// millisecond clock covers every year a four-digit date can name.
using Date = std::chrono::sys_time<std::chrono::milliseconds>;

namespace DateFormat {

// RFC 3339 internet date-time without fractional seconds: "2024-03-01T09:30:00Z" or with a
// signed offset "+09:00". Anything else, fractional seconds included, gives nothing.
std::optional<Date> parseInternetDateTime(std::string_view text);

// A plain calendar day "yyyy-MM-dd", read as midnight UTC of that day.
std::optional<Date> parseDay(std::string_view text);

// "yyyy-MM-ddTHH:mm:ssZ" in UTC; fractions of a second are dropped.
std::string formatInternetDateTime(Date date);
// The same text, appended to out.
void appendInternetDateTime(std::string& out, Date date);

// Builds a date from UTC calendar fields (tests and samples).
Date makeDate(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0);

}  // namespace DateFormat
