/*
 * Tests how the levels of a learner's journey are decoded, which parts may be missing, and how
 * sample journeys are computed from a number of completed levels and a total of study minutes. An
 * unknown goal type only loses the goal type, while other bad members fail the record. The sample
 * tests compare levels through one helper and spell out the progress formula by its results,
 * including both ends where it is capped.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Users/Journey.hpp"
#include "support/RecordTests.hpp"

namespace journey_tests {

TEST(JourneyLevel, AnUnknownGoalTypeIsNone) {
    const JSONValue full = fixtureValue("users/journey_level_full.json");
    // An unknown word, a number, an object and null all end as no goal type. The other members
    // must come through untouched, so a newly introduced kind of goal cannot cost the learner the
    // whole level.
    for (const JSONValue& goalType : {JSONValue("monthly_minutes"), JSONValue(3), JSONValue::object(), JSONValue()}) {
        SCOPED_TRACE(goalType.serialized());
        const auto level = codec::decode<JourneyLevel>(edited(full, {"goal_type"}, goalType));
        EXPECT_FALSE(level.goalType);
        EXPECT_EQ(level.level, 3);
        EXPECT_FALSE(level.isComplete);
        EXPECT_DOUBLE_EQ(level.progress, 0.6);
        EXPECT_EQ(level.goalMinutes, 15);
        // The unknown value is not kept: encoding the level again leaves the key out.
        EXPECT_FALSE(codec::encodeToValue(level).find("goal_type"));
    }
    EXPECT_EQ(codec::decode<JourneyLevel>(full.serialized()).goalType, JourneyGoalType::studyMinutes);
    // On its own, the goal type is strict.
    expectDecodeFailure<std::vector<JourneyGoalType>>({"alone", R"(["weekly"])", "dataCorrupted", "Index 0"});
    // A fraction such as 1.5 is a number but not a whole one, so it is corrupted data and not a
    // type mismatch. When the record itself is not an object, the path is empty.
    for (const auto& failure : std::vector<DecodeFailure>{
             {"no level", edited(full, {"level"}, std::nullopt), "keyNotFound", "level"},
             {"progress a string", edited(full, {"progress"}, "half"), "typeMismatch", "progress"},
             {"minutes a double", edited(full, {"goal_minutes"}, 1.5), "dataCorrupted", "goalMinutes"},
             {"not an object", "[]", "typeMismatch", ""},
         })
        expectDecodeFailure<JourneyLevel>(failure);
}

TEST(JourneyState, OptionalTotalsAndUnlocks) {
    const JSONValue full = fixtureValue("contracts/JourneyState.json");
    const auto state = codec::decode<JourneyState>(full.serialized());
    EXPECT_EQ(state.featureUnlocks->at("speakingDrills"), 4);  // map keys are data, not converted
    // Keys are erased from a copy, because the failure cases further down still need the full
    // fixture.
    JSONValue bare = full;
    bare.asObject().erase("total_study_minutes");
    bare.asObject().erase("feature_unlocks");
    const auto without = codec::decode<JourneyState>(bare.serialized());
    EXPECT_FALSE(without.totalStudyMinutes || without.featureUnlocks);
    EXPECT_FALSE(codec::encodeToValue(without).find("total_study_minutes"));
    EXPECT_FALSE(codec::encodeToValue(without).find("feature_unlocks"));
    for (const auto& failure : std::vector<DecodeFailure>{
             {"no levels", edited(full, {"levels"}, std::nullopt), "keyNotFound", "levels"},
             {"unlock a string", edited(full, {"feature_unlocks", "review"}, "2"), "typeMismatch",
              "featureUnlocks \u2192 review"},
             {"total a string", edited(full, {"total_study_minutes"}, "21"), "typeMismatch", "totalStudyMinutes"},
         })
        expectDecodeFailure<JourneyState>(failure);
    auto changed = state;
    EXPECT_EQ(state, changed);
    // Equality reaches into the list of levels: one changed progress value makes two journeys
    // differ.
    changed.levels[2].progress = 0.61;
    EXPECT_NE(state, changed);
}

namespace {

struct Expected {
    std::int64_t level;
    bool complete;
    double progress;
    std::optional<JourneyGoalType> goalType;
    std::optional<std::int64_t> goalMinutes;
};

// Failures are reported at the lines of this helper, so the trace adds the level number to tell
// the calls apart.
void expectLevel(const JourneyLevel& actual, const Expected& expected) {
    SCOPED_TRACE("level " + std::to_string(expected.level));
    EXPECT_EQ(actual.level, expected.level);
    EXPECT_EQ(actual.isComplete, expected.complete);
    EXPECT_DOUBLE_EQ(actual.progress, expected.progress);
    EXPECT_EQ(actual.goalType, expected.goalType);
    EXPECT_EQ(actual.goalMinutes, expected.goalMinutes);
}

constexpr auto kWelcome = JourneyGoalType::welcomeLesson;
constexpr auto kMinutes = JourneyGoalType::studyMinutes;

}  // namespace

TEST(JourneyState, BuilderForTheSamples) {
    const auto start = JourneyState::preview(0, 0);
    // Stops the test on a wrong count, since the lines below index up to 19.
    ASSERT_EQ(start.levels.size(), 20u);
    expectLevel(start.levels[0], {1, false, 0.0, kWelcome, std::nullopt});
    // Index i holds level i + 1. Levels beyond the current one show no goal yet. The cast is
    // needed because braces do not allow narrowing from an unsigned size.
    for (std::size_t i = 1; i < 20; ++i)
        expectLevel(start.levels[i], {std::int64_t(i + 1), false, 0.0, std::nullopt, std::nullopt});
    EXPECT_EQ(start.featureUnlocks, (std::map<std::string, std::int64_t>{{"review", 2}}));
    EXPECT_EQ(start.totalStudyMinutes, 0);

    // With three levels completed, level 4 is the current one. Its progress counts from the goal
    // before it: (42 - 15) / (30 - 15) = 1.8, capped at 1. It still is not complete, because
    // completion follows the first argument and not the minutes.
    const auto inProgress = JourneyState::preview(3, 42);
    expectLevel(inProgress.levels[0], {1, true, 1.0, kWelcome, std::nullopt});
    expectLevel(inProgress.levels[1], {2, true, 1.0, kMinutes, 5});
    expectLevel(inProgress.levels[2], {3, true, 1.0, kMinutes, 15});
    expectLevel(inProgress.levels[3], {4, false, 1.0, kMinutes, 30});  // 27 / 15, capped
    expectLevel(inProgress.levels[4], {5, false, 0.0, std::nullopt, std::nullopt});

    // Level 2 has no minute goal before it, so its progress counts from zero: 3 / 5 = 0.6.
    expectLevel(JourneyState::preview(1, 3).levels[1], {2, false, 0.6, kMinutes, 5});
    // Ten minutes lie below the 30 of the level before, so (10 - 30) / (60 - 30) would be negative
    // and is held at 0.
    expectLevel(JourneyState::preview(4, 10).levels[4], {5, false, 0.0, kMinutes, 60});  // below the previous goal

    // A count above the 20 levels must behave like 20, without a current level or an index past
    // the end.
    for (std::int64_t level : {20, 25}) {
        const auto finished = JourneyState::preview(level, 20000);
        for (const auto& each : finished.levels) EXPECT_TRUE(each.isComplete && each.progress == 1.0);
    }
    EXPECT_EQ(JourneyState::previewStart(), start);
    EXPECT_EQ(JourneyState::previewInProgress(), inProgress);
    EXPECT_EQ(JourneyState::previewFinished().currentLevel, 20);
    EXPECT_EQ(JourneyState::studyMinuteThresholds.front(), 5);
    EXPECT_EQ(JourneyState::studyMinuteThresholds.back(), 18000);
}

}  // namespace journey_tests
