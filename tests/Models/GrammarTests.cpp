/*
 * Decodes grammar uses and word groupings from JSON, writes them back, and checks that nothing is
 * lost or added on the way. The valid values come mostly from one fixture per record; each
 * malformed case changes a single member of that fixture and states the error kind and the path
 * that must be reported. Other tests change one field of a decoded value to show that equality
 * notices it. Each test decodes its own values, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "Models/Grammar.hpp"
#include "Models/WordGroupings.hpp"
#include "VocabTestSupport.hpp"

using vocabtest::edited;
using vocabtest::Failure;
using vocabtest::fixture;
using vocabtest::fixtureValue;
using Kind = DecodingError::Kind;

namespace {

// ---------------------------------------------------------------------------------------------
// Grammar patterns and uses

TEST(GrammarUse, DecodesTheUseWithItsPatternAndLocalisation) {
    auto use = codec::decode<GrammarUse>(fixture("grammar_use.json"));
    EXPECT_EQ(use.id, "gu-topic");
    EXPECT_EQ(use.componentPositions, (std::vector<std::int64_t>{0, 1}));
    const auto& pattern = use.grammarPattern;
    EXPECT_EQ(pattern.id, "gp-topic-marker");
    EXPECT_EQ(pattern.language, "korean");
    EXPECT_EQ(pattern.patternName, "Topic marker 은/는");
    EXPECT_EQ(pattern.frequency, 5);
    EXPECT_EQ(pattern.proficiencyLevel, "A1");
    // An assertion and not an expectation, because the lines below dereference the translation.
    // The same holds for the example sentences.
    ASSERT_TRUE(pattern.translation);
    EXPECT_EQ(pattern.translation->grammarPatternId, "gp-topic-marker");
    EXPECT_EQ(pattern.translation->translations, (std::vector<std::string>{"topic marker", "as for"}));
    ASSERT_TRUE(pattern.translation->exampleSentences);
    EXPECT_EQ(pattern.translation->exampleSentences->at(0).original, "저는 학생이에요.");
    EXPECT_EQ(vocabtest::roundTripped(use), use);
}

TEST(GrammarPattern, MinimalPatternEncodesExactlyItsThreeKeys) {
    // Frequency is sent as null while the level and the translation are absent. All three read as
    // nullopt, and none is written back, so a null doesn't survive a round trip.
    auto pattern = codec::decode<GrammarPattern>(
        R"({"id":"gp-past-perfect","language":"english","pattern_name":"past_perfect","frequency":null})");
    EXPECT_FALSE(pattern.frequency);
    EXPECT_FALSE(pattern.proficiencyLevel);
    EXPECT_FALSE(pattern.translation);
    EXPECT_EQ(vocabtest::keysOf(codec::encodeToValue(pattern)),
              (std::vector<std::string>{"id", "language", "pattern_name"}));

    // A frequency of zero is a value of its own and must not compare equal to an absent one.
    auto zero = pattern;
    zero.frequency = 0;
    EXPECT_NE(zero, pattern);
}

// For a missing key the path stops at the object that lacks it and the key is given apart, as with
// "grammarPattern" and "patternName". For a wrong type the path runs to the offending value
// itself. Edits use the JSON keys, but errors use the C++ member names, and list step "0" is
// reported as "Index 0".
TEST(GrammarUse, MalformedUsesFailWithTheKeyThatBroke) {
    const JSONValue base = fixtureValue("grammar_use.json");
    const std::vector<Failure> cases = {
        {"no positions", edited(base, {"component_positions"}, std::nullopt), Kind::keyNotFound, "",
         "componentPositions"},
        {"positions an object", edited(base, {"component_positions"}, JSONValue::object()), Kind::typeMismatch,
         "componentPositions"},
        {"no pattern", edited(base, {"grammar_pattern"}, std::nullopt), Kind::keyNotFound, "", "grammarPattern"},
        {"pattern without name", edited(base, {"grammar_pattern", "pattern_name"}, std::nullopt), Kind::keyNotFound,
         "grammarPattern", "patternName"},
        {"frequency as text", edited(base, {"grammar_pattern", "frequency"}, "5"), Kind::typeMismatch,
         "grammarPattern \u2192 frequency"},
        {"localisation without translations",
         edited(base, {"grammar_pattern", "translation", "translations"}, std::nullopt), Kind::keyNotFound,
         "grammarPattern \u2192 translation", "translations"},
        {"translations a single string", edited(base, {"grammar_pattern", "translation", "translations"}, "as for"),
         Kind::typeMismatch, "grammarPattern \u2192 translation \u2192 translations"},
        {"example without original",
         edited(base, {"grammar_pattern", "translation", "example_sentences", "0", "original"}, std::nullopt),
         Kind::keyNotFound, "grammarPattern \u2192 translation \u2192 exampleSentences \u2192 Index 0", "original"},
    };
    for (const auto& failure : cases) vocabtest::expectDecodingFailure<GrammarUse>(failure);
}

TEST(GrammarUse, EmptyListsDecodeAndPositionOrderCounts) {
    auto base = codec::decode<GrammarUse>(fixture("grammar_use.json"));
    auto emptyTranslations = base;
    // Clearing leaves a list that is present but empty. It must be written as [], since a
    // localisation without the translations key fails to decode, as the malformed cases show.
    emptyTranslations.grammarPattern.translation->translations.clear();
    auto decoded = vocabtest::roundTripped(emptyTranslations);
    EXPECT_TRUE(decoded.grammarPattern.translation->translations.empty());
    EXPECT_NE(codec::encode(emptyTranslations).find(R"("translations":[])"), std::string::npos);

    // Only the order changes, from 0, 1 to 1, 0, so the inequality can come from nothing else.
    auto swapped = base;
    swapped.componentPositions = {1, 0};
    EXPECT_EQ(swapped.id, base.id);
    EXPECT_NE(swapped, base);

    auto noPositions = base;
    noPositions.componentPositions.clear();
    EXPECT_NE(codec::encode(noPositions).find(R"("component_positions":[])"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Word groupings

TEST(WordGrouping, DecodesAGroupingAndIgnoresUnknownKeys) {
    auto grouping = codec::decode<WordGrouping>(fixture("word_grouping.json"));
    // Comparing the whole value covers all five members at once. They are given by position, so
    // reordering the members of the struct would break this line.
    EXPECT_EQ(grouping, (WordGrouping{"wg-give-up", "give up", "to stop trying", "Phrasal verb.",
                                      std::vector<std::int64_t>{2, 3}}));
    EXPECT_EQ(vocabtest::roundTripped(grouping), grouping);
}

TEST(WordGrouping, OptionalMembersAreLeftOutWhenAbsent) {
    // A null list reads as absent and its key is left out on encoding. The exact text also fixes
    // the order of the keys and that no spaces are written.
    auto grouping = codec::decode<WordGrouping>(R"({"id":"g","text":"give up","component_positions":null})");
    EXPECT_FALSE(grouping.componentPositions);
    EXPECT_EQ(codec::encode(grouping), R"({"id":"g","text":"give up"})");

    auto empty = codec::decode<WordGrouping>(R"({"id":"g","text":"give up","component_positions":[]})");
    // An empty list is kept apart from an absent one: it is present, compares unequal, and is
    // written back as [].
    ASSERT_TRUE(empty.componentPositions);
    EXPECT_NE(empty, grouping);
    EXPECT_EQ(codec::encode(empty), R"({"id":"g","text":"give up","component_positions":[]})");

    auto a = WordGrouping{"g", "x", {}, {}, std::vector<std::int64_t>{2, 3}};
    auto b = WordGrouping{"g", "x", {}, {}, std::vector<std::int64_t>{3, 2}};
    EXPECT_NE(a, b);
}

// Null is an error only for a required member: a null id fails with valueNotFound, while the test
// above accepts null positions. An optional member that is present must still have the right type,
// so a number for the translation or the note fails.
TEST(WordGrouping, MalformedGroupingsFail) {
    const JSONValue base = fixtureValue("word_grouping.json");
    const std::vector<Failure> cases = {
        {"no text", edited(base, {"text"}, std::nullopt), Kind::keyNotFound, "", "text"},
        {"null id", edited(base, {"id"}, nullptr), Kind::valueNotFound, "id"},
        {"translation a number", edited(base, {"translation"}, 3), Kind::typeMismatch, "translation"},
        {"note a number", edited(base, {"note"}, 3), Kind::typeMismatch, "note"},
        {"positions a single number", edited(base, {"component_positions"}, 2), Kind::typeMismatch,
         "componentPositions"},
        {"position as text", edited(base, {"component_positions", "1"}, "3"), Kind::typeMismatch,
         "componentPositions \u2192 Index 1"},
    };
    for (const auto& failure : cases) vocabtest::expectDecodingFailure<WordGrouping>(failure);
}

}  // namespace
