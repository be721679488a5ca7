/*
 * Wraps ICU formatters for a locale and time zone, turning dates into text and text into dates.
 * The factories each fill an Impl; if ICU can't create the formatter, its format stays empty, and
 * string then returns empty text and date returns nothing. Both hold the Impl's mutex just for the
 * ICU call and convert the text outside it.
 */
#include "Foundation/DateFormatter.hpp"

#include <cmath>
#include <mutex>

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Foundation/Locale.hpp"

namespace {

// An empty, malformed or bogus language tag falls back to English, so the factories need no locale
// error path.
icu::Locale icuLocale(const std::string& identifier) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(identifier.empty() ? "en" : identifier, status);
    return U_FAILURE(status) || locale.isBogus() ? icu::Locale("en") : locale;
}

// The zone of a formatter: a named one, or the current one as the C library sees it now, so
// formatted days agree with the calendar days LocalDay computes.
icu::TimeZone* zoneNamed(const std::string& name) {
    // The caller owns the zone returned. For a name ICU doesn't know, createTimeZone gives its
    // unknown zone, which behaves as GMT, not null.
    if (!name.empty()) return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name));
    if (icu::TimeZone* detected = icu::TimeZone::detectHostTimeZone()) return detected;
    return icu::TimeZone::createDefault();
}

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace

struct DateFormatter::Impl {
    std::mutex mutex;  // an ICU formatter keeps calendar state while it works
    std::unique_ptr<icu::DateFormat> format;
};

std::string DateFormatter::currentLocale() {
    auto languages = Locale::preferredLanguages();
    return languages.empty() ? std::string("en") : languages.front();
}

DateFormatter DateFormatter::withPattern(std::string_view pattern, const std::string& locale,
                                         const std::string& timeZone) {
    auto impl = std::make_shared<Impl>();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale loc = icuLocale(locale);
    auto format = std::make_unique<icu::SimpleDateFormat>(unicode(pattern), loc, status);
    if (U_SUCCESS(status)) {
        // The calendar takes ownership of the zone, and the formatter of the calendar. Naming the
        // Gregorian one keeps its years in locales with another default, such as Thai with the
        // Buddhist calendar.
        format->adoptCalendar(new icu::GregorianCalendar(zoneNamed(timeZone), loc, status));
        // Strict parsing refuses 30 February instead of rolling it into March. The setting lives
        // partly in the calendar, so it must follow adoptCalendar.
        format->setLenient(false);
        impl->format = std::move(format);
    }
    return DateFormatter(std::move(impl));
}

DateFormatter DateFormatter::withTemplate(std::string_view fieldTemplate, const std::string& locale,
                                          const std::string& timeZone) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale(locale), status));
    // The generator orders and punctuates the fields for the locale: "yMMMd" becomes "MMM d, y" in
    // US English. If it fails, the template itself serves as the pattern.
    icu::UnicodeString pattern =
        U_SUCCESS(status) ? generator->getBestPattern(unicode(fieldTemplate), status) : unicode(fieldTemplate);
    std::string text;
    (U_SUCCESS(status) ? pattern : unicode(fieldTemplate)).toUTF8String(text);
    return withPattern(text, locale, timeZone);
}

DateFormatter DateFormatter::shortTime(const std::string& locale, const std::string& timeZone) {
    auto impl = std::make_shared<Impl>();
    const icu::Locale loc = icuLocale(locale);
    // The locale picks the clock style, such as 2:30 PM or 14:30.
    if (icu::DateFormat* format = icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, loc)) {
        UErrorCode status = U_ZERO_ERROR;
        format->adoptCalendar(new icu::GregorianCalendar(zoneNamed(timeZone), loc, status));
        impl->format.reset(format);
    }
    return DateFormatter(std::move(impl));
}

std::string DateFormatter::string(Date date) const {
    std::string out;
    if (!impl_->format) return out;
    icu::UnicodeString text;
    {
        std::scoped_lock lock(impl_->mutex);
        // UDate is a double counting milliseconds since 1970, the same unit and epoch as Date, so
        // no scaling is needed.
        impl_->format->format(static_cast<UDate>(date.time_since_epoch().count()), text);
    }
    text.toUTF8String(out);
    return out;
}

std::optional<Date> DateFormatter::date(std::string_view text) const {
    if (!impl_->format) return std::nullopt;
    const icu::UnicodeString input = unicode(text);
    icu::ParsePosition position(0);
    UDate parsed = 0;
    {
        std::scoped_lock lock(impl_->mutex);
        parsed = impl_->format->parse(input, position);
    }
    // ICU stops without an error at the first character it doesn't need, so the whole input must
    // be consumed: "2024-03-01x" under "yyyy-MM-dd" ends at 10 of 11 and is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return Date{std::chrono::milliseconds{static_cast<std::int64_t>(std::llround(parsed))}};
}
