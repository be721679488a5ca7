/*
 * Converts between instants, calendar days, times of day and their wire text. Both parsers split
 * the text into pieces and read each as a whole integer, without checking calendar ranges; the
 * writers pad the numbers back to a fixed form. Conversions to and from instants go through the C
 * library in the current time zone, with one UTC variant. The decoders build on the parsers and
 * add the stricter checks, throwing when a value cannot be represented. The 12-hour display text
 * comes from ICU and falls back to the plain form when ICU fails.
 */
#include "Models/Users/Days.hpp"
#include "Codec/Codable.hpp"
#include "Codec/Diagnostics.hpp"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Foundation/Locale.hpp"
#include "Models/RecordEquality.hpp"

namespace {

// Added to a day sent as a number to get Unix time, so the number 0 becomes 978307200.
constexpr std::int64_t kReferenceDateSeconds = 978307200;  // 2001-01-01T00:00:00Z

// The pieces are views into the given text and last only as long as it does. Empty pieces are
// dropped, so "2025--03-07" still gives three, and a leading "-" is lost as a separator rather
// than kept as a sign.
std::vector<std::string_view> pieces(std::string_view text, char separator) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    // The start may equal the size, after a trailing separator or for an empty text; that pass
    // adds nothing and moves the start past the end, which stops the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// A base-10 integer, whole text, an optional leading "+" or "-".
std::optional<std::int64_t> integer(std::string_view text) {
    // std::from_chars takes a leading "-" but not a "+", so the plus is removed by hand. Without
    // the second test "+-5" would then read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be the end of the text, which refuses "7a"; a number too large for 64 bits
    // arrives as an error.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The width includes the sign, as in printf: -5 at width 4 gives "-005". A number longer than the
// width is not cut.
std::string padded(std::int64_t value, int width) {
    // The magnitude in unsigned arithmetic: the smallest integer has no positive counterpart.
    const std::uint64_t magnitude =
        value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string sign = value < 0 ? "-" : "";
    int pad = width - static_cast<int>(digits.size() + sign.size());
    return sign + std::string(pad > 0 ? static_cast<std::size_t>(pad) : 0, '0') + digits;
}

std::optional<LocalDay> dayOf(std::time_t seconds, bool utc) {
    std::tm parts{};
    if (!(utc ? gmtime_r(&seconds, &parts) : localtime_r(&seconds, &parts))) return std::nullopt;
    // std::tm counts years from 1900 and months from 0.
    return LocalDay{parts.tm_year + 1900LL, parts.tm_mon + 1LL, static_cast<std::int64_t>(parts.tm_mday)};
}

}  // namespace

std::string LocalDay::description() const { return padded(year, 4) + "-" + padded(month, 2) + "-" + padded(day, 2); }

LocalDay LocalDay::fromDate(Date date) {
    // Rounding down matters before 1970: half a second before the epoch belongs to second -1 and
    // so to the previous day in UTC, whereas cutting the fraction off would give second 0.
    auto seconds = static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(date).time_since_epoch().count());
    // An instant the C library cannot convert gives the day 0-0-0 rather than an error.
    return dayOf(seconds, false).value_or(LocalDay{});
}

LocalDay LocalDay::fromDateUTC(Date date) {
    auto seconds = static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(date).time_since_epoch().count());
    return dayOf(seconds, true).value_or(LocalDay{});
}

LocalDay LocalDay::today() {
    return fromDate(std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()));
}

Date LocalDay::startDate() const {
    std::tm parts{};
    // The numbers must fit an int here; date() is the form that checks them first.
    parts.tm_year = static_cast<int>(year - 1900);
    parts.tm_mon = static_cast<int>(month - 1);
    parts.tm_mday = static_cast<int>(day);
    // A negative value lets mktime work out whether daylight saving time applies on that day; a
    // fixed 0 could move the start by an hour in summer.
    parts.tm_isdst = -1;
    std::time_t seconds = std::mktime(&parts);
    return Date{std::chrono::seconds{seconds}};
}

std::optional<Date> LocalDay::date() const {
    // Months beyond twelve roll into the year, as the calendar does; checked in 64 bits first
    // so the calendar only ever sees numbers it can hold.
    constexpr std::int64_t kYearLimit = 200'000'000;
    constexpr std::int64_t kOffsetLimit = 1'000'000'000;
    // Tested before any arithmetic, so that month - 1 cannot overflow and the day fits an int.
    if (month < -kOffsetLimit || month > kOffsetLimit || day < -kOffsetLimit || day > kOffsetLimit) return std::nullopt;
    if (year < -kYearLimit || year > kYearLimit) return std::nullopt;
    std::int64_t monthIndex = month - 1;
    // Division rounding down, so months below 1 borrow from the year: month 0 has index -1 and
    // carry -1, which makes it December of the year before. Month 13 has index 12 and carry 1,
    // which makes it January of the next.
    std::int64_t carry = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
    std::int64_t normalizedYear = year + carry;
    // Checked again because the carry can push a year at the limit beyond it, as with year
    // 200,000,000 and month 13.
    if (normalizedYear < -kYearLimit || normalizedYear > kYearLimit) return std::nullopt;
    std::tm parts{};
    parts.tm_year = static_cast<int>(normalizedYear - 1900);
    parts.tm_mon = static_cast<int>(monthIndex - carry * 12);
    parts.tm_mday = static_cast<int>(day);
    parts.tm_isdst = -1;
    // The result -1 is also a valid instant, one second before the epoch, so only errno tells a
    // failure apart; it must be cleared first or an old value could be mistaken for one.
    errno = 0;
    std::time_t seconds = std::mktime(&parts);
    if (seconds == static_cast<std::time_t>(-1) && errno == EOVERFLOW) return std::nullopt;
    return Date{std::chrono::seconds{seconds}};
}

std::optional<LocalDay> LocalDay::parse(std::string_view text) {
    // The first ten characters, counted as characters rather than bytes.
    std::size_t bytes = 0;
    for (int characters = 0; bytes < text.size() && characters < 10; ++characters) {
        auto lead = static_cast<unsigned char>(text[bytes]);
        // The lead byte of a UTF-8 character gives its length. A character cut off at the end can
        // carry the count past the text, hence the std::min below.
        bytes += lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    }
    auto parts = pieces(text.substr(0, std::min(bytes, text.size())), '-');
    // "2025-03-07T10:00:00Z" is cut to "2025-03-07" and gives three pieces; "2025-03" gives two
    // and is refused.
    if (parts.size() != 3) return std::nullopt;
    auto y = integer(parts[0]), m = integer(parts[1]), d = integer(parts[2]);
    if (!y || !m || !d) return std::nullopt;
    return LocalDay{*y, *m, *d};
}

std::string TimeOfDay::timeString() const { return padded(hour, 2) + ":" + padded(minute, 2); }

std::optional<TimeOfDay> TimeOfDay::parse(std::string_view text) {
    auto parts = pieces(text, ':');
    // "07:30:00" reads as 7 and 30. The numbers are not held to a clock's range.
    if (parts.size() < 2) return std::nullopt;
    auto h = integer(parts[0]), m = integer(parts[1]);
    if (!h || !m) return std::nullopt;
    return TimeOfDay{*h, *m};
}

std::string TimeOfDay::displayText() const {
    auto languages = Locale::preferredLanguages();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(languages.empty() ? "en" : languages.front(), status);
    // ICU calls do nothing once the status holds a failure, so it is reset before English takes
    // the place of an unreadable language tag.
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        locale = icu::Locale("en");
    }
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return timeString();
    // The letters ask for a day period, a 12-hour hour and two-digit minutes; ICU returns them in
    // the order and with the separators the locale uses.
    icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("ahmm"), status);
    if (U_FAILURE(status)) return timeString();
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status)) return timeString();
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    // The calendar takes ownership of the zone it is given, so it gets a clone while the
    // unique_ptr keeps the original.
    icu::GregorianCalendar calendar(zone->clone(), locale, status);
    // Clearing removes the current time, milliseconds included, before the fields are set. The
    // date is only a carrier, as the pattern shows none of it; ICU months start at 0.
    calendar.clear();
    calendar.set(2001, 0, 1, static_cast<int32_t>(hour), static_cast<int32_t>(minute), 0);
    format.setCalendar(calendar);
    UDate when = calendar.getTime(status);
    if (U_FAILURE(status)) return timeString();
    icu::UnicodeString text;
    format.format(when, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<std::pair<int, int>> nextScheduledDay(const std::vector<int>& weekdays, std::optional<TimeOfDay> time,
                                                    const DateHelpers::Calendar& calendar, Date current) {
    // An absent time is passed on as absent, which leaves the default hour to DateHelpers.
    std::optional<std::pair<std::int64_t, std::int64_t>> hourAndMinute;
    if (time) hourAndMinute = std::pair{time->hour, time->minute};
    return DateHelpers::nextScheduledDay(weekdays, hourAndMinute, calendar, current);
}

std::size_t std::hash<LocalDay>::operator()(const LocalDay& d) const noexcept {
    std::size_t seed = std::hash<std::int64_t>{}(d.year);
    // Covers the same three fields as equality, so equal days have equal hashes.
    for (auto part : {d.month, d.day}) Records::hashCombine(seed, std::hash<std::int64_t>{}(part));
    return seed;
}

void codec::Coding<LocalDay>::decode(Decoder& d, Element e, LocalDay& out) {
    if (e.is_string()) {
        // A day whose written form reads back as another day (a five-digit year or a three-digit
        // day makes the form longer than the ten characters read) is refused, as a number is; so
        // is a five-digit year, whose first ten characters already cut its day short.
        auto day = LocalDay::parse(e.get_string().value_unsafe());
        // "2025-3-7" is written as "2025-03-07" and reads back equal, so it passes. "2025-3-100"
        // is written as "2025-03-100", whose first ten characters name day 10, so it is refused.
        if (day && day->year >= 0 && day->year <= 9999 && LocalDay::parse(day->description()) == day) {
            out = *day;
            return;
        }
    } else if (e.is_number()) {
        double seconds = 0;
        Coding<double>::decode(d, e, seconds);
        const double since1970 = seconds + static_cast<double>(kReferenceDateSeconds);
        // Instants no calendar can name fail the decode rather than wrap around.
        if (std::isfinite(since1970) && std::fabs(since1970) < 1e15) {
            // A year the wire form cannot write back ("-001-...", "10000-...") is refused too.
            auto day = dayOf(static_cast<std::time_t>(std::floor(since1970)), false);
            if (day && day->year >= 1 && day->year <= 9999) {
                out = *day;
                return;
            }
        }
    }
    // Null, other kinds of value and the refused strings and numbers all end here, with the output
    // left untouched.
    d.throwDataCorrupted("Cannot decode LocalDay");
}

void codec::Coding<TimeOfDay>::decode(Decoder& d, Element e, TimeOfDay& out) {
    std::string text;
    Coding<std::string>::decode(d, e, text);
    if (auto time = TimeOfDay::parse(text)) {
        out = *time;
        return;
    }
    d.throwDataCorrupted("Invalid TIME format: " + codec::diagnostics::maskedExcerpt(text));
}
