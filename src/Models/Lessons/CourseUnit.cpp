/*
 * Picks a unit's display title, checking for lessons before front() needs one.
 */
#include "Models/Lessons/CourseUnit.hpp"

std::optional<std::string> CourseUnit::displayTitle(const AppPreferences& preferences) const {
    if (title && !title->empty()) return title;
    if (lessons.empty()) return std::nullopt;
    return lessons.front().displayTitle(preferences);
}
