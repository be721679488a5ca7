/*
 * Checks how a day of learning activity, a history of such days and the payload sent to create a
 * day are decoded, compared and encoded. The failure cases for a day change one key of a shared
 * JSON fixture, so the error can only come from that key. Days built in code are checked for their
 * ids, dates and ranges. The two loose date readers run under Asia/Seoul, which shows that only
 * the day reader depends on the current time zone.
 */
#include <gtest/gtest.h>

#include <set>

#include "Codec/Codec.hpp"
#include "Models/Users/DailyActivity.hpp"
#include "support/RecordTests.hpp"
#include "support/TimeZoneScope.hpp"

namespace daily_activity_tests {

TEST(DailyUserActivity, DefaultsForTheOptionalKeys) {
    const auto day = codec::decode<DailyUserActivity>(
        R"({"id":"a","date":"2025-03-07","seconds_immersed":5,"did_reach_immersion_goal":false})");
    EXPECT_FALSE(day.minutesGoal || day.createdAt || day.updatedAt);
    EXPECT_TRUE(day.completedDailyLessonContent.empty());
    EXPECT_EQ(day.skipsUsed, 0);
    // The two kinds of missing key differ on the way out: the list and the skip count are written
    // with their defaults, while the goal and both timestamps, which have no value, get no key.
    EXPECT_EQ(codec::encodeToValue(day),
              codec::parseJSON(R"({"id":"a","date":"2025-03-07","seconds_immersed":5,"did_reach_immersion_goal":false,
                                   "completed_daily_lesson_content":[],"skips_used":0})"));

    const JSONValue full = fixtureValue("contracts/DailyUserActivity.json");
    // An explicit null counts as an absent list, whereas a value of another type, as in the first
    // case below, fails the day.
    EXPECT_TRUE(codec::decode<DailyUserActivity>(edited(full, {"completed_daily_lesson_content"}, nullptr))
                    .completedDailyLessonContent.empty());
    // A case gives a label, the JSON, the error kind, the coding path and, optionally, the error
    // text. Paths use the member names, such as sourceType, not the wire keys, and a missing key
    // is itself the end of the path.
    for (const auto& failure : std::vector<DecodeFailure>{
             {"videos a string", edited(full, {"completed_daily_lesson_content"}, "mc-1"), "typeMismatch",
              "completedDailyLessonContent"},
             {"bad video", edited(full, {"completed_daily_lesson_content", "0", "source_type"}, "vimeo"),
              "dataCorrupted", "completedDailyLessonContent \u2192 Index 0 \u2192 sourceType"},
             {"no day", edited(full, {"date"}, std::nullopt), "keyNotFound", "date"},
             {"not a day", edited(full, {"date"}, "2025/03/07"), "dataCorrupted", "date", "Cannot decode LocalDay"},
             {"seconds a string", edited(full, {"seconds_immersed"}, "5"), "typeMismatch", "secondsImmersed"},
         })
        expectDecodeFailure<DailyUserActivity>(failure);
}

TEST(DailyUserActivity, EqualityTakesEveryMember) {
    const auto a = codec::decode<DailyUserActivity>(testing_support::fixture("contracts/DailyUserActivity.json"));
    auto b = a;
    EXPECT_EQ(a, b);
    // The fixture must carry updated_at, since the optional is dereferenced here. One second of
    // difference is enough to make two days unequal.
    b.updatedAt = *b.updatedAt + std::chrono::seconds(1);
    EXPECT_NE(a, b);
    b = a;
    b.updatedAt.reset();
    EXPECT_NE(a, b);
    // Videos compare by their own equality: the same id with another title is the same video.
    b = a;
    b.completedDailyLessonContent[0].title = "Renamed";
    EXPECT_EQ(a, b);
    // Equal values must hash alike, so the hash may not take in the title, which equality ignores.
    EXPECT_EQ(std::hash<DailyUserActivity>{}(a), std::hash<DailyUserActivity>{}(b));
    b.completedDailyLessonContent[0].id = "mc-2";
    EXPECT_NE(a, b);
}

TEST(DailyUserActivity, MadeOnTheDevice) {
    const auto first = DailyUserActivity::local(15);
    const auto second = DailyUserActivity::local(std::nullopt);
    EXPECT_TRUE(first.date.isToday());
    EXPECT_EQ(first.minutesGoal, 15);
    EXPECT_FALSE(second.minutesGoal);
    EXPECT_EQ(first.secondsImmersed, 0);
    EXPECT_FALSE(first.didReachImmersionGoal);
    EXPECT_EQ(first.skipsUsed, 0);
    EXPECT_TRUE(first.completedDailyLessonContent.empty());
    EXPECT_FALSE(first.createdAt || first.updatedAt);
    EXPECT_NE(first.id, second.id);
    // Another call with the same goal still gives a different day, because the id is new and
    // equality includes it.
    EXPECT_NE(first, DailyUserActivity::local(15));
    // A standard UUID text: 8-4-4-4-12 upper-case hexadecimal digits, version 4.
    ASSERT_EQ(first.id.size(), 36u);
    // The third group starts after 8 + 1 + 4 + 1 = 14 characters, so index 14 holds the version
    // digit.
    EXPECT_EQ(first.id[14], '4');
    for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(first.id[i], '-');
}

TEST(UserActivityHistory, TheListOfDaysIsRequired) {
    EXPECT_TRUE(codec::decode<UserActivityHistory>(R"({"daily_activities":[]})").dailyActivities.empty());
    expectDecodeFailure<UserActivityHistory>({"no days", "{}", "keyNotFound", "dailyActivities"});
    // The first day is complete and the second has only an id, so the path must point at index 1
    // and at the first required key missing there.
    expectDecodeFailure<UserActivityHistory>(
        {"one bad day", R"({"daily_activities":[{"id":"a","date":"2025-03-07","seconds_immersed":5,
            "did_reach_immersion_goal":false},{"id":"b"}]})",
         "keyNotFound", "dailyActivities \u2192 Index 1 \u2192 date"});
}

TEST(UserActivityHistory, PreviewDaysCountBackOnTheCalendar) {
    const auto days = DailyUserActivity::previewDays();
    ASSERT_EQ(days.size(), 8u);
    std::set<std::string> ids;
    for (const auto& day : days) {
        EXPECT_EQ(day.minutesGoal, 15);
        ids.insert(day.id);
    }
    // The set drops duplicates, so a size of 8 means that no two sample days share an id.
    EXPECT_EQ(ids.size(), 8u);
    EXPECT_TRUE(days[0].date.isToday() && days[1].date.isToday() && days[2].date.isToday());
    EXPECT_EQ(days[0].secondsImmersed, 0);
    EXPECT_EQ(days[1].secondsImmersed, 120);
    EXPECT_EQ(days[2].secondsImmersed, 1000);
    const auto history = UserActivityHistory::preview().dailyActivities;
    ASSERT_EQ(history.size(), 6u);
    // Strictly less, so the history runs from newest to oldest and no two entries fall on the same
    // day.
    for (std::size_t i = 1; i < history.size(); ++i) EXPECT_LT(history[i].date, history[i - 1].date);
    // Starting at 1 leaves the newest entry out of the range check; the older ones must lie
    // between 300 and 1000 seconds, both included.
    for (std::size_t i = 1; i < history.size(); ++i) {
        EXPECT_GE(history[i].secondsImmersed, 300);
        EXPECT_LE(history[i].secondsImmersed, 1000);
    }
}

TEST(CreateDailyUserActivityPayload, SendsOnlyFiveFields) {
    auto activity = codec::decode<DailyUserActivity>(testing_support::fixture("contracts/DailyUserActivity.json"));
    // A year below 1000 shows the padding: 12 is written as 0012.
    activity.date = LocalDay{12, 1, 5};
    EXPECT_EQ(codec::encodeToValue(CreateDailyUserActivityPayload::from(activity)),
              codec::parseJSON(R"({"id":"activity-1","seconds_immersed":1260,"did_reach_immersion_goal":true,
                                   "minutes_goal":15,"date":"0012-01-05"})"));
    activity.minutesGoal.reset();
    // Month 13 passes through unchecked: the payload writes the stored numbers and does not roll
    // them into the next year.
    activity.date = LocalDay{2025, 13, 1};
    const JSONValue body = codec::encodeToValue(CreateDailyUserActivityPayload::from(activity));
    // Without a goal the minutes_goal key disappears instead of being sent as null.
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"date", "did_reach_immersion_goal", "id", "seconds_immersed"}));
    EXPECT_EQ(body.find("date")->asString(), "2025-13-01");
}

TEST(ActivityDates, LooseValues) {
    testing_support::TimeZoneScope seoul("Asia/Seoul");
    const Date date = DateFormat::makeDate(2025, 3, 7, 9, 30);
    // A text with an offset is converted: 18:30 at +09:00 is 09:30 UTC. Fractional seconds, a bare
    // day and a number give nothing, and so does an absent value.
    const std::pair<std::optional<LooseDateValue>, std::optional<Date>> timestamps[] = {
        {LooseDateValue(date), date},
        {LooseDateValue(JSONValue("2025-03-07T09:30:00Z")), date},
        {LooseDateValue(JSONValue("2025-03-07T18:30:00+09:00")), date},
        {LooseDateValue(JSONValue("2025-03-07T09:30:00.250Z")), std::nullopt},
        {LooseDateValue(JSONValue("2025-03-07")), std::nullopt},
        {LooseDateValue(JSONValue(1741339800)), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [value, expected] : timestamps) EXPECT_EQ(dateFromISOTimestamp(value), expected);

    const Date seoulMidnight = DateFormat::makeDate(2025, 3, 6, 15, 0);
    // A value that is already a date passes unchanged, without being cut to midnight. From a text
    // only the written day counts: 23:30 at -05:00 on March 7 is already March 8 in Seoul, yet the
    // result is the Seoul midnight of March 7, which is 15:00 UTC on March 6.
    const std::pair<std::optional<LooseDateValue>, std::optional<Date>> days[] = {
        {LooseDateValue(date), date},
        {LooseDateValue(JSONValue("2025-03-07")), seoulMidnight},
        {LooseDateValue(JSONValue("2025-03-07T23:30:00-05:00")), seoulMidnight},
        {LooseDateValue(JSONValue("2025/03/07")), std::nullopt},
        {LooseDateValue(JSONValue(20250307)), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [value, expected] : days) EXPECT_EQ(dateFromDayString(value), expected);
}

}  // namespace daily_activity_tests
