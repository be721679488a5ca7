/*
 * Joins the place's and region's names for display, with no comma left dangling.
 */
#include "Models/Lessons/Place.hpp"

#include "Models/Lessons/LessonPreviews.hpp"

std::string Place::displayName() const {
    if (region && !region->name.empty()) return name + ", " + region->name;
    return name;
}

Place Place::preview() { return LessonPreviews::place(); }
