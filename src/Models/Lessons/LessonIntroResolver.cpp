/*
 * Takes all three media values from the welcome payload or all three from the section, and flags
 * which it was.
 */
#include "Models/Lessons/LessonIntroResolver.hpp"

namespace LessonIntroResolver {

Resolved resolve(const LessonSection& section, const std::optional<WelcomeSectionIntros>& welcomeIntros) {
    if (auto type = section.sectionType(); type && welcomeIntros) {
        if (const auto& payload = welcomeIntros->payload(*type);
            payload && (payload->introVideoUrl || payload->introAudioUrl)) {
            return {payload->introVideoUrl, payload->introVideoMuxPlaybackId, payload->introAudioUrl, true};
        }
    }
    // Also reached when the payload holds just a playback id; the section's values may themselves
    // be absent.
    return {section.introVideoUrl, section.introVideoMuxPlaybackId, section.introAudioUrl, false};
}

}  // namespace LessonIntroResolver
