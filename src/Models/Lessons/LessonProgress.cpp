/*
 * Tells which section a learner still has to finish by looking the current one up among the
 * completed ones.
 */
#include "Models/Lessons/LessonProgress.hpp"

#include <algorithm>

std::optional<LessonSectionType> LessonProgress::incompleteCurrentSection() const {
    if (!currentSection) return std::nullopt;
    if (std::find(completedSections.begin(), completedSections.end(), *currentSection) != completedSections.end())
        return std::nullopt;
    return currentSection;
}
