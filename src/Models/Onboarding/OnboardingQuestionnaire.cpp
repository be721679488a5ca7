/*
 * Builds the onboarding questions and groups them into questionnaires. A question function fetches
 * its texts through question(), gets its options from enum cases or languages, and lets choice()
 * assemble the record; the questionnaire functions wrap the results in QuestionType. Questions
 * without a parameter are built once in a function-local static and returned as copies, so they
 * keep the texts looked up on the first call. Those that depend on a language, a name or the build
 * are built anew on each call.
 */
#include "Models/Onboarding/OnboardingQuestionnaire.hpp"

#include "Foundation/Localization.hpp"
#include "Models/Onboarding/Answers.hpp"

namespace OnboardingQuestions {

namespace {

constexpr std::string_view kQuestions = "Questions";

std::string question(std::string_view key, std::string_view english) {
    return Localization::localizedString(key, kQuestions, english);
}

// A text with one value: the value goes into the translation's placeholder, or into the
// English default where the "%@" stands.
std::string question(std::string_view key, std::string_view english, std::string_view value) {
    // The lookup comes first, so the value never becomes part of the key and one translation
    // serves all values. With "Korean", the English default "What is your %@ level?" becomes "What
    // is your Korean level?".
    return Localization::format(question(key, english), {std::string(value)});
}

// Keeps the order of the cases, which is the order in which the options are displayed. option() is
// chosen by the enum type, so E must be an enum that has such an overload.
template <class E>
std::vector<MultipleChoiceOption> optionsOf(const std::vector<E>& cases) {
    std::vector<MultipleChoiceOption> options;
    for (E value : cases) options.push_back(option(value));
    return options;
}

template <class E>
std::vector<MultipleChoiceOption> everyOption() {
    return optionsOf(codec::allCases<E>());
}

// The three flags are positional and of the same type, so their order matters at each call:
// multiple selection, then other, then skippable. A call that leaves them out gets a single-choice
// question that has no free "other" answer and cannot be skipped.
MultipleChoiceQuestion choice(HardcodedQuestionId id, std::string title, std::string shortTitle,
                              std::vector<MultipleChoiceOption> options, bool multiple = false, bool other = false,
                              bool skippable = false) {
    return {id, std::move(title), std::move(shortTitle), std::move(options), multiple, other, skippable};
}

// The id "other" is also used by somewhereElseOption(), so an answer of "other" can only be
// understood together with the question it belongs to. The title's key differs from the id, unlike
// the enum options, whose raw value is both.
MultipleChoiceOption otherLanguageOption() {
    return {"other", Localization::localizedString("other_language_title", "Answers", "Other"), "\U0001F30D",
            std::nullopt};
}

MultipleChoiceOption somewhereElseOption() {
    return {"other", Localization::localizedString("utm_somewhere_else", "Answers", "Somewhere else"), std::nullopt,
            std::nullopt};
}

}  // namespace

MultipleChoiceOption languageOption(const Language& language) {
    return {language.id(), language.localizedName(), language.flagEmoji(), std::nullopt};
}

// The closing true allows several reasons to be chosen.
MultipleChoiceQuestion learningReasons() {
    static const MultipleChoiceQuestion value = choice(
        HardcodedQuestionId::learning_reasons, question("learning_reason_title", "What makes you want to learn?"),
        question("learning_reason_title_short", "Learning reasons"), everyOption<LearningReason>(), true);
    return value;
}

MultipleChoiceQuestion desiredLanguageLevel() {
    // The keys are spelt "langauge", as the string tables have them.
    static const MultipleChoiceQuestion value =
        choice(HardcodedQuestionId::desired_language_level,
               question("desired_langauge_level_title", "What level of fluency do you want to reach?"),
               question("desired_langauge_level_title_short", "Desired fluency"), everyOption<FluencyLevel>());
    return value;
}

// Not kept in a static, because that would freeze the options of whichever developmentBuild value
// came first. With false the list is English, other; with true it is Korean, English, other.
MultipleChoiceQuestion targetLanguage(bool developmentBuild) {
    std::vector<MultipleChoiceOption> options{languageOption(Language::english()), otherLanguageOption()};
    if (developmentBuild) options.insert(options.begin(), languageOption(Language::korean()));
    return choice(HardcodedQuestionId::target_language,
                  question("target_language_title", "What language are you learning?"),
                  question("target_language_title_short", "Active language"), std::move(options));
}

// Korean and English are listed here in every build, whereas targetLanguage() adds Korean only for
// development.
MultipleChoiceQuestion nativeLanguage() {
    static const MultipleChoiceQuestion value =
        choice(HardcodedQuestionId::native_language, question("native_language_title", "What's your native language?"),
               question("native_language_title_short", "Native language"),
               {languageOption(Language::korean()), languageOption(Language::english()), otherLanguageOption()});
    return value;
}

// Offers all seven levels, not just those of mainLevels(). The title contains the language's name,
// so the question must be built for each language.
MultipleChoiceQuestion languageLevel(const Language& language) {
    return choice(HardcodedQuestionId::language_level,
                  question("language_level_title_for_language", "What is your %@ level?", language.localizedName()),
                  question("language_level_title_short", "Language level"), everyOption<LanguageLevel>());
}

// The option list is empty, so code that reads the options of a question must cope with having
// none.
MultipleChoiceQuestion daysPerWeek() {
    static const MultipleChoiceQuestion value =
        choice(HardcodedQuestionId::days_per_week,
               question("days_per_week_title", "How many days per week do you want to study?"),
               question("days_per_week_title_short", "Days per week"), {});
    return value;
}

MultipleChoiceQuestion minutesPerDay() {
    // The lambda lets a loop fill the list inside the static's initializer, so the whole question
    // is still built only once.
    static const MultipleChoiceQuestion value = [] {
        std::vector<MultipleChoiceOption> options;
        // Each string is both the id and the title: the answer comes back as text such as "15",
        // and the digits are not looked up in a string table.
        for (const char* minutes : {"5", "10", "15", "20", "30"})
            options.push_back({minutes, minutes, std::nullopt, std::nullopt});
        return choice(HardcodedQuestionId::minutes_per_day,
                      question("minutes_per_day_title", "How many minutes per day do you want to study?"),
                      question("minutes_per_day_title_short", "Daily immersion goal"), std::move(options));
    }();
    return value;
}

// The flags mean single choice, an "other" answer allowed, and skippable. Since allowsOther covers
// sources outside the list, no catch-all option is appended.
MultipleChoiceQuestion selfDeclaredUtm(std::string_view appDisplayName) {
    return choice(HardcodedQuestionId::self_declared_utm,
                  question("self_declared_utm_title", "How did you hear about %@?", appDisplayName),
                  question("self_declared_utm_title_short", "How'd you hear"), everyOption<UTMSource>(), false, true,
                  true);
}

MultipleChoiceQuestion languageLearningHobbyDuration() {
    static const MultipleChoiceQuestion value = choice(
        HardcodedQuestionId::language_learning_hobby_duration,
        question("language_learning_hobby_duration_title", "How long has language learning been a hobby of yours?"),
        question("language_learning_hobby_duration_title_short", "Learning hobby"), everyOption<HobbyDuration>());
    return value;
}

MultipleChoiceQuestion otherMethodsTried() {
    static const MultipleChoiceQuestion value =
        choice(HardcodedQuestionId::other_methods_tried,
               question("other_methods_tried_title", "What other methods have you tried?"),
               question("other_methods_tried_title_short", "Other methods tried"), everyOption<OtherMethod>(), true);
    return value;
}

// Offers the same full list as otherMethodsTried(); it is not narrowed to the methods the learner
// said they had tried.
MultipleChoiceQuestion otherMethodsUsing() {
    static const MultipleChoiceQuestion value =
        choice(HardcodedQuestionId::other_methods_using,
               question("other_methods_using_title", "Which are you still using today?"),
               question("other_methods_using_title_short", "Other methods using"), everyOption<OtherMethod>(), true);
    return value;
}

// Reuses the id and short title of selfDeclaredUtm(), so QuestionType treats the two as equal and
// the answer is filed under the same question. Here the catch-all is an option in the list, so
// allowsOther stays false, and the question cannot be skipped.
MultipleChoiceQuestion tutorInviteSource(std::string_view tutorName) {
    auto options = optionsOf(std::vector<UTMSource>{UTMSource::instagram, UTMSource::tiktok, UTMSource::youtube});
    options.push_back(somewhereElseOption());
    return choice(HardcodedQuestionId::self_declared_utm,
                  question("tutor_invite_source_title", "Where did %@ invite you from?", tutorName),
                  question("self_declared_utm_title_short", "How'd you hear"), std::move(options));
}

// As in the two name questions below, nullopt means no subtitle and false marks a short answer,
// not prose.
TextQuestion givenName() {
    static const TextQuestion value{HardcodedQuestionId::given_name,
                                    question("given_name_title", "What's your given name?"),
                                    question("given_name_title_short", "Given name"), std::nullopt, false};
    return value;
}

TextQuestion surname() {
    static const TextQuestion value{HardcodedQuestionId::surname, question("surname_title", "What's your surname?"),
                                    question("surname_title_short", "Surname"), std::nullopt, false};
    return value;
}

TextQuestion nameInTargetLanguage() {
    static const TextQuestion value{HardcodedQuestionId::name_in_target_language,
                                    question("name_in_target_language_title", "What's your name in that language?"),
                                    question("name_in_target_language_title_short", "Name"), std::nullopt, false};
    return value;
}

// The one text question here that has a subtitle and is open-ended.
TextQuestion languageLearningJourney() {
    static const TextQuestion value{
        HardcodedQuestionId::language_learning_journey,
        question("language_learning_journey_title",
                 "Feel free to share anything else about your language learning journey, goals & preferences."),
        question("language_learning_journey_title_short", "Learning journey"),
        question("language_learning_journey_subtitle", "We read every response to improve your experience."), true};
    return value;
}

}  // namespace OnboardingQuestions

OnboardingQuestionnaire OnboardingQuestionnaire::coreQuestions(const Language& language, bool includeGivenName) {
    OnboardingQuestionnaire questionnaire{"coreQuestions",
                                          {QuestionType::multipleChoice(OnboardingQuestions::languageLevel(language))}};
    // Inserting at the front makes the given name the first question: the ids are then given_name,
    // language_level. Without it the list holds language_level alone.
    if (includeGivenName)
        questionnaire.questions.insert(questionnaire.questions.begin(),
                                       QuestionType::text(OnboardingQuestions::givenName()));
    return questionnaire;
}

OnboardingQuestionnaire OnboardingQuestionnaire::screentimeQuestions() {
    static const OnboardingQuestionnaire value{"screentimeQuestions",
                                               {QuestionType::multipleChoice(OnboardingQuestions::daysPerWeek()),
                                                QuestionType::multipleChoice(OnboardingQuestions::minutesPerDay())}};
    return value;
}

OnboardingQuestionnaire OnboardingQuestionnaire::finalQuestions(std::string_view appDisplayName) {
    return {"finalQuestions", {QuestionType::multipleChoice(OnboardingQuestions::selfDeclaredUtm(appDisplayName))}};
}

// Has the same id as finalQuestions(), so the two questionnaires compare equal although their
// questions differ. Tell them apart by their content, not with ==.
OnboardingQuestionnaire OnboardingQuestionnaire::finalQuestionsForTutorInvite(std::string_view tutorName) {
    return {"finalQuestions", {QuestionType::multipleChoice(OnboardingQuestions::tutorInviteSource(tutorName))}};
}
