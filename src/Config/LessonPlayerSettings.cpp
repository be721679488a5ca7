/*
 * Passes on the preferences' list of speeds, chosen by whether the environment is dev.
 */
#include "Config/LessonPlayerSettings.hpp"

#include "Config/Process.hpp"
#include "Models/Lessons/PlaybackPreferences.hpp"

std::vector<double> playbackSpeedChoices() {
    return ImmersionPreferences::playbackSpeedChoices(Process::env() == Process::Env::dev);
}
