/*
 * Maps a section to its intro slot for reading or emptying.
 */
#include "Models/Lessons/WelcomeSectionIntros.hpp"

const std::optional<WelcomeSectionIntroPayload>& WelcomeSectionIntros::payload(LessonSectionType section) const {
    // The method returns a reference, so the empty answer must be an object that outlives the
    // call.
    static const std::optional<WelcomeSectionIntroPayload> none;
    switch (section) {
        case LessonSectionType::guidedInput: return guidedInput;
        case LessonSectionType::shadowing: return shadowing;
        default: return none;
    }
}

void WelcomeSectionIntros::clearPayload(LessonSectionType section) {
    if (section == LessonSectionType::guidedInput) guidedInput.reset();
    else if (section == LessonSectionType::shadowing) shadowing.reset();
}
