/*
 * Checks how answers about a day's drop, explored lessons, favourites and regions decode from
 * JSON, and how a bad body is reported. Good bodies go straight through codec::decode. Bad ones go
 * to expectDecodeFailure with a label, the JSON, the expected kind of error and the path to the
 * faulty member.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Lessons/LessonDiscovery.hpp"
#include "support/RecordTests.hpp"

namespace lesson_discovery_tests {

using namespace API::Lessons;
using API::Explore::ExploreRegionsResponse;

namespace {

TEST(LessonDiscovery, NoDropIsAnAnswerButNoCompletionFlagIsNot) {
    for (const char* body : {R"({"is_completed_today":false})", R"({"drop":null,"is_completed_today":true})"})
        EXPECT_FALSE(codec::decode<TodaysDropResponse>(body).drop) << body;
    // The body uses snake_case keys, but the expected path names the member in camelCase.
    testing_support::expectDecodeFailure<TodaysDropResponse>(
        {"no completion flag", R"({"drop":null})", "keyNotFound", "isCompletedToday"});
}

TEST(LessonDiscovery, EmptyListsDecodeAndOneBadElementFailsTheAnswer) {
    EXPECT_TRUE(codec::decode<ExploreLessonsResponse>(R"({"lessons":[]})").lessons.empty());
    EXPECT_TRUE(codec::decode<FavoriteLessonsResponse>(R"({"lessons":[]})").lessons.empty());
    EXPECT_TRUE(codec::decode<ExploreRegionsResponse>(R"({"regions":[]})").regions.empty());

    // Passing std::nullopt to edited removes the member, hence keyNotFound. The path starts at the
    // list: one bad lesson fails the whole answer instead of being skipped.
    testing_support::expectDecodeFailure<FavoriteLessonsResponse>(
        {"a lesson without its tutor",
         edited(fixtureValue("contracts/API.Lessons.FavoriteLessonsResponse.json"), {"lessons", "0", "tutor_id"}, std::nullopt),
         "keyNotFound", "lessons \u2192 Index 0 \u2192 tutorId"});
    testing_support::expectDecodeFailure<ExploreLessonsResponse>(
        {"a pin without its latitude",
         edited(fixtureValue("contracts/API.Lessons.ExploreLessonsResponse.json"), {"lessons", "0", "latitude"}, "north"),
         "typeMismatch", "lessons \u2192 Index 0 \u2192 latitude"});
    testing_support::expectDecodeFailure<ExploreRegionsResponse>(
        {"regions as an object", R"({"regions":{}})", "typeMismatch", "regions"});
    // The expected path is lesson alone, so the key is looked for at the top level and the drop
    // member does not stand in for it.
    testing_support::expectDecodeFailure<Wrapper>({"no lesson", R"({"drop":{}})", "keyNotFound", "lesson"});
}

}  // namespace

}  // namespace lesson_discovery_tests
