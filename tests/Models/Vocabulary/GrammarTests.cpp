/*
 * Decodes grammar uses and word groupings from JSON, encodes them again and compares the results,
 * which pins down both the JSON form and what counts as equal. The positive tests start from a
 * fixture or a short literal, then change a decoded copy to show which differences matter. The
 * negative tests build a table from one valid body, and each row goes to the shared failure check
 * with the expected error kind and coding path. Edits address JSON keys in snake case, while
 * expected paths use the camel-case member names. No state passes between tests, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include "Models/Vocabulary/Grammar.hpp"
#include "Models/Vocabulary/WordGroupings.hpp"
#include "support/RecordTests.hpp"

namespace grammar_tests {

using Kind = DecodingError::Kind;

namespace {

// ---------------------------------------------------------------------------------------------
// Grammar patterns and uses

TEST(GrammarUse, DecodesTheUseWithItsPatternAndLocalisation) {
    auto use = codec::decode<GrammarUse>(fixture("contracts/GrammarUse.json"));
    EXPECT_EQ(use.id, "gu-topic");
    EXPECT_EQ(use.componentPositions, (std::vector<std::int64_t>{0, 1}));
    const auto& pattern = use.grammarPattern;
    EXPECT_EQ(pattern.id, "gp-topic-marker");
    EXPECT_EQ(pattern.language, "korean");
    EXPECT_EQ(pattern.patternName, "Topic marker 은/는");
    EXPECT_EQ(pattern.frequency, 5);
    EXPECT_EQ(pattern.proficiencyLevel, "A1");
    ASSERT_TRUE(pattern.translation);
    EXPECT_EQ(pattern.translation->grammarPatternId, "gp-topic-marker");
    EXPECT_EQ(pattern.translation->translations, (std::vector<std::string>{"topic marker", "as for"}));
    ASSERT_TRUE(pattern.translation->exampleSentences);
    EXPECT_EQ(pattern.translation->exampleSentences->at(0).original, "저는 학생이에요.");
    // Encoding and decoding again must give an equal use, so a member that takes part in equality
    // and is lost or altered on the way shows up here even if no line above names it.
    EXPECT_EQ(testing_support::roundTripped(use), use);
}

// An explicit null and a missing key decode alike: frequency is null here, while the level and
// translation are not sent at all. Encoding leaves out all three, so the null does not come back
// as a key.
TEST(GrammarPattern, MinimalPatternEncodesExactlyItsThreeKeys) {
    auto pattern = codec::decode<GrammarPattern>(
        R"({"id":"gp-past-perfect","language":"english","pattern_name":"past_perfect","frequency":null})");
    EXPECT_FALSE(pattern.frequency);
    EXPECT_FALSE(pattern.proficiencyLevel);
    EXPECT_FALSE(pattern.translation);
    EXPECT_EQ(testing_support::keysOf(codec::encodeToValue(pattern)),
              (std::vector<std::string>{"id", "language", "pattern_name"}));

    auto zero = pattern;
    zero.frequency = 0;
    EXPECT_NE(zero, pattern);
}

// Each row makes one change to the same valid body, so the expected error has a single cause. A
// removed key must give keyNotFound and a value of the wrong JSON type typeMismatch. The path
// grows with the nesting: removing original from the first example sentence is reported through
// grammarPattern, translation, exampleSentences and Index 0.
TEST(GrammarUse, MalformedUsesFailWithTheKeyThatBroke) {
    const JSONValue base = fixtureValue("contracts/GrammarUse.json");
    const std::vector<DecodeFailure> cases = {
        {"no positions", edited(base, {"component_positions"}, std::nullopt), "keyNotFound", "componentPositions"},
        {"positions an object", edited(base, {"component_positions"}, JSONValue::object()), "typeMismatch",
         "componentPositions"},
        {"no pattern", edited(base, {"grammar_pattern"}, std::nullopt), "keyNotFound", "grammarPattern"},
        {"pattern without name", edited(base, {"grammar_pattern", "pattern_name"}, std::nullopt), "keyNotFound",
         "grammarPattern \u2192 patternName"},
        {"frequency as text", edited(base, {"grammar_pattern", "frequency"}, "5"), "typeMismatch",
         "grammarPattern \u2192 frequency"},
        {"localisation without translations",
         edited(base, {"grammar_pattern", "translation", "translations"}, std::nullopt), "keyNotFound",
         "grammarPattern \u2192 translation \u2192 translations"},
        {"translations a single string", edited(base, {"grammar_pattern", "translation", "translations"}, "as for"),
         "typeMismatch", "grammarPattern \u2192 translation \u2192 translations"},
        {"example without original",
         edited(base, {"grammar_pattern", "translation", "example_sentences", "0", "original"}, std::nullopt),
         "keyNotFound", "grammarPattern \u2192 translation \u2192 exampleSentences \u2192 Index 0 \u2192 original"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<GrammarUse>(failure);
}

TEST(GrammarUse, EmptyListsDecodeAndPositionOrderCounts) {
    auto base = codec::decode<GrammarUse>(fixture("contracts/GrammarUse.json"));
    // The list is emptied after decoding, so this covers encoding an empty list as well as reading
    // it back. The text search is needed because it proves the key is written as [] and not
    // dropped as an absent optional would be.
    auto emptyTranslations = base;
    emptyTranslations.grammarPattern.translation->translations.clear();
    auto decoded = testing_support::roundTripped(emptyTranslations);
    EXPECT_TRUE(decoded.grammarPattern.translation->translations.empty());
    EXPECT_NE(codec::encode(emptyTranslations).find(R"("translations":[])"), std::string::npos);

    // Equality goes beyond the id: {0, 1} and {1, 0} name the same components, yet the uses must
    // differ.
    auto swapped = base;
    swapped.componentPositions = {1, 0};
    EXPECT_EQ(swapped.id, base.id);
    EXPECT_NE(swapped, base);

    // The positions key is required when decoding, so an empty list still has to be written.
    auto noPositions = base;
    noPositions.componentPositions.clear();
    EXPECT_NE(codec::encode(noPositions).find(R"("component_positions":[])"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Word groupings

TEST(WordGrouping, DecodesAGroupingAndIgnoresUnknownKeys) {
    auto grouping = codec::decode<WordGrouping>(fixture("vocab/word_grouping.json"));
    // Comparing the whole record checks all its compared members at once. The values are given by
    // place, so they must follow the declaration order of WordGrouping.
    EXPECT_EQ(grouping, (WordGrouping{"wg-give-up", "give up", "to stop trying", "Phrasal verb.",
                                      std::vector<std::int64_t>{2, 3}}));
    EXPECT_EQ(testing_support::roundTripped(grouping), grouping);
}

// Null positions decode to nothing and vanish on encoding. Comparing the full text also fixes the
// order of the keys: id, text, then component_positions.
TEST(WordGrouping, OptionalMembersAreLeftOutWhenAbsent) {
    auto grouping = codec::decode<WordGrouping>(R"({"id":"g","text":"give up","component_positions":null})");
    EXPECT_FALSE(grouping.componentPositions);
    EXPECT_EQ(codec::encode(grouping), R"({"id":"g","text":"give up"})");

    // An empty list is a different state from no list: it stays present, compares unequal and is
    // written back as []. The lookups by tapped text depend on this difference.
    auto empty = codec::decode<WordGrouping>(R"({"id":"g","text":"give up","component_positions":[]})");
    ASSERT_TRUE(empty.componentPositions);
    EXPECT_NE(empty, grouping);
    EXPECT_EQ(codec::encode(empty), R"({"id":"g","text":"give up","component_positions":[]})");

    auto a = WordGrouping{"g", "x", {}, {}, std::vector<std::int64_t>{2, 3}};
    auto b = WordGrouping{"g", "x", {}, {}, std::vector<std::int64_t>{3, 2}};
    EXPECT_NE(a, b);
}

// Being optional excuses absence, not a wrong type: translation and note may be left out, but the
// number 3 in either one fails. A null in the required id gives valueNotFound, apart from
// keyNotFound for a missing key. A bad element inside the positions is reported at its own index,
// here Index 1.
TEST(WordGrouping, MalformedGroupingsFail) {
    const JSONValue base = fixtureValue("vocab/word_grouping.json");
    const std::vector<DecodeFailure> cases = {
        {"no text", edited(base, {"text"}, std::nullopt), "keyNotFound", "text"},
        {"null id", edited(base, {"id"}, nullptr), "valueNotFound", "id"},
        {"translation a number", edited(base, {"translation"}, 3), "typeMismatch", "translation"},
        {"note a number", edited(base, {"note"}, 3), "typeMismatch", "note"},
        {"positions a single number", edited(base, {"component_positions"}, 2), "typeMismatch", "componentPositions"},
        {"position as text", edited(base, {"component_positions", "1"}, "3"), "typeMismatch",
         "componentPositions \u2192 Index 1"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<WordGrouping>(failure);
}

}  // namespace

}  // namespace grammar_tests
