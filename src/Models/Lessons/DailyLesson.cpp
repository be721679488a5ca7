/*
 * Builds one sample lesson on first use and hands out a reference to that shared object.
 */
#include "Models/Lessons/DailyLesson.hpp"

#include <chrono>

const Lesson& Lesson::preview() {
    static const Lesson lesson = [] {
        // One clock reading, cut to whole milliseconds, fills both the due and the created date,
        // so the two are equal.
        const Date now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
        return Lesson{
            "dl-preview-1",
            "lp-preview-korean",
            "Ordering at a Seoul cafe",
            15,
            {"entry-preview-juseyo", "entry-preview-eolma", "entry-preview-ttatteutan"},
            {"entry-preview-annyeong", "entry-preview-gamsahamnida"},
            URL::parse("https://example.com/daily-lessons/dl-preview-1/audio.m4a"),
            URL::parse("https://example.com/daily-lessons/dl-preview-1/transcript.json"),
            {"lc-preview-minji", "lc-preview-joon"},
            now,
            std::nullopt,
            now,
        };
    }();
    return lesson;
}
