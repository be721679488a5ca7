/*
 * Answers calendar questions about moments and turns moments and durations into localised text
 * through ICU. Calendar work goes through makeCalendar, which fixes the zone, and field, which
 * moves that calendar to a moment before reading one value. The day labels that offer relative
 * words try todayOrYesterday first, then choose a skeleton for formatWithSkeleton or a relative
 * phrase. Localised measurements are made in measure, which takes ownership of the ICU unit it is
 * handed. A formatting step that fails shows up as an empty text, a bare number or no label.
 */
#include "Foundation/DateHelpers.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numfmt.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/udisplaycontext.h>

#include "Foundation/Locale.hpp"

namespace DateHelpers {

namespace {

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// An empty identifier, or one ICU cannot parse as a language tag, gives English, so callers need
// no check of their own.
icu::Locale icuLocale(const std::string& identifier) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(identifier.empty() ? "en" : identifier, status);
    return U_FAILURE(status) ? icu::Locale("en") : locale;
}

// Follows the user's language, where appLocale follows the interface's; the two can differ.
// Weekday symbols and narrow minutes use this one.
icu::Locale currentLocale() {
    const auto languages = Locale::preferredLanguages();
    return icuLocale(languages.empty() ? "en" : languages.front());
}

// The application's interface language (its first preferred localization).
icu::Locale appLocale() {
    const auto localizations = Locale::preferredLocalizations();
    return icuLocale(localizations.empty() ? "en" : localizations.front());
}

// The caller owns the result; makeCalendar passes it straight to the GregorianCalendar
// constructor, which adopts it. A name ICU does not know yields its unknown zone, which behaves as
// GMT, not a null pointer.
icu::TimeZone* zoneOf(const Calendar& calendar) {
    if (calendar.timeZone.empty()) return icu::TimeZone::createDefault();
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.timeZone));
}

std::unique_ptr<icu::Calendar> makeCalendar(const Calendar& calendar, const icu::Locale& locale = icu::Locale("en")) {
    UErrorCode status = U_ZERO_ERROR;
    auto result = std::make_unique<icu::GregorianCalendar>(zoneOf(calendar), locale, status);
    return result;
}

UDate toUDate(Date date) { return static_cast<UDate>(date.time_since_epoch().count()); }

// UDate is a double of milliseconds, so it is rounded to the nearest whole one rather than cut
// off.
Date fromUDate(UDate value) { return Date{std::chrono::milliseconds{static_cast<std::int64_t>(std::llround(value))}}; }

int field(icu::Calendar& calendar, Date date, UCalendarDateFields which) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(toUDate(date), status);
    return calendar.get(which, status);
}

// Days from the day of a to the day of b in the calendar (positive when b is later).
int dayDistance(Date a, Date b, const Calendar& calendar) {
    // The Julian day number goes up at local midnight, so this counts dates, not 24-hour spans:
    // 23:50 on Monday to 00:10 on Tuesday is 1. It also runs on across month and year ends.
    auto cal = makeCalendar(calendar);
    return field(*cal, b, UCAL_JULIAN_DAY) - field(*cal, a, UCAL_JULIAN_DAY);
}

// A skeleton names only the wanted fields; the generator gives them the locale's order and
// punctuation. An ICU failure before formatting gives an empty text.
std::string formatWithSkeleton(Date date, const char* skeleton, const Calendar& calendar, const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale loc = icuLocale(locale);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(loc, status));
    if (U_FAILURE(status)) return {};
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    icu::SimpleDateFormat format(pattern, loc, status);
    if (U_FAILURE(status)) return {};
    // The format takes ownership, hence release(). Without this calendar it would print in the
    // default zone, and the day could differ from the one callers compared.
    format.adoptCalendar(makeCalendar(calendar, loc).release());
    icu::UnicodeString text;
    format.format(toUDate(date), text);
    return utf8(text);
}

// "Today" or "Yesterday" in the locale, capitalised as a label stands alone.
std::optional<std::string> todayOrYesterday(Date date, const Calendar& calendar, const std::string& locale,
                                            Date current) {
    // Zero is the same day and 1 means date is the day before current; tomorrow is -1 and gets no
    // label here.
    const int distance = dayDistance(date, current, calendar);
    if (distance != 0 && distance != 1) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icuLocale(locale), nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_FOR_STANDALONE, status);
    if (U_FAILURE(status)) return std::nullopt;
    icu::UnicodeString text;
    formatter.format(distance == 0 ? UDAT_DIRECTION_THIS : UDAT_DIRECTION_LAST, UDAT_ABSOLUTE_DAY, text, status);
    if (U_FAILURE(status) || text.isEmpty()) return std::nullopt;
    // Locales without capitalisation data for these words still begin a label with a capital.
    const UChar32 first = text.char32At(0);
    // The first character may take two UTF-16 units, so U16_LENGTH decides how much is replaced;
    // replacing one unit would split such a pair.
    text.replace(0, U16_LENGTH(first), icu::UnicodeString(u_totitle(first)));
    return utf8(text);
}

// Takes ownership of unit on every path. When ICU fails, the bare amount is returned without its
// unit.
std::string measure(std::int64_t amount, icu::MeasureUnit* unit, UMeasureFormatWidth width, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::MeasureFormat format(locale, width, status);
    if (U_FAILURE(status)) {
        // No Measure exists yet to adopt the unit, so it is freed here; further down the Measure
        // owns it and a delete would free it twice.
        delete unit;
        return std::to_string(amount);
    }
    icu::Measure measurement(icu::Formattable(static_cast<int64_t>(amount)), unit, status);
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.formatMeasures(&measurement, 1, text, position, status);
    if (U_FAILURE(status) || text.isEmpty()) return std::to_string(amount);
    return utf8(text);
}

std::vector<std::string> weekdaysFromMonday(icu::DateFormatSymbols::DtWidthType width) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(currentLocale(), status);
    int32_t count = 0;
    const icu::UnicodeString* days = symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT, width);
    std::vector<std::string> sundayFirst;
    for (int32_t i = 1; i < count; ++i) sundayFirst.push_back(utf8(days[i]));  // index 0 is empty
    // Keeps the modulo below from dividing by zero. With seven names start is (7 + 1) % 7 = 1,
    // Monday's place, and the rotation moves Sunday to the end.
    if (sundayFirst.empty()) return {};
    // First weekday 2 (Monday): start at (count + 2 - 1) mod count.
    const std::size_t start = (sundayFirst.size() + 1) % sundayFirst.size();
    std::rotate(sundayFirst.begin(), sundayFirst.begin() + static_cast<std::ptrdiff_t>(start), sundayFirst.end());
    return sundayFirst;
}

}  // namespace

Date now() { return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()); }

std::vector<std::string> weekdaySymbolsFromMonday() { return weekdaysFromMonday(icu::DateFormatSymbols::ABBREVIATED); }

std::vector<std::string> veryShortWeekdaySymbolsFromMonday() {
    return weekdaysFromMonday(icu::DateFormatSymbols::NARROW);
}

bool isWithinLast(Date date, double minutes, Date current) {
    // A date 3 minutes back gives -180000, which passes a 5-minute limit of -300000. Future dates
    // give a positive offset and pass for any non-negative minutes.
    const double offsetMs = static_cast<double>((date - current).count());
    return offsetMs >= minutes * -60.0 * 1000.0;
}

bool isSameDay(Date a, Date b, const Calendar& calendar) {
    auto cal = makeCalendar(calendar);
    return field(*cal, a, UCAL_EXTENDED_YEAR) == field(*cal, b, UCAL_EXTENDED_YEAR) &&
           field(*cal, a, UCAL_MONTH) == field(*cal, b, UCAL_MONTH) &&
           field(*cal, a, UCAL_DATE) == field(*cal, b, UCAL_DATE);
}

Date firstOfJanuary2000(const Calendar& calendar) {
    auto cal = makeCalendar(calendar);
    // A new calendar holds the current moment, and the set below leaves milliseconds alone;
    // without clear they would remain in the result.
    cal->clear();
    cal->set(2000, UCAL_JANUARY, 1, 0, 0, 0);
    UErrorCode status = U_ZERO_ERROR;
    return fromUDate(cal->getTime(status));
}

// Each step divides the one before and drops the remainder: 5400 seconds become 90 minutes, then
// "1h", and 13 days become "1w". Weeks are the largest unit, so 365 days read "52w".
std::string shortTimeAgo(Date date, Date current) {
    const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(current - date).count();
    if (seconds < 60) return "just now";
    const std::int64_t minutes = seconds / 60;
    if (minutes < 60) return std::to_string(minutes) + "m";
    const std::int64_t hours = minutes / 60;
    if (hours < 24) return std::to_string(hours) + "h";
    const std::int64_t days = hours / 24;
    if (days < 7) return std::to_string(days) + "d";
    return std::to_string(days / 7) + "w";
}

std::string dayHeaderLabel(Date date, Date reference, const Calendar& calendar, const std::string& locale,
                           Date current) {
    if (auto label = todayOrYesterday(date, calendar, locale, current)) return *label;
    auto cal = makeCalendar(calendar);
    const bool sameYear = field(*cal, date, UCAL_EXTENDED_YEAR) == field(*cal, reference, UCAL_EXTENDED_YEAR);
    return formatWithSkeleton(date, sameYear ? "EEEEMMMd" : "EEEEMMMdy", calendar, locale);
}

std::string shortDateLabel(Date date, Date reference, const Calendar& calendar, const std::string& locale) {
    auto cal = makeCalendar(calendar);
    const bool sameYear = field(*cal, date, UCAL_EXTENDED_YEAR) == field(*cal, reference, UCAL_EXTENDED_YEAR);
    return formatWithSkeleton(date, sameYear ? "MMMd" : "yMMMd", calendar, locale);
}

std::string recentDayLabel(Date date, Date reference, const Calendar& calendar, const std::string& locale,
                           Date current) {
    if (auto label = todayOrYesterday(date, calendar, locale, current)) return *label;
    // Counted from reference, not current. At seven days back the name would equal the reference's
    // own weekday, so the range ends at six.
    const int daysBack = dayDistance(date, reference, calendar);
    if (daysBack >= 2 && daysBack <= 6) return formatWithSkeleton(date, "EEEE", calendar, locale);

    // The largest calendar unit in which the date differs from the current moment, named
    // where the language has a name for it ("last week", "tomorrow").
    auto cal = makeCalendar(calendar);
    UErrorCode status = U_ZERO_ERROR;
    const UDate target = toUDate(date);
    struct Unit {
        UCalendarDateFields field;
        URelativeDateTimeUnit unit;
    };
    double amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    // Runs from the largest unit to the smallest and stops at the first with a whole step between
    // the moments. Ten days back gives year 0, month 0, week -1, hence "last week".
    for (const Unit& candidate : {Unit{UCAL_YEAR, UDAT_REL_UNIT_YEAR}, Unit{UCAL_MONTH, UDAT_REL_UNIT_MONTH},
                                  Unit{UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK}, Unit{UCAL_DATE, UDAT_REL_UNIT_DAY},
                                  Unit{UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR}, Unit{UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
                                  Unit{UCAL_SECOND, UDAT_REL_UNIT_SECOND}}) {
        // fieldDifference moves the calendar towards target by the units it counted, so it must be
        // set back to current before each try.
        cal->setTime(toUDate(current), status);
        const int32_t difference = cal->fieldDifference(target, candidate.field, status);
        if (U_FAILURE(status)) return {};
        if (difference != 0) {
            amount = difference;
            unit = candidate.unit;
            break;
        }
    }
    icu::RelativeDateTimeFormatter formatter(icuLocale(locale), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE,
                                             status);
    icu::UnicodeString text;
    formatter.format(amount, unit, text, status);
    return U_FAILURE(status) ? std::string() : utf8(text);
}

int mondayBasedWeekday(Date date, const Calendar& calendar) {
    auto cal = makeCalendar(calendar);
    const int sundayBased = field(*cal, date, UCAL_DAY_OF_WEEK);
    // ICU numbers Sunday 1 to Saturday 7: Sunday gives (1 + 5) % 7 + 1 = 7 and Monday (2 + 5) % 7
    // + 1 = 1.
    return (sundayBased + 5) % 7 + 1;
}

std::optional<std::pair<int, int>> nextScheduledDay(const std::vector<int>& weekdays,
                                                    std::optional<std::pair<std::int64_t, std::int64_t>> time,
                                                    const Calendar& calendar, Date current) {
    if (weekdays.empty()) return std::nullopt;
    // Both times become minutes since midnight, 04:00 being 240, so one comparison covers hour and
    // minute.
    const std::int64_t target = (time ? time->first : 4) * 60 + (time ? time->second : 0);
    const int today = mondayBasedWeekday(current, calendar);
    auto cal = makeCalendar(calendar);
    const std::int64_t nowMinutes = field(*cal, current, UCAL_HOUR_OF_DAY) * 60LL + field(*cal, current, UCAL_MINUTE);
    for (int offset = 0; offset < 7; ++offset) {
        // Wraps past Sunday: on Friday (5), offset 3 gives (3 + 5 - 1) % 7 + 1 = 1, Monday.
        const int day = (offset + today - 1) % 7 + 1;
        if (std::find(weekdays.begin(), weekdays.end(), day) == weekdays.end()) continue;
        // The time has come from the very minute it names. A plan holding only today's weekday
        // then gives no result, since offset 7 is not tried.
        if (offset == 0 && nowMinutes >= target) continue;
        return std::pair{offset, day};
    }
    return std::nullopt;
}

std::string abbreviatedMinutesText(std::int64_t minutes) {
    UErrorCode status = U_ZERO_ERROR;
    return measure(minutes, icu::MeasureUnit::createMinute(status), UMEASFMT_WIDTH_NARROW, currentLocale());
}

std::string minutesText(std::int64_t minutes) {
    const icu::Locale locale = appLocale();
    if (std::string(locale.getLanguage()) == "en") {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(locale, status));
        std::string number = std::to_string(minutes);
        if (U_SUCCESS(status) && format) {
            // Grouping is off so that 1500 reads "1500 min" with no thousands separator. The plain
            // to_string digits stand when ICU supplies no format.
            format->setGroupingUsed(false);
            icu::UnicodeString text;
            format->format(static_cast<int64_t>(minutes), text);
            if (!text.isEmpty()) number = utf8(text);
        }
        return number + " min";
    }
    UErrorCode status = U_ZERO_ERROR;
    return measure(minutes, icu::MeasureUnit::createMinute(status), UMEASFMT_WIDTH_SHORT, locale);
}

std::string secondsText(std::int64_t seconds) {
    UErrorCode status = U_ZERO_ERROR;
    return measure(seconds, icu::MeasureUnit::createSecond(status), UMEASFMT_WIDTH_SHORT, appLocale());
}

}  // namespace DateHelpers
