#include "Models/Lessons/ComprehensionQuestions.hpp"

#include "Foundation/Localization.hpp"
#include "Foundation/Text.hpp"

std::string ComprehensionQuestion::questionTypeLabel() const {
    if (questionType == "true_false") return Localization::localizedString("True or False", "Localizable");
    if (questionType == "single_choice") return Localization::localizedString("Multiple Choice", "Localizable");
    return Text::capitalizedWordsOfSnakeCase(questionType);
}
