/*
 * Picks a title by language code and flattens line feeds; choosing a fallback title is left to the
 * caller.
 */
#include "Models/Lessons/LessonTitles.hpp"

#include <algorithm>

std::optional<std::string> LessonTitles::forLanguage(const ByLocale& byLocale,
                                                     const std::optional<Language>& language) {
    // The map is itself optional, so it is tested before find dereferences it.
    if (!language || !byLocale) return std::nullopt;
    auto entry = byLocale->find(language->code());
    if (entry == byLocale->end()) return std::nullopt;
    return entry->second;
}

std::string LessonTitles::withoutLineFeeds(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}
