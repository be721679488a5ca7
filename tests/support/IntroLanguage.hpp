#pragma once

#include <optional>
#include <utility>

#include "Models/Users/AppPreferences.hpp"

namespace testing_support {

// The default preferences but for the language lesson intros and localized titles are shown in.
inline AppPreferences introIn(std::optional<Language> language) {
    AppPreferences preferences;
    preferences.lessonIntroLanguage = std::move(language);
    return preferences;
}

}  // namespace testing_support
