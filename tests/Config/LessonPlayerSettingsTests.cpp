/*
 * Pins the playback speeds offered in production, fastest first.
 */
#include <gtest/gtest.h>

#include "Config/LessonPlayerSettings.hpp"
#include "Config/Process.hpp"

namespace lesson_player_settings_tests {

TEST(LessonPlayerSettings, ThisBuildOffersTheSpeedsOfItsEnvironment) {
    const auto speeds = playbackSpeedChoices();
    // The list depends on the environment, so any other stops the test here.
    ASSERT_EQ(Process::env(), Process::Env::prod);
    EXPECT_EQ(speeds, (std::vector<double>{1.1, 1.0, 0.9, 0.8, 0.7, 0.6, 0.5}));
}

}  // namespace lesson_player_settings_tests
