#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/RecordEquality.hpp"

// The questions of the phone client's onboarding: free-text questions and multiple-choice
// questions with their options, each carrying one of fifteen fixed identifiers that says what
// the answer is about. Texts are localized when a question is built.

// Which fixed question a question is; the raw value is the case name.
BOOST_DEFINE_FIXED_ENUM_CLASS(HardcodedQuestionId, std::uint8_t, given_name, surname, name_in_target_language, target_language,
                        native_language, learning_reasons, language_level, desired_language_level, days_per_week,
                        minutes_per_day, language_learning_hobby_duration, other_methods_tried, other_methods_using,
                        language_learning_journey, self_declared_utm)

// One answer a multiple-choice question offers; its id is the answer value it stands for (an
// answer's raw value, a language's wire value, "other", a number of minutes). Equal and hashed
// over all four members: an absent emoji differs from an empty one.
struct MultipleChoiceOption {
    std::string id;
    std::string localizedTitle;
    std::optional<std::string> emoji;
    std::optional<std::string> localImageName;
};
BOOST_DESCRIBE_STRUCT(MultipleChoiceOption, (), (id, localizedTitle, emoji, localImageName))
TAVLIO_EQUATABLE(MultipleChoiceOption)

// Answered by choosing among options. allowsOther and skippable are false unless given when
// built, but decoding requires both keys.
struct MultipleChoiceQuestion {
    HardcodedQuestionId id = HardcodedQuestionId::given_name;
    std::string localizedTitle;
    std::string localizedShortTitle;
    std::vector<MultipleChoiceOption> options;  // in display order; may be empty
    bool allowsMultipleSelection = false;
    bool allowsOther = false;
    bool skippable = false;
};
BOOST_DESCRIBE_STRUCT(MultipleChoiceQuestion, (),
                      (id, localizedTitle, localizedShortTitle, options, allowsMultipleSelection, allowsOther,
                       skippable))

// Answered with the learner's own text; open-ended when the answer is prose rather than a short
// value such as a name.
struct TextQuestion {
    HardcodedQuestionId id = HardcodedQuestionId::given_name;
    std::string localizedTitle;
    std::string localizedShortTitle;
    std::optional<std::string> localizedSubtitle;
    bool isOpenEnded = false;
};
BOOST_DESCRIBE_STRUCT(TextQuestion, (), (id, localizedTitle, localizedShortTitle, localizedSubtitle, isOpenEnded))

// Either kind of question, so one ordered list can hold both. Two are equal when their
// questions' ids are, whatever the kind and the other members.
struct QuestionType {
    std::variant<TextQuestion, MultipleChoiceQuestion> question;

    static QuestionType text(TextQuestion question) { return {std::move(question)}; }
    static QuestionType multipleChoice(MultipleChoiceQuestion question) { return {std::move(question)}; }

    HardcodedQuestionId id() const;
    const std::string& localizedTitle() const;
    const std::string& localizedShortTitle() const;

    bool operator==(const QuestionType& other) const { return id() == other.id(); }
};

// One key naming the kind ("text" or "multipleChoice"), holding an object whose one key "_0"
// holds the question.
template <>
struct codec::Coding<QuestionType> {
    static void decode(Decoder& d, Element e, QuestionType& out);
    static JSONValue encode(Encoder& e, const QuestionType& value);
};
