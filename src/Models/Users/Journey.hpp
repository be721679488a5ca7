#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/JSONValue.hpp"
#include "Models/RecordEquality.hpp"

// The user's way through twenty numbered levels: level 1 is a welcome lesson, every later
// level a cumulative goal of study minutes. Journeys from the service arrive complete; the
// builder below serves only the design-time samples.

enum class JourneyGoalType : std::uint8_t { welcomeLesson, studyMinutes };

template <>
struct codec::EnumStrings<JourneyGoalType> {
    static constexpr auto table = codec::stringTable<JourneyGoalType>({
        {JourneyGoalType::welcomeLesson, "welcome_lesson"},
        {JourneyGoalType::studyMinutes, "study_minutes"},
    });
};

struct JourneyLevel {
    std::int64_t level = 0;
    bool isComplete = false;
    double progress = 0;  // fraction of the level's goal reached, 0 to 1
    // Read leniently: absent, null, an unknown text or a value of another kind all give none.
    std::optional<JourneyGoalType> goalType;
    std::optional<std::int64_t> goalMinutes;

    std::int64_t id() const { return level; }
};
BOOST_DESCRIBE_STRUCT(JourneyLevel, (), (level, isComplete, progress, goalType, goalMinutes))
TAVLIO_EQUATABLE(JourneyLevel)

template <>
struct codec::Coding<JourneyLevel> {
    static void decode(Decoder& d, Element e, JourneyLevel& out);
    static JSONValue encode(Encoder& e, const JourneyLevel& value);
};

struct JourneyState {
    std::int64_t currentLevel = 0;  // the last completed level; 0 when none is
    std::optional<std::int64_t> totalStudyMinutes;
    std::vector<JourneyLevel> levels;
    // By feature name (data, not a coding key), the level at which the feature unlocks.
    std::optional<std::map<std::string, std::int64_t>> featureUnlocks;

    // The cumulative minute goals of levels 2 to 20.
    static constexpr std::array<std::int64_t, 19> studyMinuteThresholds{
        5, 15, 30, 60, 120, 240, 480, 720, 1080, 1500, 2100, 3000, 4200, 5700, 7500, 9600, 12000, 15000, 18000};

    // A full journey from a current level and a minute total: levels up to the current one
    // complete, the next one in progress, the rest locked; "review" unlocks at level 2.
    static JourneyState preview(std::int64_t currentLevel, std::int64_t totalStudyMinutes);
    static JourneyState previewStart();       // level 0, 0 minutes
    static JourneyState previewInProgress();  // level 3, 42 minutes
    static JourneyState previewFinished();    // level 20, 20000 minutes
};
BOOST_DESCRIBE_STRUCT(JourneyState, (), (currentLevel, totalStudyMinutes, levels, featureUnlocks))
TAVLIO_EQUATABLE(JourneyState)
