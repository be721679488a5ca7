#pragma once

// A lesson card with nothing to draw but its words: an internal video with no thumbnail of its
// own (so no still either) and a title in two lines. The cards' tests start from it.

#include "Foundation/URL.hpp"
#include "Models/Lessons/TutorLesson.hpp"

namespace shelves_tests {

inline TutorLesson withoutPicture(TutorLesson lesson) {
    lesson.content.thumbnailUrlRaw.clear();
    lesson.content.sourceType = ContentSourceType::internal;
    lesson.content.sourceId.reset();
    lesson.content.sourceUrl = *URL::parse("https://media.example/bare.mp4");
    lesson.displayTitleWithNewlines = "Two\nLines";
    return lesson;
}

}  // namespace shelves_tests
