/*
 * Exercises the labels a live session shows before it starts, along with its decoding, equality
 * and hashing and those of a review prompt. A helper builds one-hour sessions at a chosen start,
 * and the label methods receive the current moment as an argument. Day labels also depend on the
 * process clock, time zone and language, so those tests run in a fixture that pins the last two
 * and derives most dates from today.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Codec/Codec.hpp"
#include "Foundation/Locale.hpp"
#include "Models/Lessons/LiveSession.hpp"
#include "Models/Users/Days.hpp"
#include "support/RecordTests.hpp"
#include "support/TimeZoneScope.hpp"

namespace live_session_tests {

using namespace std::chrono_literals;

namespace {

// Sets just the fields the label tests need; the end is one hour after the start so the session is
// well formed.
LiveSession startingAt(Date start) {
    LiveSession session;
    session.id = "live";
    session.title = "Class";
    session.startsAt = start;
    session.endsAt = start + 1h;
    return session;
}

TEST(LiveSession, CountdownLabel) {
    const Date now = DateFormat::makeDate(2026, 4, 13, 9, 0, 0);
    struct Case {
        Date::duration ahead;
        std::string label;
    };
    // Units are cut off, never rounded: 59min 59s gives 59m. From 24h on, the label changes to
    // days and hours and drops the minutes, so 50h 59min is 2 days and 2 hours. A start at or
    // before now gives "Starting soon", however long ago it was.
    const std::vector<Case> cases = {
        {0s, "Starting soon"},
        {-5min, "Starting soon"},
        {-2h, "Starting soon"},
        {30s, "Starts in 0m"},
        {59min + 59s, "Starts in 59m"},
        {1h, "Starts in 1h 0m"},
        {23h + 59min, "Starts in 23h 59m"},
        {24h, "Starts in 1d 0h"},
        {47h + 59min, "Starts in 1d 23h"},
        {50h + 59min, "Starts in 2d 2h"},
    };
    for (const Case& c : cases) EXPECT_EQ(startingAt(now + c.ahead).countdownLabel(now), c.label) << c.ahead.count();
}

// Runs the test under a fixed time zone and locale, restoring them after.
class LiveSessionDayLabel : public testing::Test {
protected:
    // The expected words and the 12-hour clock with PM depend on the language, so it is set before
    // each test body.
    void SetUp() override { Locale::setPreferredLanguages({"en-US"}); }
    void TearDown() override { Locale::setPreferredLanguages({"en"}); }
    // Noon of the day `days` after today, local time.
    static Date localNoonIn(int days, int hour = 12) {
        // Adding to the day number can leave the month's range, for example 30 + 7 = 37, or go
        // below 1 for negative offsets; startDate() is relied on to carry that into the
        // neighbouring month. The hours are then added to local midnight, which matches the wall
        // clock because Seoul currently has no daylight saving.
        LocalDay day = LocalDay::today();
        day.day += days;
        return day.startDate() + std::chrono::hours(hour);
    }
    // As a member, the scope is in force before SetUp runs and ends only after TearDown.
    testing_support::TimeZoneScope seoul_{"Asia/Seoul"};
};

TEST_F(LiveSessionDayLabel, FollowsTheCalendarDays) {
    // Formatted once from noon, this time text suits the other noon sessions whatever their day.
    const std::string time = LiveSession::timeFormatter().string(localNoonIn(0));
    const Date today = localNoonIn(0);
    // rfind with position 0 can match only at the start, so a result of 0 means the label has this
    // prefix.
    EXPECT_EQ(startingAt(localNoonIn(0, 23)).dayLabel(today).rfind("Today, ", 0), 0u);
    EXPECT_EQ(startingAt(localNoonIn(0, 1)).dayLabel(today).rfind("Today, ", 0), 0u);
    EXPECT_EQ(startingAt(localNoonIn(1)).dayLabel(today), "Tomorrow, " + time);
    // At 23:00, a class at 01:00 the day after tomorrow is 26 hours away and still "This".
    const Date lateTonight = localNoonIn(0, 23);
    EXPECT_EQ(startingAt(localNoonIn(2, 1)).dayLabel(lateTonight).rfind("This ", 0), 0u);
    // Seven days ahead falls on the same weekday as today, so "Next" is what keeps the label from
    // being read as today.
    const std::string weekday = DateFormatter::withPattern("EEEE").string(localNoonIn(7));
    EXPECT_EQ(startingAt(localNoonIn(7)).dayLabel(today), "Next " + weekday + ", " + time);
    EXPECT_EQ(startingAt(localNoonIn(13)).dayLabel(today).rfind("Next ", 0), 0u);
    // Day 13 is the last one labelled "Next"; from day 14 the label turns to a month and day.
    const Date fortnight = localNoonIn(14);
    EXPECT_EQ(startingAt(fortnight).dayLabel(today),
              DateFormatter::withPattern("MMM d").string(fortnight) + ", " + time);
    // A past day gets the plain date too, without any relative word.
    const Date lastWeek = localNoonIn(-3);
    EXPECT_EQ(startingAt(lastWeek).dayLabel(today), DateFormatter::withPattern("MMM d").string(lastWeek) + ", " + time);
}

TEST_F(LiveSessionDayLabel, TodayFollowsTheClockWhileRangesCountFromNow) {
    // now is three days ago: a class today is still "Today"; one two days after the clock's
    // today is five days after now, so "This", and one eight days after today is "Next".
    const Date threeDaysAgo = localNoonIn(-3);
    EXPECT_EQ(startingAt(localNoonIn(0)).dayLabel(threeDaysAgo).rfind("Today, ", 0), 0u);
    EXPECT_EQ(startingAt(localNoonIn(1)).dayLabel(threeDaysAgo).rfind("Tomorrow, ", 0), 0u);
    EXPECT_EQ(startingAt(localNoonIn(2)).dayLabel(threeDaysAgo).rfind("This ", 0), 0u);
    // Four days after the clock's today is 4 + 3 = 7 days after now, where "Next" begins.
    EXPECT_EQ(startingAt(localNoonIn(4)).dayLabel(threeDaysAgo).rfind("Next ", 0), 0u);
    // Here 11 + 3 = 14 days after now, which is past the "Next" range even though it is only 11
    // days from the clock's today.
    EXPECT_EQ(startingAt(localNoonIn(11)).dayLabel(threeDaysAgo).rfind("Next ", 0), std::string::npos);
}

TEST_F(LiveSessionDayLabel, KnownDatesInEnglish) {
    // Long past, so the clock's today and tomorrow play no part.
    const Date start = DateFormat::makeDate(2016, 4, 15, 10, 30);  // 19:30 in Seoul, a Friday
    // This is 10:00 on Monday in Seoul, four days before the session's Friday.
    const Date now = DateFormat::makeDate(2016, 4, 11, 1, 0);
    const std::string label = startingAt(start).dayLabel(now);
    // The time and PM are joined by U+202F, a narrow no-break space; an ordinary space would not
    // match.
    EXPECT_EQ(label, "This Friday, 7:30\u202FPM") << label;
    EXPECT_EQ(startingAt(DateFormat::makeDate(2016, 5, 1, 10, 30)).dayLabel(now), "May 1, 7:30\u202FPM");
}

TEST(LiveSession, DecodingAndEquality) {
    const JSONValue base = fixtureValue("contracts/LiveSession.json");
    // One optional key is removed and two are set to null, and all three must be left out when
    // encoding. Each edit yields text, so it is parsed again before the next one.
    auto bare = codec::decode<LiveSession>(
        edited(codec::parseJSON(
                   edited(codec::parseJSON(edited(base, {"join_url"}, std::nullopt)), {"background_url"}, nullptr)),
               {"inner_circle_id"}, nullptr));
    EXPECT_EQ(testing_support::keysOf(codec::encodeToValue(bare)),
              (std::vector<std::string>{"ends_at", "id", "starts_at", "title"}));
    const std::vector<DecodeFailure> cases = {
        {"no start", edited(base, {"starts_at"}, std::nullopt), "keyNotFound", "startsAt"},
        {"no end", edited(base, {"ends_at"}, std::nullopt), "keyNotFound", "endsAt"},
        {"start unreadable", edited(base, {"starts_at"}, "tomorrow"), "dataCorrupted", "startsAt",
         "Unable to parse date string: tomorrow"},
        {"join url a number", edited(base, {"join_url"}, 1), "typeMismatch", "joinUrl"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<LiveSession>(failure);
    const LiveSession full = codec::decode<LiveSession>(fixture("contracts/LiveSession.json"));
    LiveSession outside = full;
    outside.innerCircleId.reset();
    EXPECT_NE(full, outside);
    // The repeated full session collapses into one entry, which needs equal sessions to hash
    // alike; the one without a circle id stays separate.
    EXPECT_EQ(std::unordered_set<LiveSession>({full, full, outside}).size(), 2u);
    // A date without a time is accepted as a start.
    EXPECT_EQ(codec::decode<LiveSession>(edited(base, {"starts_at"}, "2026-04-13")).startsAt,
              DateFormat::makeDate(2026, 4, 13));
}

TEST(LiveClassroomReviewPrompt, IdentityAndEquality) {
    auto prompt = codec::decode<LiveClassroomReviewPrompt>(fixture("contracts/LiveClassroomReviewPrompt.json"));
    EXPECT_EQ(prompt.id(), "classroom-3");
    LiveClassroomReviewPrompt retitled = prompt;
    retitled.classroomTitle = "Other";
    EXPECT_NE(prompt, retitled);
    // The id alone is not enough: a prompt without its title is refused.
    testing_support::expectDecodeFailure<LiveClassroomReviewPrompt>(
        {"no title", R"({"classroom_id":"c"})", "keyNotFound", "classroomTitle"});
}

}  // namespace

}  // namespace live_session_tests
