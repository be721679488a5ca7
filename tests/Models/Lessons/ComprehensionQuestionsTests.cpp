/*
 * Decodes comprehension questions and answers and checks which mistakes the decoder reports and
 * which values it lets through. Most tests edit one member of the same full fixture, so its
 * contents are part of what they expect. The last test covers the display label of a question
 * type, which can be replaced through a localization provider shared by the whole process.
 */
#include <gtest/gtest.h>

#include "Foundation/Localization.hpp"
#include "Models/Lessons/ComprehensionQuestions.hpp"
#include "support/RecordTests.hpp"

namespace comprehension_questions_tests {
namespace {

TEST(ComprehensionQuestion, DecodesTheFullFixture) {
    const auto question = codec::decode<ComprehensionQuestion>(fixture("contracts/ComprehensionQuestion.json"));
    EXPECT_EQ(question.captionSegmentId, "seg-12");
    EXPECT_EQ(question.options.size(), 4u);
    EXPECT_EQ(question.options[2], "To a friend's house");
    // The index counts from zero: 2 is the third of the four options, the one checked above.
    EXPECT_EQ(question.correctOptionIndex, 2);
    EXPECT_EQ(question.audioUrl, "https://media.tavlio.app/questions/cq-5.m4a");
}

// Decoding checks types and not meaning. An index of 9 passes although the fixture has four
// options, and so do -1, an empty option list and a different question type. Code that picks an
// option by its index has to check the range itself.
TEST(ComprehensionQuestion, IndicesAndKindsAreNotChecked) {
    const JSONValue base = fixtureValue("contracts/ComprehensionQuestion.json");
    auto outside = codec::decode<ComprehensionQuestion>(edited(base, {"correct_option_index"}, 9));
    EXPECT_EQ(outside.correctOptionIndex, 9);
    auto noOptions = codec::decode<ComprehensionQuestion>(edited(base, {"options"}, JSONValue::array()));
    EXPECT_TRUE(noOptions.options.empty());
    auto otherKind = codec::decode<ComprehensionQuestion>(edited(base, {"question_type"}, "fill_in_blank"));
    EXPECT_EQ(otherKind.questionType, "fill_in_blank");
    auto negative = codec::decode<ComprehensionResponse>(R"({"question_id":"q","selected_option_index":-1})");
    EXPECT_EQ(negative.selectedOptionIndex, -1);
}

TEST(ComprehensionQuestion, WithoutAudioEncodesWithoutTheKey) {
    const JSONValue base = fixtureValue("contracts/ComprehensionQuestion.json");
    // The first value removes the key, the second sets it to JSON null. Both must read as no audio
    // and be written without the key.
    for (const std::optional<JSONValue>& audio : {std::optional<JSONValue>(), std::optional<JSONValue>(nullptr)}) {
        auto question = codec::decode<ComprehensionQuestion>(edited(base, {"audio_url"}, audio));
        EXPECT_FALSE(question.audioUrl);
        EXPECT_EQ(codec::encode(question).find("audio_url"), std::string::npos);
    }
}

TEST(ComprehensionQuestion, MalformedQuestionsAndAnswersFail) {
    const JSONValue base = fixtureValue("contracts/ComprehensionQuestion.json");
    // A number that isn't whole, such as 1.5, is dataCorrupted, while text in place of a number is
    // typeMismatch. In these cases the path includes a missing key as its last step.
    const std::vector<DecodeFailure> questions = {
        {"fractional index", edited(base, {"correct_option_index"}, 1.5), "dataCorrupted", "correctOptionIndex"},
        {"index as text", edited(base, {"correct_option_index"}, "2"), "typeMismatch", "correctOptionIndex"},
        {"option a number", edited(base, {"options", "1"}, 3), "typeMismatch", "options \u2192 Index 1"},
        {"no prompt", edited(base, {"prompt"}, std::nullopt), "keyNotFound", "prompt"},
        {"audio a number", edited(base, {"audio_url"}, 1), "typeMismatch", "audioUrl"},
    };
    for (const auto& failure : questions) expectDecodeFailure<ComprehensionQuestion>(failure);
    expectDecodeFailure<ComprehensionResponse>(
        {"answer without its choice", R"({"question_id":"q"})", "keyNotFound", "selectedOptionIndex"});
}

// Two types have labels of their own, matched by exact spelling. Any other is split at its
// underscores, and each word gets a capital first letter with the rest in lower case: "TRUE_FALSE"
// misses the match and becomes "True False", not "True or False". An empty type gives an empty
// label.
TEST(ComprehensionQuestion, TypeLabels) {
    struct Case {
        std::string type;
        std::string label;
    };
    for (const Case& c : std::vector<Case>{{"true_false", "True or False"},
                                           {"single_choice", "Multiple Choice"},
                                           {"fill_in_blank", "Fill In Blank"},
                                           {"TRUE_FALSE", "True False"},
                                           {"Single_Choice", "Single Choice"},
                                           {"matching", "Matching"},
                                           {"", ""}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ComprehensionQuestion{.questionType = c.type}.questionTypeLabel(), c.label);
    }
    // The provider is asked with the English label as its key, not with the raw type.
    Localization::setProvider([](std::string_view key, std::string_view) -> std::optional<std::string> {
        if (key == "True or False") return "O/X";
        return std::nullopt;
    });
    EXPECT_EQ(ComprehensionQuestion{.questionType = "true_false"}.questionTypeLabel(), "O/X");
    // Removes the provider, which would otherwise still be in place for tests that run later in
    // this process.
    Localization::setProvider({});
}

}  // namespace
}  // namespace comprehension_questions_tests
