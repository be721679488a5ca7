#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Onboarding/Questionnaire.hpp"
#include "Models/Users/Language.hpp"

// The fixed questions of the phone client's onboarding and the questionnaires that group them.
// Everything is built on the device; no text or option comes from the service. Question texts
// come from the string table "Questions", the two catch-all options' titles from "Answers", each
// with its English default. The application's display name and build environment, which two
// questions read, are passed in: records do not reach the configuration layer.

// An ordered group of questions; equal to another when the ids are ("coreQuestions",
// "screentimeQuestions" or "finalQuestions"), whatever questions they hold.
struct OnboardingQuestionnaire {
    std::string id;
    std::vector<QuestionType> questions;

    bool operator==(const OnboardingQuestionnaire& other) const { return id == other.id; }

    // The learner's level in the language, preceded by the given name when asked.
    static OnboardingQuestionnaire coreQuestions(const Language& language, bool includeGivenName);
    // Study days per week, then minutes per day.
    static OnboardingQuestionnaire screentimeQuestions();
    // How the learner heard of the application.
    static OnboardingQuestionnaire finalQuestions(std::string_view appDisplayName);
    // Where the inviting tutor invited the learner from.
    static OnboardingQuestionnaire finalQuestionsForTutorInvite(std::string_view tutorName);
};
BOOST_DESCRIBE_STRUCT(OnboardingQuestionnaire, (), (id, questions))

namespace OnboardingQuestions {

MultipleChoiceQuestion learningReasons();
MultipleChoiceQuestion desiredLanguageLevel();
// English and the other-language option; Korean first as well in a development build.
MultipleChoiceQuestion targetLanguage(bool developmentBuild);
MultipleChoiceQuestion nativeLanguage();
MultipleChoiceQuestion languageLevel(const Language& language);
MultipleChoiceQuestion daysPerWeek();
MultipleChoiceQuestion minutesPerDay();
MultipleChoiceQuestion selfDeclaredUtm(std::string_view appDisplayName);
MultipleChoiceQuestion languageLearningHobbyDuration();
MultipleChoiceQuestion otherMethodsTried();
MultipleChoiceQuestion otherMethodsUsing();
// Instagram, TikTok and YouTube, then somewhere else.
MultipleChoiceQuestion tutorInviteSource(std::string_view tutorName);

TextQuestion givenName();
TextQuestion surname();
TextQuestion nameInTargetLanguage();
TextQuestion languageLearningJourney();

// A language as an option: its wire value, its name in the interface language and its flag.
MultipleChoiceOption languageOption(const Language& language);

}  // namespace OnboardingQuestions
