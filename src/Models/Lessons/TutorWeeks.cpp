/*
 * Chooses a week's title by the learner's lesson-intro language, falling back to the week's own
 * title, and writes the date range of a past week from its starting day alone.
 */
#include "Models/Lessons/TutorWeeks.hpp"

#include <limits>

#include "Foundation/DateFormatter.hpp"
#include "Models/Lessons/LessonPreviews.hpp"
#include "Models/Lessons/LessonTitles.hpp"

std::optional<std::string> TutorWeek::localizedTitle(const AppPreferences& preferences) const {
    if (auto localized = LessonTitles::forLanguage(titleByLocale, preferences.lessonIntroLanguage)) return localized;
    return title;
}

TutorWeek TutorWeek::preview() { return LessonPreviews::week(); }

std::optional<std::string> RewindWeek::localizedTitle(const AppPreferences& preferences) const {
    if (auto localized = LessonTitles::forLanguage(titleByLocale, preferences.lessonIntroLanguage)) return localized;
    return title;
}

std::string RewindWeek::dateRangeLabel() const {
    const DateFormatter formatter = DateFormatter::withTemplate("MMMMd");
    // The last day is six calendar days on, whatever the clocks do in between.
    LocalDay last = startsOn;
    // Near the integer limit the addition would overflow, which is undefined for signed numbers,
    // so the day is then left as it is and both ends read the same.
    if (last.day <= std::numeric_limits<std::int64_t>::max() - 6) last.day += 6;
    return formatter.string(startsOn.startDate()) + " - " + formatter.string(last.startDate());
}

RewindWeek RewindWeek::preview() { return LessonPreviews::rewindWeek(); }
