#pragma once

// The timed body of a tutor's explanation: the explained text and its translation, the words
// to highlight, and cards that explain a word, show a form changing, or correct a mistake.
// Every time is optional and counts seconds from the start of the explanation.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/RecordEquality.hpp"

// Reached as TutorExplanation::Content.
struct ExplanationContent {
    // A text shown from a time on.
    struct TimedText {
        std::string text;
        std::optional<double> appearAt;
    };

    // A word of the explained text, by its index, highlighted from a time on.
    struct Highlight {
        std::int64_t wordIndex = 0;  // not checked against the text's words
        std::optional<double> appearAt;

        std::int64_t id() const { return wordIndex; }
    };

    // A term and its meaning.
    struct WordCard {
        std::string id;
        TimedText term;
        TimedText meaning;
        std::optional<TimedText> footnote;
    };

    // A form before and after a change.
    struct TransformCard {
        std::string id;
        TimedText before;
        TimedText after;
        std::optional<TimedText> footnote;
    };

    // A wrong form that is struck through and the correct form that is circled.
    struct CorrectionCard {
        struct Wrong {
            std::string text;
            std::optional<double> appearAt;
            std::optional<double> strikethroughAt;
        };
        struct Correct {
            std::string text;
            std::optional<double> appearAt;
            std::optional<double> circleAt;
        };

        std::string id;
        Wrong wrong;
        Correct correct;
        std::optional<TimedText> footnote;
    };

    // One card of one of the three kinds. It travels as the kind's own object with its tag under
    // "type" ("word", "transform", "correction"); a tag outside the three fails the card.
    struct Card {
        std::variant<WordCard, TransformCard, CorrectionCard> card;

        // The tag of the card's kind.
        std::string_view type() const;
        // The id of the card it holds: two cards of different kinds may share one.
        const std::string& id() const;

        // Same kind and equal cards; different kinds are never equal.
        bool operator==(const Card& other) const { return Records::equal(card, other.card); }
    };

    TimedText original;
    std::vector<Highlight> highlightedWordIndices;
    TimedText translation;
    std::vector<Card> cards;
};

BOOST_DESCRIBE_STRUCT(ExplanationContent::TimedText, (), (text, appearAt))
TAVLIO_EQUATABLE(ExplanationContent::TimedText)
BOOST_DESCRIBE_STRUCT(ExplanationContent::Highlight, (), (wordIndex, appearAt))
TAVLIO_EQUATABLE(ExplanationContent::Highlight)
BOOST_DESCRIBE_STRUCT(ExplanationContent::WordCard, (), (id, term, meaning, footnote))
TAVLIO_EQUATABLE(ExplanationContent::WordCard)
BOOST_DESCRIBE_STRUCT(ExplanationContent::TransformCard, (), (id, before, after, footnote))
TAVLIO_EQUATABLE(ExplanationContent::TransformCard)
BOOST_DESCRIBE_STRUCT(ExplanationContent::CorrectionCard::Wrong, (), (text, appearAt, strikethroughAt))
TAVLIO_EQUATABLE(ExplanationContent::CorrectionCard::Wrong)
BOOST_DESCRIBE_STRUCT(ExplanationContent::CorrectionCard::Correct, (), (text, appearAt, circleAt))
TAVLIO_EQUATABLE(ExplanationContent::CorrectionCard::Correct)
BOOST_DESCRIBE_STRUCT(ExplanationContent::CorrectionCard, (), (id, wrong, correct, footnote))
TAVLIO_EQUATABLE(ExplanationContent::CorrectionCard)

template <>
struct codec::CodingTraits<ExplanationContent::Card> {
    static constexpr std::string_view name = "Card";
};

template <>
struct codec::Coding<ExplanationContent::Card> {
    static void decode(Decoder& d, Element e, ExplanationContent::Card& out);
    static JSONValue encode(Encoder& e, const ExplanationContent::Card& value);
};

// Hashed as it is compared, by its kind and the card it holds, so that the content and the
// explanation that hold cards can be kept in hashed sets.
template <>
struct std::hash<ExplanationContent::Card> {
    std::size_t operator()(const ExplanationContent::Card& value) const noexcept { return Records::hashOf(value.card); }
};

BOOST_DESCRIBE_STRUCT(ExplanationContent, (), (original, highlightedWordIndices, translation, cards))
TAVLIO_EQUATABLE(ExplanationContent)
