#include <gtest/gtest.h>

#include "Foundation/DateFormatter.hpp"

namespace date_formatter_tests {
namespace {

TEST(DateFormatter, PatternsTemplatesAndTimeStylesInALocaleAndZone) {
    const Date date = DateFormat::makeDate(2026, 4, 27, 18, 5, 9);  // a Monday
    EXPECT_EQ(DateFormatter::withPattern("EEEE", "en-US", "UTC").string(date), "Monday");
    EXPECT_EQ(DateFormatter::withPattern("MMM d", "en-US", "UTC").string(date), "Apr 27");
    EXPECT_EQ(DateFormatter::withPattern("MMM d", "de-DE", "UTC").string(date), "Apr. 27");
    // The zone moves the day.
    EXPECT_EQ(DateFormatter::withPattern("MMM d", "en-US", "Asia/Seoul").string(date), "Apr 28");
    // A template takes the locale's own order of the fields.
    EXPECT_EQ(DateFormatter::withTemplate("MMMMd", "en-US", "UTC").string(date), "April 27");
    EXPECT_EQ(DateFormatter::withTemplate("MMMMd", "de-DE", "UTC").string(date), "27. April");
    EXPECT_EQ(DateFormatter::shortTime("en-US", "UTC").string(date), "6:05\u202FPM");
    EXPECT_EQ(DateFormatter::shortTime("de-DE", "UTC").string(date), "18:05");
    // An identifier the platform cannot read falls back to English rather than failing.
    EXPECT_EQ(DateFormatter::withPattern("EEEE", "%%", "UTC").string(date), "Monday");
}

TEST(DateFormatter, ParsingReadsTheWholeTextStrictly) {
    const auto reader = DateFormatter::withPattern("HH:mm:ss", "en-US-u-va-posix", "UTC");
    EXPECT_EQ(reader.date("18:05:09"), DateFormat::makeDate(1970, 1, 1, 18, 5, 9));
    for (const char* text : {"18:05", "6:05 PM", "18:05:09 ", "25:00:00", "", "18-05-09"})
        EXPECT_FALSE(reader.date(text)) << text;
}

}  // namespace
}  // namespace date_formatter_tests
