#pragma once

// A date formatter on the Gregorian calendar, as the platform's: a locale, a time zone and a
// pattern, fixed when it is made. Patterns follow the Unicode date-field symbols ("EEEE",
// "MMM d"); a localised template ("MMMMd") gives the locale's own best pattern for those
// fields; the time styles give the locale's standard time of day. One formatter may be shared
// by several threads.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Date.hpp"

class DateFormatter {
public:
    // The identifier of the current locale: the first of the user's preferred languages.
    static std::string currentLocale();

    // A time zone is an IANA name; empty means the current time zone (the TZ setting, else the
    // system's), read when the formatter is made.
    static DateFormatter withPattern(std::string_view pattern, const std::string& locale = currentLocale(),
                                     const std::string& timeZone = {});
    static DateFormatter withTemplate(std::string_view fieldTemplate, const std::string& locale = currentLocale(),
                                      const std::string& timeZone = {});
    // The locale's short time of day, no date.
    static DateFormatter shortTime(const std::string& locale = currentLocale(), const std::string& timeZone = {});

    std::string string(Date date) const;
    // The moment the whole text names in this formatter's pattern, read strictly; nothing when
    // any of it does not fit.
    std::optional<Date> date(std::string_view text) const;

private:
    struct Impl;
    explicit DateFormatter(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<Impl> impl_;
};
