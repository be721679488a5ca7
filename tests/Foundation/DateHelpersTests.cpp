/*
 * Checks the calendar, label and schedule helpers against hand-picked instants. The fixture pins
 * the process-wide locale lists to English around each test, and tests that depend on the time
 * pass in their own fixed now, so the expected texts do not vary with the machine's clock or
 * language. makeDate reads its arguments as UTC, and the calendar handed to a helper decides which
 * local day or midnight that instant falls on.
 */
#include <gtest/gtest.h>

#include "Foundation/DateHelpers.hpp"
#include "Foundation/Locale.hpp"

namespace date_helpers_tests {
namespace {

using namespace std::chrono_literals;
using DateFormat::makeDate;
using DateHelpers::Calendar;

// The Seoul calendar runs nine hours ahead of the UTC one, enough to move an afternoon UTC instant
// onto the next local day.
const Calendar kUTC{"UTC"};
const Calendar kSeoul{"Asia/Seoul"};

// Test bodies may change the locale lists freely: TearDown also runs after a failed assertion, so
// a switch such as the one to Korean in DurationTexts does not reach the next test.
class DateHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old lists must be read before the setters below run; otherwise TearDown would put
        // back the test's own English values.
        savedLanguages_ = Locale::preferredLanguages();
        savedLocalizations_ = Locale::preferredLocalizations();
        Locale::setPreferredLanguages({"en-US"});
        Locale::setPreferredLocalizations({"en"});
    }
    void TearDown() override {
        Locale::setPreferredLanguages(savedLanguages_);
        Locale::setPreferredLocalizations(savedLocalizations_);
    }

private:
    std::vector<std::string> savedLanguages_;
    std::vector<std::string> savedLocalizations_;
};

TEST_F(DateHelpersTest, WeekdaySymbolsStartOnMonday) {
    // The extra parentheses around the expected vector keep the commas inside its braces from
    // being taken as separators between macro arguments.
    EXPECT_EQ(DateHelpers::weekdaySymbolsFromMonday(),
              (std::vector<std::string>{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    EXPECT_EQ(DateHelpers::veryShortWeekdaySymbolsFromMonday(),
              (std::vector<std::string>{"M", "T", "W", "T", "F", "S", "S"}));
}

// Ages are cut down to whole units, never rounded up: 59.9 s is still "just now", 3599 s is 59
// full minutes, and 13 days is one full week. The cases sit on both sides of each change of unit.
// A negative age, meaning a date after now, also reads "just now".
TEST_F(DateHelpersTest, ShortTimeAgo) {
    const Date now = makeDate(2025, 3, 7, 12, 0, 0);
    struct Case {
        std::chrono::milliseconds ago;
        const char* text;
    };
    for (const Case& c : {Case{59900ms, "just now"}, Case{60s, "1m"}, Case{3599s, "59m"}, Case{3600s, "1h"},
                          Case{23h + 59min, "23h"}, Case{24h, "1d"}, Case{6 * 24h + 23h, "6d"}, Case{7 * 24h, "1w"},
                          Case{13 * 24h, "1w"}, Case{14 * 24h, "2w"}, Case{-60s, "just now"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateHelpers::shortTimeAgo(now - c.ago, now), c.text);
    }
}

TEST_F(DateHelpersTest, WithinTheLastMinutes) {
    const Date now = makeDate(2025, 3, 7, 12, 0, 0);
    // The window is five minutes, or 300 s: an age of 299 s is inside and 301 s is outside.
    EXPECT_TRUE(DateHelpers::isWithinLast(now - 4min - 59s, 5, now));
    EXPECT_FALSE(DateHelpers::isWithinLast(now - 5min - 1s, 5, now));
    EXPECT_TRUE(DateHelpers::isWithinLast(now + 1h, 5, now)) << "the future is always within";
    // A window of zero minutes still holds now itself, but not an instant one millisecond earlier.
    EXPECT_TRUE(DateHelpers::isWithinLast(now, 0, now));
    EXPECT_FALSE(DateHelpers::isWithinLast(now - 1ms, 0, now));
}

TEST_F(DateHelpersTest, SameDayDependsOnTheCalendarsZone) {
    // One minute apart yet on two dates, so the elapsed time must not decide the answer.
    EXPECT_FALSE(DateHelpers::isSameDay(makeDate(2025, 3, 7, 23, 59), makeDate(2025, 3, 8, 0, 0), kUTC));
    // Month and day agree here and only the year differs, so the year has to be part of the
    // comparison.
    EXPECT_FALSE(DateHelpers::isSameDay(makeDate(2024, 3, 7), makeDate(2025, 3, 7), kUTC));
    EXPECT_TRUE(DateHelpers::isSameDay(makeDate(2025, 3, 7, 0, 1), makeDate(2025, 3, 7, 23, 59), kUTC));
    // 16:00 and 14:00 UTC on the 7th: the same day in UTC, two days in Seoul (UTC+9).
    EXPECT_TRUE(DateHelpers::isSameDay(makeDate(2025, 3, 7, 14), makeDate(2025, 3, 7, 16), kUTC));
    // In Seoul these are 23:00 on the 7th and 01:00 on the 8th.
    EXPECT_FALSE(DateHelpers::isSameDay(makeDate(2025, 3, 7, 14), makeDate(2025, 3, 7, 16), kSeoul));
}

TEST_F(DateHelpersTest, FirstOfJanuary2000IsMidnightInTheZone) {
    EXPECT_EQ(DateHelpers::firstOfJanuary2000(kUTC), makeDate(2000, 1, 1));
    // Midnight in Seoul comes nine hours before midnight UTC, hence 15:00 on the last day of 1999.
    EXPECT_EQ(DateHelpers::firstOfJanuary2000(kSeoul), makeDate(1999, 12, 31, 15));
}

TEST_F(DateHelpersTest, DayLabels) {
    const Date now = makeDate(2025, 3, 7, 12);  // a Friday
    EXPECT_EQ(DateHelpers::dayHeaderLabel(now - 1h, now, kUTC, "en", now), "Today");
    EXPECT_EQ(DateHelpers::dayHeaderLabel(now - 24h, now, kUTC, "en", now), "Yesterday");
    // Three days before Friday the 7th. From here on the label names the weekday and date, and
    // leaves out the year while it matches that of now.
    EXPECT_EQ(DateHelpers::dayHeaderLabel(now - 3 * 24h, now, kUTC, "en", now), "Tuesday, Mar 4");
    // Only 67 days back, but in another calendar year: the change of year adds the year to the
    // label, not the distance.
    EXPECT_EQ(DateHelpers::dayHeaderLabel(makeDate(2024, 12, 30, 12), now, kUTC, "en", now), "Monday, Dec 30, 2024");
    EXPECT_EQ(DateHelpers::shortDateLabel(now - 3 * 24h, now, kUTC, "en"), "Mar 4");
    EXPECT_EQ(DateHelpers::shortDateLabel(now, now, kUTC, "en"), "Mar 7") << "no today case";
    EXPECT_EQ(DateHelpers::shortDateLabel(makeDate(2024, 12, 30, 12), now, kUTC, "en"), "Dec 30, 2024");
}

TEST_F(DateHelpersTest, RecentDayLabels) {
    const Date now = makeDate(2025, 3, 7, 12);  // a Friday
    EXPECT_EQ(DateHelpers::recentDayLabel(now - 24h, now, kUTC, "en", now), "Yesterday");
    // Two to six days back give the bare weekday name. Six days before a Friday is a Saturday, the
    // last name that is still unambiguous; a seventh day back would be Friday again, so the text
    // changes to weeks.
    EXPECT_EQ(DateHelpers::recentDayLabel(now - 2 * 24h, now, kUTC, "en", now), "Wednesday");
    EXPECT_EQ(DateHelpers::recentDayLabel(now - 6 * 24h, now, kUTC, "en", now), "Saturday");
    EXPECT_EQ(DateHelpers::recentDayLabel(now - 7 * 24h, now, kUTC, "en", now), "last week");
    EXPECT_EQ(DateHelpers::recentDayLabel(now - 14 * 24h, now, kUTC, "en", now), "2 weeks ago");
    // A future day takes the lower-case relative wording, unlike the capitalised "Yesterday"
    // above.
    EXPECT_EQ(DateHelpers::recentDayLabel(now + 24h, now, kUTC, "en", now), "tomorrow");
}

TEST_F(DateHelpersTest, MondayBasedWeekdays) {
    // Weekdays run from 1 for Monday to 7 for Sunday, so Sunday is the highest number and not 0.
    EXPECT_EQ(DateHelpers::mondayBasedWeekday(makeDate(2025, 3, 9), kUTC), 7);   // Sunday
    EXPECT_EQ(DateHelpers::mondayBasedWeekday(makeDate(2025, 3, 10), kUTC), 1);  // Monday
    EXPECT_EQ(DateHelpers::mondayBasedWeekday(makeDate(2025, 3, 8), kUTC), 6);   // Saturday
}

// The result pairs the number of days ahead with the Monday-based weekday found. With now on
// Wednesday (3) at 10:00, a Monday schedule gives {5, 1}.
TEST_F(DateHelpersTest, NextScheduledDay) {
    const Date wednesdayTen = makeDate(2025, 3, 5, 10);
    using Time = std::pair<std::int64_t, std::int64_t>;
    using Result = std::optional<std::pair<int, int>>;
    // Today's 9:00 has passed and no other weekday is listed, so there is no result; the search
    // does not wrap round to the same weekday a week later.
    EXPECT_EQ(DateHelpers::nextScheduledDay({3}, Time{9, 0}, kUTC, wednesdayTen), Result{});
    // 11:00 is still to come, so today itself counts, at zero days ahead.
    EXPECT_EQ(DateHelpers::nextScheduledDay({3}, Time{11, 0}, kUTC, wednesdayTen), (Result{{0, 3}}));
    EXPECT_EQ(DateHelpers::nextScheduledDay({1}, Time{9, 0}, kUTC, wednesdayTen), (Result{{5, 1}}));
    // Wednesday is used up at 10:00, so the next listed day, Friday, wins at two days ahead.
    EXPECT_EQ(DateHelpers::nextScheduledDay({3, 5}, Time{9, 0}, kUTC, wednesdayTen), (Result{{2, 5}}));
    // Without a time, today counts until 04:00: at 3:59 it is still returned, at 4:00 it no longer
    // is.
    EXPECT_EQ(DateHelpers::nextScheduledDay({3}, std::nullopt, kUTC, makeDate(2025, 3, 5, 3, 59)), (Result{{0, 3}}));
    EXPECT_EQ(DateHelpers::nextScheduledDay({3}, std::nullopt, kUTC, makeDate(2025, 3, 5, 4, 0)), Result{});
    EXPECT_EQ(DateHelpers::nextScheduledDay({}, Time{9, 0}, kUTC, wednesdayTen), Result{});
}

TEST_F(DateHelpersTest, DurationTexts) {
    EXPECT_EQ(DateHelpers::abbreviatedMinutesText(90), "90m");
    EXPECT_EQ(DateHelpers::minutesText(45), "45 min");
    EXPECT_EQ(DateHelpers::minutesText(1500), "1500 min") << "no grouping separator";
    EXPECT_EQ(DateHelpers::secondsText(30), "30 sec");
    // The same call as above now gives Korean, so the localization list is read on each call and
    // not kept from the first one.
    Locale::setPreferredLocalizations({"ko"});
    EXPECT_EQ(DateHelpers::minutesText(45), "45\xEB\xB6\x84");  // "45분"
}

}  // namespace
}  // namespace date_helpers_tests
