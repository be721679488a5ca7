/*
 * Converts between millisecond UTC time points and fixed-width date text. Parsing reads digit
 * fields into a checked calendar day, adds the time of day and takes off the zone offset;
 * formatting floors to whole seconds and splits them back into fields. Both directions rely on the
 * same character positions, so a change to the layout must be made in each.
 */
#include "Foundation/Date.hpp"

#include <cstdio>

namespace {
using namespace std::chrono;

// Reads exactly count ASCII digits from position at; signs and spaces fail. out is written only on
// success.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

std::optional<sys_days> validDay(int y, int m, int d) {
    year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    // Without this check the conversion would roll an impossible day over: 2023-02-29 would become
    // 1 March.
    if (!ymd.ok()) return std::nullopt;
    return sys_days{ymd};
}

// Reads "yyyy-MM-dd" at the start of text.
std::optional<sys_days> readDay(std::string_view text) {
    int y = 0, m = 0, d = 0;
    if (text.size() < 10 || !digits(text, 0, 4, y) || text[4] != '-' || !digits(text, 5, 2, m) || text[7] != '-' ||
        !digits(text, 8, 2, d))
        return std::nullopt;
    return validDay(y, m, d);
}
}  // namespace

namespace DateFormat {

std::optional<Date> parseInternetDateTime(std::string_view text) {
    auto day = readDay(text);
    // Twenty characters is the shortest form, the one ending in "Z". The size test must precede
    // text[10], since readDay vouches for only ten, and it covers the fixed positions read below.
    if (!day || text.size() < 20 || text[10] != 'T') return std::nullopt;
    int hh = 0, mm = 0, ss = 0;
    if (!digits(text, 11, 2, hh) || text[13] != ':' || !digits(text, 14, 2, mm) || text[16] != ':' ||
        !digits(text, 17, 2, ss))
        return std::nullopt;
    // A leap second, written as :60, is refused too.
    if (hh > 23 || mm > 59 || ss > 59) return std::nullopt;
    auto zone = text.substr(19);
    int offsetMinutes = 0;
    if (zone == "Z") {
        offsetMinutes = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        int oh = 0, om = 0;
        if (!digits(zone, 1, 2, oh) || !digits(zone, 4, 2, om) || oh > 23 || om > 59) return std::nullopt;
        offsetMinutes = (oh * 60 + om) * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    auto local = time_point_cast<milliseconds>(*day) + hours{hh} + minutes{mm} + seconds{ss};
    // Local time is ahead of UTC by the offset, so it is subtracted: 09:30 at +09:00 has offset
    // 540 and becomes 00:30 UTC.
    return local - minutes{offsetMinutes};
}

std::optional<Date> parseDay(std::string_view text) {
    // readDay ignores whatever follows the tenth character, so the exact length is enforced here.
    if (text.size() != 10) return std::nullopt;
    auto day = readDay(text);
    if (!day) return std::nullopt;
    return time_point_cast<milliseconds>(*day);
}

void appendInternetDateTime(std::string& out, Date date) {
    // floor goes to the earlier second even before 1970, so the time of day never turns negative:
    // -1 ms gives 1969-12-31T23:59:59Z.
    auto secondsPoint = floor<seconds>(date);
    auto dayPoint = floor<days>(secondsPoint);
    year_month_day ymd{dayPoint};
    hh_mm_ss time{secondsPoint - dayPoint};
    const int y = static_cast<int>(ymd.year());
    // The digit writer below has four places and takes unsigned numbers: it would drop the first
    // digit of 10000 and wrap a negative year.
    if (y < 0 || y > 9999) {
        // Years the wire form does not carry keep printf's text ("-001-...", "10000-...").
        char buffer[40];
        const int length = std::snprintf(
            buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", y, static_cast<unsigned>(ymd.month()),
            static_cast<unsigned>(ymd.day()), static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
        out.append(buffer, static_cast<std::size_t>(length));
        return;
    }
    // Every body carries dates: written digit by digit, without a formatted temporary.
    char text[] = "0000-00-00T00:00:00Z";
    // Fills from the right and pads with zeros: put(5, 3, 2) writes '3' at 6, then '0' at 5.
    auto put = [&](std::size_t at, unsigned number, std::size_t width) {
        for (std::size_t i = width; i-- > 0; number /= 10) text[at + i] = static_cast<char>('0' + number % 10);
    };
    put(0, static_cast<unsigned>(y), 4);
    put(5, static_cast<unsigned>(ymd.month()), 2);
    put(8, static_cast<unsigned>(ymd.day()), 2);
    put(11, static_cast<unsigned>(time.hours().count()), 2);
    put(14, static_cast<unsigned>(time.minutes().count()), 2);
    put(17, static_cast<unsigned>(time.seconds().count()), 2);
    // sizeof counts the terminating null, which must not reach out.
    out.append(text, sizeof text - 1);
}

std::string formatInternetDateTime(Date date) {
    std::string text;
    appendInternetDateTime(text, date);
    return text;
}

// Checks no ranges: hour 24 simply lands on the next midnight, and the calendar fields must name a
// real day.
Date makeDate(int y, unsigned m, unsigned d, int hour, int minute, int second) {
    sys_days date{year_month_day{year{y}, month{m}, std::chrono::day{d}}};
    return time_point_cast<milliseconds>(date) + hours{hour} + minutes{minute} + seconds{second};
}

}  // namespace DateFormat
