#pragma once

// Which intro a section plays: the welcome tutorial's own intro for the section when it has a
// video or audio to play, otherwise the section's own intro.

#include <optional>
#include <string>

#include "Models/Lessons/LessonSections.hpp"
#include "Models/Lessons/WelcomeSectionIntros.hpp"

namespace LessonIntroResolver {

// The chosen media, all three from one source: never some from the welcome tutorial and
// some from the section.
struct Resolved {
    std::optional<std::string> videoUrl;
    std::optional<std::string> muxPlaybackId;
    std::optional<std::string> audioUrl;
    bool isWelcomeTutorial = false;
};

// The welcome intro is used when the section's type is one of the six (read strictly, so
// "ai_conversation" is not), the welcome intros have a payload for it, and that payload has a
// video or an audio URL (an empty text counts as one). A playback id alone is not enough.
Resolved resolve(const LessonSection& section, const std::optional<WelcomeSectionIntros>& welcomeIntros);

}  // namespace LessonIntroResolver
