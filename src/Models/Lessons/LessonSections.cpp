/*
 * Names a listed section: a type the strict parse knows takes that section type's name, and any
 * other is named from its own text.
 */
#include "Models/Lessons/LessonSections.hpp"

#include "Foundation/Text.hpp"

std::optional<LessonSectionType> LessonSection::sectionType() const { return lessonSectionTypeFromRawValue(type); }

std::string title(const LessonSection& section) {
    if (auto known = section.sectionType()) return title(*known);
    return Text::capitalizedWordsOfSnakeCase(section.type);
}

std::string label(const LessonSection& section) {
    if (auto known = section.sectionType()) return label(*known);
    return Text::capitalizedWordsOfSnakeCase(section.type);
}
