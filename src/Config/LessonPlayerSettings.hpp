#pragma once

#include <vector>

// The playback speeds the lesson player offers in this build, fastest first; a development
// build adds double speed in front. Read afresh on every call.
std::vector<double> playbackSpeedChoices();
