#include "Models/Lessons/LessonSections.hpp"

#include "Foundation/Text.hpp"

std::optional<LessonSectionType> LessonSection::sectionType() const { return lessonSectionTypeFromRawValue(type); }

std::string title(const LessonSection& section) { return title(section, nullptr); }

std::string label(const LessonSection& section) { return label(section, nullptr); }

std::string title(const LessonSection& section, const TutorLesson* lesson) {
    if (auto known = section.sectionType()) return title(*known, lesson);
    return Text::capitalizedWordsOfSnakeCase(section.type);
}

std::string label(const LessonSection& section, const TutorLesson* lesson) {
    if (auto known = section.sectionType()) return label(*known, lesson);
    return Text::capitalizedWordsOfSnakeCase(section.type);
}
