/*
 * Tests explanation content: an original text, a list of highlighted words, a translation, and
 * cards of three kinds. A card is held as a variant but travels as one flat JSON object, whose
 * "type" key picks the alternative to decode. A card that fails to decode fails the content around
 * it. The tests also fix the difference between identity, which ids give, and equality, which
 * compares the values as well.
 */
#include <gtest/gtest.h>

#include "Models/Lessons/ExplanationContent.hpp"
#include "support/RecordTests.hpp"

namespace explanation_content_tests {

using Content = ExplanationContent;

namespace {

// Gives one card of the fixture by value, so a test can alter it freely. The positions used below
// are 1 for the transform card and 2 for the correction.
JSONValue cardJSON(std::size_t index) {
    return fixtureValue("contracts/ExplanationContent.json").find("cards")->asArray().at(index);
}

TEST(ExplanationContent, DecodesTheThreeKindsOfCardInOrder) {
    const auto content = codec::decode<Content>(fixture("contracts/ExplanationContent.json"));
    EXPECT_EQ(content.original.text, "밥 먹었어요?");
    ASSERT_EQ(content.highlightedWordIndices.size(), 2u);
    EXPECT_EQ(content.highlightedWordIndices[0].id(), 1);
    EXPECT_FALSE(content.highlightedWordIndices[1].appearAt);
    ASSERT_EQ(content.cards.size(), 3u);
    // std::get throws if the variant holds another kind, so reading the card also checks that the
    // tag chose the right alternative.
    const auto& word = std::get<Content::WordCard>(content.cards[0].card);
    EXPECT_EQ(word.meaning.text, "rice; a meal");
    EXPECT_FALSE(std::get<Content::TransformCard>(content.cards[1].card).footnote);
    const auto& correction = std::get<Content::CorrectionCard>(content.cards[2].card);
    EXPECT_EQ(correction.wrong.strikethroughAt, 6.7);
    EXPECT_EQ(correction.correct.circleAt, 7.5);
    EXPECT_EQ(content.cards[2].id(), "card-3");
    EXPECT_EQ(content.cards[2].type(), "correction");
    EXPECT_EQ(testing_support::roundTripped(content), content);
}

TEST(ExplanationContent, ACardTravelsAsOneObjectWithItsTag) {
    const auto card = codec::decode<Content::Card>(cardJSON(2).serialized());
    const JSONValue encoded = codec::encodeToValue(card);
    // The expected names are in alphabetical order although "type" is written first, so this check
    // says nothing about output order. The next one looks at the first entry for that.
    EXPECT_EQ(keysOf(encoded), (std::vector<std::string>{"correct", "footnote", "id", "type", "wrong"}));
    EXPECT_EQ(encoded.asObject().begin()->first, "type");  // the tag leads
    EXPECT_EQ(*encoded.find("type"), JSONValue("correction"));
    EXPECT_EQ(testing_support::roundTripped(card), card);
    // A transform card that also carries a word card's keys is still a transform card.
    JSONValue transform = cardJSON(1);
    transform["term"] = JSONValue::object({{"text", JSONValue("x")}});
    transform["meaning"] = JSONValue::object({{"text", JSONValue("y")}});
    EXPECT_EQ(codec::decode<Content::Card>(transform.serialized()).type(), "transform");
}

TEST(ExplanationContent, MalformedCardsFailTheContent) {
    const JSONValue base = fixtureValue("contracts/ExplanationContent.json");
    // Tags are matched by exact case, so "Correction" is as unknown as "quiz". Both errors point
    // at the type key and quote the tag, while a tag that is absent or not text fails with the
    // usual kinds. Errors inside a card keep its list position in the path, as in "cards → Index 0
    // → meaning".
    const std::vector<DecodeFailure> cases = {
        {"capitalised tag", edited(base, {"cards", "2", "type"}, "Correction"), "dataCorrupted",
         "cards \u2192 Index 2 \u2192 type", "Unknown tutor explanation card type: Correction"},
        {"unknown tag", edited(base, {"cards", "0", "type"}, "quiz"), "dataCorrupted",
         "cards \u2192 Index 0 \u2192 type", "Unknown tutor explanation card type: quiz"},
        {"no tag", edited(base, {"cards", "1", "type"}, std::nullopt), "keyNotFound",
         "cards \u2192 Index 1 \u2192 type"},
        {"tag a number", edited(base, {"cards", "1", "type"}, 1), "typeMismatch", "cards \u2192 Index 1 \u2192 type"},
        {"word card without meaning", edited(base, {"cards", "0", "meaning"}, std::nullopt), "keyNotFound",
         "cards \u2192 Index 0 \u2192 meaning"},
        {"correction without circle text", edited(base, {"cards", "2", "correct", "text"}, std::nullopt), "keyNotFound",
         "cards \u2192 Index 2 \u2192 correct \u2192 text"},
        {"no cards", edited(base, {"cards"}, std::nullopt), "keyNotFound", "cards"},
        {"no highlights", edited(base, {"highlighted_word_indices"}, std::nullopt), "keyNotFound",
         "highlightedWordIndices"},
        {"time as text", edited(base, {"original", "appear_at"}, "0.4"), "typeMismatch", "original \u2192 appearAt"},
        {"fractional word index", edited(base, {"highlighted_word_indices", "0", "word_index"}, 1.5), "dataCorrupted",
         "highlightedWordIndices \u2192 Index 0 \u2192 wordIndex"},
    };
    for (const auto& failure : cases) expectDecodeFailure<Content>(failure);
}

TEST(ExplanationContent, UntimedContentWritesNoTimeKey) {
    // Word indices are not checked against the text: -3 and 99 both decode although the original
    // is just "a". Code that uses them to pick a word has to check the range itself.
    const auto content = codec::decode<Content>(
        R"({"original":{"text":"a"},"highlighted_word_indices":[{"word_index":-3},{"word_index":99}],
            "translation":{"text":"b"},"cards":[]})");
    EXPECT_EQ(content.highlightedWordIndices[0].wordIndex, -3);
    EXPECT_TRUE(content.cards.empty());
    const std::string encoded = codec::encode(content);
    EXPECT_EQ(encoded.find("appear_at"), std::string::npos);
    // The whole text is compared, which also fixes the order of the keys. The empty card list is
    // still written.
    EXPECT_EQ(encoded, R"({"original":{"text":"a"},"highlighted_word_indices":[{"word_index":-3},{"word_index":99}],)"
                       R"("translation":{"text":"b"},"cards":[]})");
}

TEST(ExplanationContent, IdentityAndEquality) {
    // Both highlights mark word 2 and so share an id, though they appear at 1.0 and 3.0. An id
    // match therefore does not mean that the timing is unchanged.
    const Content::Highlight early{2, 1.0};
    const Content::Highlight late{2, 3.0};
    EXPECT_EQ(early.id(), late.id());
    EXPECT_NE(early, late);

    // These two cards hold the same id and texts and differ just in their alternative, which is
    // enough to make them unequal.
    const Content::Card word{Content::WordCard{"same", {"a", {}}, {"b", {}}, {}}};
    const Content::Card transform{Content::TransformCard{"same", {"a", {}}, {"b", {}}, {}}};
    EXPECT_EQ(word.id(), transform.id());
    EXPECT_NE(word, transform);
    EXPECT_EQ(word, (Content::Card{Content::WordCard{"same", {"a", {}}, {"b", {}}, {}}}));
    // A time of 0.0 is a real value and differs from having no time.
    EXPECT_NE(word, (Content::Card{Content::WordCard{"same", {"a", 0.0}, {"b", {}}, {}}}));
}

}  // namespace

}  // namespace explanation_content_tests
