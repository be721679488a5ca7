/*
 * Picks the display name for a question's kind: exact matches of two known kinds get localized
 * text, others are formatted from the raw text.
 */
#include "Models/Lessons/ComprehensionQuestions.hpp"

#include "Foundation/Localization.hpp"
#include "Foundation/Text.hpp"

std::string ComprehensionQuestion::questionTypeLabel() const {
    if (questionType == "true_false") return Localization::localizedString("True or False", Localization::kLocalizable);
    if (questionType == "single_choice")
        return Localization::localizedString("Multiple Choice", Localization::kLocalizable);
    return Text::capitalizedWordsOfSnakeCase(questionType);
}
