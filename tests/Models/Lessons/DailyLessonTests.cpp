/*
 * Tests the Lesson record: which keys it needs, how its addresses and dates are parsed, what it
 * writes back, and the shared preview value. Unlike a plain text field, an address or date that
 * cannot be parsed fails the decoding of the lesson.
 */
#include <gtest/gtest.h>

#include "Models/Lessons/DailyLesson.hpp"
#include "support/RecordTests.hpp"

namespace daily_lesson_tests {
namespace {

TEST(DailyLesson, WithoutItsThreeOptionalsWritesNineKeys) {
    JSONValue base = fixtureValue("contracts/Lesson.json");
    // Erasing the keys tests true absence; the null form of completed_at is checked separately at
    // the end.
    for (const char* key : {"audio_url", "transcript_url", "completed_at"}) base.asObject().erase(key);
    const auto lesson = codec::decode<Lesson>(base.serialized());
    EXPECT_FALSE(lesson.audioUrl || lesson.transcriptUrl || lesson.completedAt);
    // Nine keys remain because absent optionals are left out, not written as null.
    EXPECT_EQ(keysOf(codec::encodeToValue(lesson)).size(), 9u);
    EXPECT_FALSE(codec::decode<Lesson>(edited(fixtureValue("contracts/Lesson.json"), {"completed_at"}, nullptr))
                     .completedAt);
}

TEST(DailyLesson, ListsAreRequiredAddressesMustParse) {
    const JSONValue base = fixtureValue("contracts/Lesson.json");
    // Values of the right JSON type but with unusable content give dataCorrupted: the empty
    // address, 12.5 as a whole number of minutes, and the slashed date. An absent or null list is
    // an error, though an empty one is accepted.
    const std::vector<DecodeFailure> cases = {
        {"no characters", edited(base, {"character_ids"}, std::nullopt), "keyNotFound", "characterIds"},
        {"null characters", edited(base, {"character_ids"}, nullptr), "valueNotFound", "characterIds"},
        {"empty audio address", edited(base, {"audio_url"}, ""), "dataCorrupted", "audioUrl"},
        {"fractional duration", edited(base, {"duration_minutes"}, 12.5), "dataCorrupted", "durationMinutes"},
        {"unreadable due date", edited(base, {"date_to_be_completed_on"}, "08/03/2025"), "dataCorrupted",
         "dateToBeCompletedOn", "Unable to parse date string: 08/03/2025"},
        {"no creation date", edited(base, {"created_at"}, std::nullopt), "keyNotFound", "createdAt"},
    };
    for (const auto& failure : cases) expectDecodeFailure<Lesson>(failure);
    EXPECT_TRUE(codec::decode<Lesson>(edited(base, {"character_ids"}, JSONValue::array())).characterIds.empty());
}

// The day 2025-03-08 is read as 00:00 UTC whatever the machine's time zone, and goes out as
// "2025-03-08T00:00:00Z", so the short form is not kept.
TEST(DailyLesson, ABareDayIsMidnightUTCAndIsWrittenBackAsATimestamp) {
    const auto lesson = codec::decode<Lesson>(
        edited(fixtureValue("contracts/Lesson.json"), {"date_to_be_completed_on"}, "2025-03-08"));
    EXPECT_EQ(lesson.dateToBeCompletedOn, DateFormat::makeDate(2025, 3, 8));
    EXPECT_NE(codec::encode(lesson).find(R"("date_to_be_completed_on":"2025-03-08T00:00:00Z")"), std::string::npos);
}

TEST(DailyLesson, RoundTripsItsValues) {
    const auto lesson = codec::decode<Lesson>(fixture("contracts/Lesson.json"));
    const auto again = testing_support::roundTripped(lesson);
    EXPECT_EQ(again.audioUrl, lesson.audioUrl);
    EXPECT_EQ(again.completedAt, lesson.completedAt);
    EXPECT_EQ(again.newEntries, lesson.newEntries);
    // Compared with a fixed date rather than with the first decode, so an error made the same way
    // in both passes would still show.
    EXPECT_EQ(again.createdAt, DateFormat::makeDate(2025, 3, 6, 22));
}

TEST(DailyLesson, Preview) {
    const Lesson& preview = Lesson::preview();
    // Equal addresses show that preview() hands out one shared object and does not build a new one
    // per call.
    EXPECT_EQ(&preview, &Lesson::preview());
    EXPECT_EQ(preview.durationMinutes, 15);
    EXPECT_EQ(preview.newEntries.size(), 3u);
    EXPECT_EQ(preview.reviewEntries.size(), 2u);
    EXPECT_EQ(preview.characterIds.size(), 2u);
    EXPECT_TRUE(preview.audioUrl && preview.transcriptUrl);
    EXPECT_FALSE(preview.completedAt);
    EXPECT_EQ(preview.dateToBeCompletedOn, preview.createdAt);
    // The preview has to satisfy the same decoding rules as a received lesson, so its own output
    // must decode without throwing.
    EXPECT_NO_THROW((void)testing_support::roundTripped(preview));
}

}  // namespace
}  // namespace daily_lesson_tests
