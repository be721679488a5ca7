#pragma once

// The design-time preview samples of tutors, lessons and their records. They are JSON in
// previews/, written as the service would send them and compiled into the library, decoded by
// the same rules as real answers, each file once, on first use (safe from any thread).

#include "Models/Lessons/Explore.hpp"
#include "Models/Lessons/Place.hpp"
#include "Models/Lessons/Tutor.hpp"

namespace LessonPreviews {

Tutor tutorEnglish();
Tutor tutorKorean();

Place place();
MapLesson mapLesson();
// Holds mapLesson() as its one lesson.
ExploreRegion exploreRegion();

}  // namespace LessonPreviews
