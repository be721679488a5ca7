/*
 * Reads and writes the levels of a journey and builds sample journeys. Decoding requires the
 * number, the completion flag and the progress, but tolerates an unknown goal type. The three
 * named samples all come from one builder, which derives each level's state from its position
 * relative to the current level; each is built once and then returned as a copy.
 */
#include "Models/Users/Journey.hpp"

#include <algorithm>

#include "Codec/Codable.hpp"

void codec::Coding<JourneyLevel>::decode(Decoder& d, Element e, JourneyLevel& out) {
    const KeyedContainer container(d, e);
    out.level = container.decode<std::int64_t>("level");
    out.isComplete = container.decode<bool>("isComplete");
    out.progress = container.decode<double>("progress");
    // A goal type the client does not know, of whatever kind, leaves the level without one.
    out.goalType.reset();
    if (auto found = container.find("goalType"); found && found->is_string())
        out.goalType = enumFromRawValue<JourneyGoalType>(found->get_string().value_unsafe());
    out.goalMinutes = container.decodeIfPresent<std::int64_t>("goalMinutes");
}

JSONValue codec::Coding<JourneyLevel>::encode(Encoder& e, const JourneyLevel& value) { return encodeRecord(e, value); }

JourneyState JourneyState::preview(std::int64_t currentLevel, std::int64_t totalStudyMinutes) {
    JourneyState state{currentLevel, totalStudyMinutes, {}, std::map<std::string, std::int64_t>{{"review", 2}}};
    for (std::int64_t n = 1; n <= 20; ++n) {
        const bool welcome = n == 1;
        const auto goalType = welcome ? JourneyGoalType::welcomeLesson : JourneyGoalType::studyMinutes;
        // Level 2 uses index 0 and level 20 index 18, the last entry; level 1 has no minute goal.
        const auto goal = welcome ? std::nullopt : std::optional<std::int64_t>(studyMinuteThresholds[n - 2]);
        // Levels beyond the next one keep this form: incomplete, no progress and no goal.
        JourneyLevel level{.level = n};
        if (n <= currentLevel) {
            level = {n, true, 1.0, goalType, goal};
        } else if (n == currentLevel + 1) {
            double progress = 0.0;
            if (!welcome) {
                const std::int64_t previous = n <= 2 ? 0 : studyMinuteThresholds[n - 3];
                // Progress counts from the previous goal, not from zero. In preview(3, 42) level 4
                // runs from 15 to 30 minutes, so (42 - 15) / (30 - 15) gives 1.8, which the next
                // line limits to 1; the level still stays incomplete.
                progress = static_cast<double>(totalStudyMinutes - previous) / static_cast<double>(*goal - previous);
                progress = std::max(std::min(progress, 1.0), 0.0);
            }
            level = {n, false, progress, goalType, goal};
        }
        state.levels.push_back(level);
    }
    return state;
}

JourneyState JourneyState::previewStart() {
    static const JourneyState value = preview(0, 0);
    return value;
}

JourneyState JourneyState::previewInProgress() {
    static const JourneyState value = preview(3, 42);
    return value;
}

JourneyState JourneyState::previewFinished() {
    // With the current level at 20 no level is next, so the minute total affects no progress
    // value.
    static const JourneyState value = preview(20, 20000);
    return value;
}
