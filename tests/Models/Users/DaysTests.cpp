/*
 * Pins down the wire forms of a calendar day and a time of day, and how a daily assignment and the
 * schedule lookup use them. A small record holds both types, so that decoding runs through the
 * generic coding and errors carry a coding path. Tables list inputs with the expected value, or
 * with none where decoding must fail. Results that depend on the current time zone are taken
 * inside a TimeZoneScope, which has to be alive before the first value is decoded.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "Codec/Codec.hpp"
#include "Foundation/Locale.hpp"
#include "Models/Lessons/DailyAssignment.hpp"
#include "Models/Users/Days.hpp"
// The generic coding for the test's own record, with the declarations of the models' codings:
// the sources compiled in one batch with this one call those, and compile none again.
#include "Models/RecordCodings.hpp"
#include "support/Decoding.hpp"
#include "support/TimeZoneScope.hpp"

namespace days_tests {
namespace {

// Covers three positions a value can stand in: a required member, an optional member and an
// element of an optional list. They treat null differently, which the time tests rely on.
struct Holder {
    LocalDay day;
    std::optional<TimeOfDay> time;
    std::optional<std::vector<TimeOfDay>> times;
};
// The generic coding learns the members from this description, so a member left out here would be
// neither read nor written.
BOOST_DESCRIBE_STRUCT(Holder, (), (day, time, times))

using testing_support::TimeZoneScope;

struct DayCase {
    const char* json;  // the wire value
    // No value means that decoding must fail with the LocalDay error.
    std::optional<LocalDay> expected;
};

TEST(LocalDay, DecodesLenientlyAndFailsClearly) {
    // The numeric cases turn an instant into a day of the current time zone, so the table holds
    // only with the zone fixed to UTC.
    TimeZoneScope utc("UTC");
    // Numbers are seconds from 2001-01-01 UTC: 86400.5 is one day and half a second later, hence
    // January 2. In texts, the empty piece between two dashes is skipped, so "2025--3-7" still has
    // three parts. A text whose day would change when written and read again is refused:
    // "2024-100-1" would be written "2024-100-01", and its first ten characters end in day 0.
    const DayCase cases[] = {
        {R"("2025-03-07")", LocalDay{2025, 3, 7}},
        {R"("2025-03-07T23:30:00Z")", LocalDay{2025, 3, 7}},  // time and zone ignored
        {R"("2025-3-7")", LocalDay{2025, 3, 7}},
        {R"("2025--3-7")", LocalDay{2025, 3, 7}},
        {R"("2025--03-07")", LocalDay{2025, 3, 0}},  // only the first ten characters count
        {R"("+2025-03-07")", LocalDay{2025, 3, 0}},  // "+2025-03-0": a leading plus reads as a number
        {R"("2025-13-45")", LocalDay{2025, 13, 45}},
        {R"("9999-12-31")", LocalDay{9999, 12, 31}},
        {R"("0000-00-00")", LocalDay{0, 0, 0}},
        {R"("2025-01-100")", LocalDay{2025, 1, 10}},  // "2025-01-10"
        {R"("12345-01-05")", std::nullopt},           // written in full, read back as day 0
        {R"("2024-0-315")", std::nullopt},            // written "2024-00-315", read back as day 31
        {R"("2024-100-1")", std::nullopt},
        {R"("20205-3-07")", std::nullopt},  // written "20205-03-07", it would read back as day 0
        {R"("1-1-100")", std::nullopt},     // written "0001-01-100", it would read back as day 10
        {R"("0000-01-01")", LocalDay{0, 1, 1}},
        {R"("20250307")", std::nullopt},
        {R"("2025/03/07")", std::nullopt},
        {R"("")", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},  // the decoder reads null itself and fails like any other value
        {"0", LocalDay{2001, 1, 1}},
        {"-63113904000", LocalDay{1, 1, 1}},  // 0001-01-01: the first year the wire form writes
        {"-63113904001", std::nullopt},       // a day of year 0 would lose its sign in the text
        {"252423993599", LocalDay{9999, 12, 31}},
        {"252423993600", std::nullopt},  // 10000-01-01 has five digits
        {"86400.5", LocalDay{2001, 1, 2}},
        {"1e300", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The value is pasted in as raw JSON, so the text cases bring their own quotes and the
        // numbers, true and null stand bare.
        std::string body = std::string(R"({"day":)") + c.json + "}";
        if (c.expected) {
            auto holder = codec::decode<Holder>(body);
            EXPECT_EQ(holder.day, *c.expected);
            // What is read is written so that it reads back as the same day.
            EXPECT_EQ(codec::decode<Holder>(codec::encode(holder)).day, holder.day);
        } else {
            try {
                codec::decode<Holder>(body);
                // This records the failure without leaving the function, so the remaining cases
                // still run.
                ADD_FAILURE() << "decoded";
            } catch (const DecodingError& e) {
                // Every refused value, whether text, number, boolean or null, ends in the same
                // error kind and text, so callers see one failure for a bad day.
                EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
                EXPECT_EQ(e.context().debugDescription, "Cannot decode LocalDay");
                EXPECT_EQ(codingPathText(e.context().codingPath), "day");
            }
        }
    }
}

TEST(LocalDay, NumbersAreReadInTheCurrentTimeZone) {
    {
        // Zero is midnight UTC on 2001-01-01. In Los Angeles that is 16:00 on the day before, in
        // Seoul 09:00 on the same day. Each zone has its own block, so the first scope ends before
        // the second begins.
        TimeZoneScope west("America/Los_Angeles");
        EXPECT_EQ(codec::decode<Holder>(R"({"day":0})").day, (LocalDay{2000, 12, 31}));
    }
    {
        TimeZoneScope east("Asia/Seoul");
        EXPECT_EQ(codec::decode<Holder>(R"({"day":0})").day, (LocalDay{2001, 1, 1}));
    }
}

TEST(LocalDay, WireFormOrderingAndHashing) {
    EXPECT_EQ((LocalDay{12, 1, 5}).description(), "0012-01-05");
    EXPECT_EQ((LocalDay{12345, 1, 5}).description(), "12345-01-05");
    // The day is written as a plain string, not as an object of three numbers, and the members
    // without a value leave no key.
    EXPECT_EQ(codec::encode(Holder{LocalDay{2025, 3, 7}, std::nullopt}), R"({"day":"2025-03-07"})");
    EXPECT_LT((LocalDay{2024, 12, 31}), (LocalDay{2025, 1, 1}));
    // The parts compare as numbers, with the year first, then the month, then the day.
    EXPECT_LT((LocalDay{2025, 2, 1}), (LocalDay{2025, 2, 10}));
    EXPECT_EQ(std::hash<LocalDay>{}(LocalDay{2025, 3, 7}), std::hash<LocalDay>{}(LocalDay{2025, 3, 7}));
    // Swapping month and day must change the hash, so a plain sum of the three parts would not
    // pass.
    EXPECT_NE(std::hash<LocalDay>{}(LocalDay{2025, 3, 7}), std::hash<LocalDay>{}(LocalDay{2025, 7, 3}));
}

TEST(LocalDay, StartOfDayInTheCurrentTimeZone) {
    TimeZoneScope seoul("Asia/Seoul");
    // Seoul is nine hours ahead of UTC, so March 7 starts there at 15:00 UTC on March 6. The next
    // two lines read that same instant back as the 7th in Seoul and as the 6th in UTC.
    EXPECT_EQ((LocalDay{2025, 3, 7}).startDate(), DateFormat::makeDate(2025, 3, 6, 15, 0, 0));
    EXPECT_EQ(LocalDay::fromDate(DateFormat::makeDate(2025, 3, 6, 15, 0, 0)), (LocalDay{2025, 3, 7}));
    EXPECT_EQ(LocalDay::fromDateUTC(DateFormat::makeDate(2025, 3, 6, 15, 0, 0)), (LocalDay{2025, 3, 6}));
    EXPECT_TRUE(LocalDay::today().isToday());
}

TEST(LocalDay, StartOfADayNoCalendarCanFormIsNothing) {
    TimeZoneScope utc("UTC");
    // Parts outside the calendar are carried over: February 2025 has 28 days, so day 30 becomes
    // March 2, and month 0 is December of the year before. Parts too large to form a date must
    // give no value instead of overflowing.
    const std::pair<LocalDay, std::optional<Date>> cases[] = {
        {{2025, 3, 7}, DateFormat::makeDate(2025, 3, 7)},
        {{2025, 13, 1}, DateFormat::makeDate(2026, 1, 1)},  // month 13 rolls into the next year
        {{2025, 0, 1}, DateFormat::makeDate(2024, 12, 1)},
        {{2025, 2, 30}, DateFormat::makeDate(2025, 3, 2)},
        {{12, 1, 5}, DateFormat::makeDate(12, 1, 5)},
        {{std::numeric_limits<std::int64_t>::max(), 1, 1}, std::nullopt},
        {{2025, std::numeric_limits<std::int64_t>::min(), 1}, std::nullopt},
        {{2025, 1, std::numeric_limits<std::int64_t>::max()}, std::nullopt},
        {{200'000'000, 13, 1}, std::nullopt},  // the month's carry takes the year out of range
    };
    for (const auto& [day, expected] : cases) {
        SCOPED_TRACE(day.description());
        EXPECT_EQ(day.date(), expected);
    }
}

// The encoded text is compared only when a time is expected, so failing cases leave it empty.
struct TimeCase {
    const char* text;
    std::optional<TimeOfDay> expected;
    const char* encoded;
};

TEST(TimeOfDay, DecodesLenientlyAndEncodesPadded) {
    // Hour and minute are padded to two characters and a minus sign counts as one of them, so -1
    // stays "-1". Seconds are dropped, and no range is checked, as 25:99 shows. Both sides of the
    // colon must be numbers.
    const TimeCase cases[] = {
        {"7:5", TimeOfDay{7, 5}, "07:05"},
        {"07:30:59", TimeOfDay{7, 30}, "07:30"},
        {"-1:30", TimeOfDay{-1, 30}, "-1:30"},
        {"25:99", TimeOfDay{25, 99}, "25:99"},
        {"0730", std::nullopt, ""},
        {":30", std::nullopt, ""},
        {"07:", std::nullopt, ""},
        {"a:b", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string body = std::string(R"({"day":"2025-01-01","time":")") + c.text + "\"}";
        if (c.expected) {
            auto holder = codec::decode<Holder>(body);
            EXPECT_EQ(holder.time, c.expected);
            EXPECT_EQ(holder.time->timeString(), c.encoded);
        } else {
            try {
                codec::decode<Holder>(body);
                ADD_FAILURE() << "decoded";
            } catch (const DecodingError& e) {
                // The message repeats the rejected text in full, so a log line shows what was
                // received.
                EXPECT_EQ(e.context().debugDescription, std::string("Invalid TIME format: ") + c.text);
                EXPECT_EQ(codingPathText(e.context().codingPath), "time");
            }
        }
    }
    // A time must come as text: the number 730 is refused, not read as 7:30.
    EXPECT_THROW(codec::decode<Holder>(R"({"day":"2025-01-01","time":730})"), DecodingError);
    // Null is the decoder's own missing-text error, not a format error.
    testing_support::expectDecodeFailure<Holder>({"time null", R"({"day":"2025-01-01","time":null,"times":[null]})",
                                                  "valueNotFound", "times \u2192 Index 0",
                                                  "Cannot get value of type String"});
}

TEST(TimeOfDay, ExtremeNumbersAreWrittenInFull) {
    // The service checks no range: the smallest integer still writes its sign once and goes back
    // unchanged.
    const std::string smallest = std::to_string(std::numeric_limits<std::int64_t>::min());
    // The smallest integer has no positive counterpart in 64 bits, so writing the sign and then
    // the negated number would overflow. The minute -5 already fills two characters and gets no
    // zero.
    auto holder = codec::decode<Holder>(R"({"day":"2025-01-01","time":")" + smallest + R"(:-5"})");
    EXPECT_EQ(holder.time->timeString(), smallest + ":-5");
    EXPECT_EQ(codec::encode(holder), R"({"day":"2025-01-01","time":")" + smallest + R"(:-5"})");
    EXPECT_EQ((LocalDay{std::numeric_limits<std::int64_t>::min(), 1, 2}).description(), smallest + "-01-02");
    EXPECT_EQ((TimeOfDay{std::numeric_limits<std::int64_t>::max(), 0}).timeString(),
              std::to_string(std::numeric_limits<std::int64_t>::max()) + ":00");
}

TEST(TimeOfDay, DisplayTextFollowsTheLocale) {
    // The preferred languages are shared by the whole process. The checks below do not stop the
    // test, so the last line sets the list to plain English even when one of them fails.
    Locale::setPreferredLanguages({"en-US"});
    auto text = TimeOfDay{7, 30}.displayText();
    EXPECT_NE(text.find("7:30"), std::string::npos) << text;
    EXPECT_NE(text.find("AM"), std::string::npos) << text;
    // Only the order of the two parts is fixed; the character between them is left open.
    EXPECT_LT(text.find("7:30"), text.find("AM")) << text;
    Locale::setPreferredLanguages({"en"});
}

TEST(UserDailyAssignment, DecodesInFieldOrderAndLeavesAbsentMembersOut) {
    // The directory macro must be a string literal, as it is joined to the path at compile time.
    // If the file cannot be opened, the text stays empty, the body is not valid JSON and the
    // decoding below throws.
    std::ifstream file(TAVLIO_FIXTURES_DIR "/content/content_item_full.json");
    std::stringstream content;
    content << file.rdbuf();
    const std::string body =
        R"({"id":"a1","date":"2025-03-07T00:00:00Z","did_complete":true,"rating":null,"content":)" + content.str() +
        "}";
    auto assignment = codec::decode<UserDailyAssignment>(body);
    EXPECT_EQ(assignment.id, "a1");
    // The date arrives as a full timestamp, and only its day is kept.
    EXPECT_EQ(assignment.date, (LocalDay{2025, 3, 7}));
    EXPECT_TRUE(assignment.didComplete);
    EXPECT_FALSE(assignment.rating);
    EXPECT_FALSE(assignment.feedback);
    auto encoded = codec::encodeToValue(assignment);
    std::vector<std::string> keys;
    for (const auto& [key, value] : encoded.asObject()) keys.push_back(key);
    // The keys come out in the order of the fields. A rating that came in as null is left out on
    // the way back, just like the feedback that was never there.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "date", "did_complete", "content"}));
    EXPECT_EQ(codec::decode<UserDailyAssignment>(codec::encode(assignment)).content, assignment.content);

    // The first failure in field order wins: a bad date before a missing content.
    try {
        codec::decode<UserDailyAssignment>(R"({"id":"a1","date":"soon","did_complete":true})");
        FAIL();
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.context().debugDescription, "Cannot decode LocalDay");
    }
    try {
        codec::decode<UserDailyAssignment>(R"({"id":"a1","date":"2025-03-07","did_complete":true})");
        FAIL();
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::keyNotFound);
        EXPECT_EQ(e.key().stringValue, "content");
    }
    // Completion has no default: missing or null fails before the content is looked at.
    testing_support::expectDecodeFailure<UserDailyAssignment>(
        {"didCompleteMissing", R"({"id":"a1","date":"2025-03-07"})", "keyNotFound", "didComplete"});
    testing_support::expectDecodeFailure<UserDailyAssignment>(
        {"didCompleteNull", R"({"id":"a1","date":"2025-03-07","did_complete":null})", "valueNotFound", "didComplete"});
}

}  // namespace

namespace {

TEST(NextScheduledDay, TakesATimeOfDay) {
    // March 5, 2025 is a Wednesday, which is weekday 3 in the sets below.
    const Date wednesdayTen = DateFormat::makeDate(2025, 3, 5, 10);
    const DateHelpers::Calendar utc{"UTC"};
    // At 10:00 a lesson at 11:00 is still to come, so Wednesday itself is the answer. For 9:30 the
    // time has passed, and with no other weekday in the set the result is empty, not the Wednesday
    // of the next week.
    EXPECT_EQ(nextScheduledDay({3}, TimeOfDay{11, 0}, utc, wednesdayTen), (std::optional<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(nextScheduledDay({3}, TimeOfDay{9, 30}, utc, wednesdayTen), std::nullopt);
    EXPECT_EQ(nextScheduledDay({3}, std::optional<TimeOfDay>(), utc, wednesdayTen), std::nullopt) << "04:00 has passed";
}

}  // namespace
}  // namespace days_tests
