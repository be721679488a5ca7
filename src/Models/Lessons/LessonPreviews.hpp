#pragma once

// The design-time preview samples of tutors, lessons and their records. They are JSON in
// previews/, written as the service would send them and compiled into the library, decoded by
// the same rules as real answers, each file once, on first use (safe from any thread).

#include "Models/Lessons/Explore.hpp"
#include "Models/Lessons/LessonCompletions.hpp"
#include "Models/Lessons/LessonsFeed.hpp"
#include "Models/Lessons/Place.hpp"
#include "Models/Lessons/Tutor.hpp"
#include "Models/Lessons/TutorLesson.hpp"
#include "Models/Lessons/TutorWeeks.hpp"

namespace LessonPreviews {

Tutor tutorEnglish();
Tutor tutorKorean();

Place place();
MapLesson mapLesson();
// Holds mapLesson() as its one lesson.
ExploreRegion exploreRegion();

// A minimal lesson on the short Korean food video, and a fuller one on the first day of the
// first week with an intro video and three sections without media.
TutorLesson lesson();
TutorLesson lessonFull();

// Five completions and three learners without pictures, none hidden from others: a written
// answer in Korean with a recording and every section a sheet shows, one in English with guided
// input and shadowing, and one without an answer with guided input.
LessonCompletions completions();

// The shelves' sample feed: lessonFull() (For You, tagged "recommended", and Recent) carrying
// completions(), then lesson() (New Releases); no filters, orderings or configuration.
API::Lessons::LessonsFeedResponse feed();

// "Everyday Korean", starting on the day it is first read, holding lesson().
TutorWeek week();
RewindWeek rewindWeek();

}  // namespace LessonPreviews
