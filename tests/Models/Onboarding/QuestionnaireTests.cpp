/*
 * Checks the questions of onboarding on three levels: the single question with its JSON form, the
 * fixed questions built by OnboardingQuestions, and the groups built by OnboardingQuestionnaire.
 * QuestionType holds either a text or a multiple choice question, and its JSON names the kind by
 * one key. Equality of question types and questionnaires is looser than equality of content, so
 * the round trips also compare the encoded JSON. Tests that install a translation provider clear
 * it at their end, since it is shared with the others.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Foundation/Localization.hpp"
#include "Models/Onboarding/OnboardingQuestionnaire.hpp"
#include "support/RecordTests.hpp"

namespace questionnaire_tests {
namespace {

// Builds the JSON form of a question type: "text" with a question Q gives {"text":{"_0":Q}}. The
// question must already be valid JSON, since it is inserted without quoting or escaping.
std::string wrapped(const char* caseKey, const std::string& question) {
    return std::string(R"({")") + caseKey + R"(":{"_0":)" + question + "}}";
}

// Keeps the order of the options, so comparing the result checks the order of display as well as
// the set of ids.
std::vector<std::string> optionIds(const MultipleChoiceQuestion& question) {
    std::vector<std::string> ids;
    for (const auto& option : question.options) ids.push_back(option.id);
    return ids;
}

}  // namespace

TEST(QuestionType, OneKeyNamesTheKind) {
    const std::string text = fixture("contracts/TextQuestion.json");
    const std::string choice = fixture("onboarding/multiple_choice_question_full.json");
    const auto asText = codec::decode<QuestionType>(wrapped("text", text));
    // ASSERT ends the test if the wrong kind is held; std::get on the next line would otherwise
    // throw.
    ASSERT_TRUE(std::holds_alternative<TextQuestion>(asText.question));
    EXPECT_EQ(std::get<TextQuestion>(asText.question).localizedSubtitle, "We read every response.");
    const auto asChoice = codec::decode<QuestionType>(wrapped("multipleChoice", choice));
    ASSERT_TRUE(std::holds_alternative<MultipleChoiceQuestion>(asChoice.question));
    // Title and id can be read from the question type itself, without first asking which kind it
    // holds.
    EXPECT_EQ(asChoice.localizedTitle(), "What is your Korean level?");
    EXPECT_EQ(asChoice.id(), HardcodedQuestionId::language_level);
    // Another key beside the one case key is ignored.
    EXPECT_EQ(codec::decode<QuestionType>(R"({"text":{"_0":)" + text + R"(},"note":1})").id(),
              HardcodedQuestionId::language_learning_journey);

    const std::string invalid = "Invalid number of keys found, expected one.";
    // The first three rows fail on the number of known case keys, which must be exactly one: none,
    // two, and none again because "question" is not a known key. They share one message, given as
    // the fifth entry. In the last three rows one key is found, so the error comes from below it
    // and its path begins with text. The key alone decides the kind: a choice question under
    // "text" is read as a text question and fails on the missing isOpenEnded.
    for (const auto& failure : std::vector<DecodeFailure>{
             {"no key", "{}", "typeMismatch", "", invalid},
             {"both keys", R"({"text":{"_0":)" + text + R"(},"multipleChoice":{"_0":)" + choice + "}}", "typeMismatch",
              "", invalid},
             {"neither", R"({"question":{}})", "typeMismatch", "", invalid},
             {"empty case", R"({"text":{}})", "keyNotFound", "text \u2192 _0"},
             {"case not an object", R"({"text":3})", "typeMismatch", "text"},
             {"text holding a choice", wrapped("text", choice), "keyNotFound", "text \u2192 _0 \u2192 isOpenEnded"},
         })
        expectDecodeFailure<QuestionType>(failure);
}

TEST(QuestionType, EncodingAndDecodingGiveTheQuestionBack) {
    // One question of each kind, so that both branches of the encoding are covered.
    for (const auto& question : {QuestionType::text(OnboardingQuestions::languageLearningJourney()),
                                 QuestionType::multipleChoice(OnboardingQuestions::selfDeclaredUtm("Tavlio"))}) {
        const JSONValue encoded = codec::encodeToValue(question);
        ASSERT_EQ(encoded.asObject().size(), 1u);
        const auto back = codec::decode<QuestionType>(encoded.serialized());
        EXPECT_EQ(back, question);
        // Equality of question types looks at the id alone, so the check above would not notice a
        // lost title or option. Comparing the encoded JSON does.
        EXPECT_EQ(codec::encodeToValue(back), encoded);
    }
}

TEST(Questions, StrictFieldsAndEquality) {
    const JSONValue choice = fixtureValue("onboarding/multiple_choice_question_full.json");
    // The two flags have defaults in C++ but not on the wire: leaving one out of the JSON is an
    // error. Ids are matched letter by letter, so "langauge" for "language" or a capital G is
    // refused.
    for (const auto& failure : std::vector<DecodeFailure>{
             {"no skippable", edited(choice, {"skippable"}, std::nullopt), "keyNotFound", "skippable"},
             {"no allowsOther", edited(choice, {"allows_other"}, std::nullopt), "keyNotFound", "allowsOther"},
             {"swapped letters", edited(choice, {"id"}, "desired_langauge_level"), "dataCorrupted", "id"},
             {"capital id", edited(choice, {"id"}, "Given_name"), "dataCorrupted", "id"},
         })
        expectDecodeFailure<MultipleChoiceQuestion>(failure);
    EXPECT_EQ(codec::decode<MultipleChoiceQuestion>(edited(choice, {"id"}, "desired_language_level")).id,
              HardcodedQuestionId::desired_language_level);
    // A choice question without options is valid; daysPerWeek is built that way too.
    EXPECT_TRUE(codec::decode<MultipleChoiceQuestion>(edited(choice, {"options"}, JSONValue::array())).options.empty());
    const auto bareOption = codec::decode<MultipleChoiceOption>(R"({"id":"a","localized_title":"A"})");
    EXPECT_FALSE(bareOption.emoji || bareOption.localImageName);
    // Members without a value are left out of the JSON, not written as null.
    EXPECT_EQ(codec::encode(bareOption), R"({"id":"a","localized_title":"A"})");

    // A constructed question has both flags false.
    const MultipleChoiceQuestion constructed{HardcodedQuestionId::days_per_week, "T", "S", {}, false};
    EXPECT_FALSE(constructed.allowsOther || constructed.skippable);

    // As question types, a text and a choice with one id are equal; options differing in emoji are not.
    auto one = OnboardingQuestions::learningReasons();
    auto other = one;
    // One option fewer makes the contents differ while the id stays the same, so the equality
    // below can rest on nothing but the id.
    other.options.pop_back();
    TextQuestion text{one.id, "t", "s", std::nullopt, false};
    EXPECT_EQ(QuestionType::multipleChoice(one), QuestionType::multipleChoice(other));
    EXPECT_EQ(QuestionType::multipleChoice(one), QuestionType::text(text));
    auto emojiless = one.options[0];
    emojiless.emoji = "";
    EXPECT_NE(emojiless, one.options[0]);
}

TEST(OnboardingQuestions, TheFixedQuestions) {
    // The flag adds Korean at the front. The catch-all "other" stays last in both lists.
    EXPECT_EQ(optionIds(OnboardingQuestions::targetLanguage(false)), (std::vector<std::string>{"english", "other"}));
    EXPECT_EQ(optionIds(OnboardingQuestions::targetLanguage(true)),
              (std::vector<std::string>{"korean", "english", "other"}));
    const auto native = OnboardingQuestions::nativeLanguage();
    EXPECT_EQ(optionIds(native), (std::vector<std::string>{"korean", "english", "other"}));
    // Index 2 is the "other" option, which has a globe because there is no single flag for it. The
    // languages before it take their own flag.
    EXPECT_EQ(native.options[2].emoji, "\U0001F30D");
    EXPECT_EQ(native.options[1].emoji, Language::english().flagEmoji());
    EXPECT_TRUE(OnboardingQuestions::daysPerWeek().options.empty());
    const auto minutes = OnboardingQuestions::minutesPerDay();
    EXPECT_EQ(optionIds(minutes), (std::vector<std::string>{"5", "10", "15", "20", "30"}));
    // The title is the bare number, with no unit and no emoji, so the unit has to come from the
    // text around it.
    for (const auto& option : minutes.options) EXPECT_TRUE(option.localizedTitle == option.id && !option.emoji);
    // Seven options for the seven cases of LanguageLevel. The counts for OtherMethod (7),
    // HobbyDuration (3) and UTMSource (10) match their enums in the same way.
    EXPECT_EQ(OnboardingQuestions::languageLevel(Language::korean()).options.size(), 7u);
    EXPECT_EQ(OnboardingQuestions::otherMethodsTried().options.size(), 7u);
    EXPECT_TRUE(OnboardingQuestions::otherMethodsUsing().allowsMultipleSelection);
    EXPECT_TRUE(OnboardingQuestions::learningReasons().allowsMultipleSelection);
    EXPECT_FALSE(OnboardingQuestions::desiredLanguageLevel().allowsMultipleSelection);
    EXPECT_EQ(OnboardingQuestions::languageLearningHobbyDuration().options.size(), 3u);

    const auto utm = OnboardingQuestions::selfDeclaredUtm("Tavlio");
    EXPECT_TRUE(utm.allowsOther && utm.skippable);
    EXPECT_EQ(utm.localizedTitle, "How did you hear about Tavlio?");
    EXPECT_EQ(utm.options.size(), 10u);
    const auto invite = OnboardingQuestions::tutorInviteSource("Orvek");
    EXPECT_FALSE(invite.allowsOther || invite.skippable);
    // The invite question reuses the id and short title of the general one, though its title,
    // options and flags differ. Code that goes by the id cannot tell the two apart.
    EXPECT_EQ(invite.id, HardcodedQuestionId::self_declared_utm);
    EXPECT_EQ(invite.localizedTitle, "Where did Orvek invite you from?");
    EXPECT_EQ(invite.localizedShortTitle, utm.localizedShortTitle);
    // Here "other" is an ordinary entry of the list with its own title, while allowsOther is
    // false.
    EXPECT_EQ(optionIds(invite), (std::vector<std::string>{"instagram", "tiktok", "youtube", "other"}));
    EXPECT_EQ(invite.options.back().localizedTitle, "Somewhere else");

    // The expected title is put together from localizedName, so the test does not depend on how
    // the language is named.
    EXPECT_EQ(OnboardingQuestions::languageLevel(Language::english()).localizedTitle,
              "What is your " + Language::english().localizedName() + " level?");
    int withSubtitle = 0;
    for (const auto& question :
         {OnboardingQuestions::givenName(), OnboardingQuestions::surname(), OnboardingQuestions::nameInTargetLanguage(),
          OnboardingQuestions::languageLearningJourney()})
        withSubtitle += question.localizedSubtitle.has_value() + question.isOpenEnded;
    EXPECT_EQ(withSubtitle, 2);
    EXPECT_TRUE(OnboardingQuestions::languageLearningJourney().isOpenEnded);
}

// A language as an option: its wire value, its name in the interface language, its flag, no image.
TEST(OnboardingQuestions, LanguageOptions) {
    struct Case {
        Language language;
        std::string id;
    };
    // The unsupported language takes its own text, "es", as its id, so a language without a case
    // of its own can still be offered as an option.
    for (const Case& c : std::vector<Case>{{Language::english(), "english"},
                                           {Language::korean(), "korean"},
                                           {Language::japanese(), "japanese"},
                                           {Language::unsupported("es"), "es"}}) {
        SCOPED_TRACE(c.id);
        const MultipleChoiceOption option = OnboardingQuestions::languageOption(c.language);
        EXPECT_EQ(option.id, c.id);
        EXPECT_EQ(option.localizedTitle, c.language.localizedName());
        EXPECT_EQ(option.emoji, c.language.flagEmoji());
        EXPECT_FALSE(option.localImageName);
    }
    // The loop compares the emoji with flagEmoji and would pass if both were wrong. This literal,
    // the regional indicators K and R, pins one flag independently.
    EXPECT_EQ(OnboardingQuestions::languageOption(Language::korean()).emoji, "\U0001F1F0\U0001F1F7");
}

TEST(OnboardingQuestions, TranslationsAreLookedUpByTheirKeys) {
    Localization::setProvider([](std::string_view key, std::string_view table) -> std::optional<std::string> {
        if (table != "Questions") return std::nullopt;
        if (key == "desired_language_level_title") return "wrong key";
        if (key == "tutor_invite_source_title") return "%@ 선생님은 어디서 초대했나요?";
        return std::nullopt;
    });
    // The desired-fluency key is spelt "langauge": the correctly spelt key is never looked up.
    EXPECT_EQ(OnboardingQuestions::desiredLanguageLevel().localizedTitle,
              "What level of fluency do you want to reach?");
    // The name goes wherever the translation has %@, here at the start, although the English
    // sentence has it in the middle.
    EXPECT_EQ(OnboardingQuestions::tutorInviteSource("Orvek").localizedTitle, "Orvek 선생님은 어디서 초대했나요?");
    // The provider is shared with the other tests, so it must not outlive this one.
    Localization::setProvider({});
}

TEST(OnboardingQuestionnaire, Groups) {
    // The flag decides whether the question for the given name comes before the one for the level:
    // one question without it, two with it.
    const auto core = OnboardingQuestionnaire::coreQuestions(Language::korean(), false);
    ASSERT_EQ(core.questions.size(), 1u);
    EXPECT_EQ(core.questions[0].id(), HardcodedQuestionId::language_level);
    const auto withName = OnboardingQuestionnaire::coreQuestions(Language::korean(), true);
    ASSERT_EQ(withName.questions.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<TextQuestion>(withName.questions[0].question));
    EXPECT_EQ(withName.questions[0].id(), HardcodedQuestionId::given_name);
    // One questionnaire has one question and the other two, yet they are equal: the comparison
    // does not look at the questions. Do not use == to find out whether the content changed.
    EXPECT_EQ(core, withName);

    const auto finalGroup = OnboardingQuestionnaire::finalQuestions("Tavlio");
    const auto invited = OnboardingQuestionnaire::finalQuestionsForTutorInvite("Orvek");
    // The two final groups count as equal, and their first questions share an id, although a
    // learner reads different titles.
    EXPECT_EQ(finalGroup, invited);
    EXPECT_EQ(finalGroup.questions[0].id(), invited.questions[0].id());
    EXPECT_NE(finalGroup.questions[0].localizedTitle(), invited.questions[0].localizedTitle());
    EXPECT_EQ(OnboardingQuestionnaire::screentimeQuestions().questions.size(), 2u);

    // A questionnaire goes through JSON and back with every question whole.
    const auto back = codec::decode<OnboardingQuestionnaire>(codec::encode(withName));
    // Since == ignores the questions, the encoded JSON is compared to show that none was lost or
    // changed.
    EXPECT_EQ(codec::encodeToValue(back), codec::encodeToValue(withName));
    // The error of the inner question keeps its kind and message, and the path gains the place of
    // the question in the list.
    expectDecodeFailure<OnboardingQuestionnaire>({"bad question", R"({"id":"coreQuestions","questions":[{}]})",
                                                  "typeMismatch", "questions \u2192 Index 0",
                                                  "Invalid number of keys found, expected one."});
}
}  // namespace questionnaire_tests
