#pragma once

// The title rules lessons, weeks and map lessons share: a title in the language the learner
// chose for lesson intros, and a title with its line feeds shown as blanks.

#include <map>
#include <optional>
#include <string>

#include "Models/Users/Language.hpp"

namespace LessonTitles {

using ByLocale = std::optional<std::map<std::string, std::string>>;

// The entry under the language's short code ("ko", "en", "zh", "jp", or an unsupported
// language's own text), matched exactly; nothing without a language, a map or that entry.
std::optional<std::string> forLanguage(const ByLocale& byLocale, const std::optional<Language>& language);

// Every line feed replaced by one blank; nothing trimmed.
std::string withoutLineFeeds(std::string text);

}  // namespace LessonTitles
