/*
 * Checks how one segment's vocabulary uses, grammar uses, word groupings and word positions are
 * decoded, then how the lookups combine them. Two index spaces run through the tests: a position
 * is an index into the entry's vocabulary uses, and the word positions hold, for each spoken word,
 * the list of positions that word covers. Lookups by tapped text go from text to groupings or
 * uses, and the caption lookup goes from uses through word positions to timed words. Small
 * builders make the records, and most lookup tests run a table of named cases against a fresh
 * entry. Absent, empty and mismatched data are kept apart throughout, because they lead to
 * different results.
 */
#include <gtest/gtest.h>

#include "Models/Vocabulary/Lexicon.hpp"
#include "support/RecordTests.hpp"

namespace lexicon_tests {

using Kind = DecodingError::Kind;
using Positions = std::vector<std::vector<std::int64_t>>;

namespace {

// Builds a use from the two members the lookups here tell apart. The rest is value-initialised,
// and pos has the same filler everywhere, so it cannot make two uses differ.
VocabUse use(std::string id, std::string text) {
    VocabUse use{};
    use.id = std::move(id);
    use.text = std::move(text);
    use.pos = "X";
    return use;
}

// Positions are passed on as given, so a caller can choose between none (std::nullopt) and an
// empty list. Several lookups treat the two differently.
WordGrouping grouping(std::string id, std::string text, std::optional<std::vector<std::int64_t>> positions) {
    return WordGrouping{std::move(id), std::move(text), {}, {}, std::move(positions)};
}

// An empty position list is allowed and makes a grammar use that refers to no vocabulary use.
GrammarUse grammarUse(std::string id, std::vector<std::int64_t> positions) {
    return GrammarUse{std::move(id), std::move(positions), GrammarPattern{"gp-" + id, "english", "p", {}, {}, {}}};
}

// Order and duplicates are kept, so comparing the ids also checks the order of a result and
// whether anything was merged.
std::vector<std::string> idsOf(const std::vector<VocabUse>& uses) {
    std::vector<std::string> ids;
    for (const auto& u : uses) ids.push_back(u.id);
    return ids;
}

// The times are dropped, so a test that cares about them has to compare whole captions as well.
std::vector<std::string> textsOf(const std::vector<Caption>& captions) {
    std::vector<std::string> texts;
    for (const auto& c : captions) texts.push_back(c.text);
    return texts;
}

// ---------------------------------------------------------------------------------------------
// Decoding

TEST(SegmentLexiconEntry, DecodesTheEntryOfOneSegment) {
    auto entry = codec::decode<SegmentLexiconEntry>(fixture("contracts/SegmentLexiconEntry.json"));
    EXPECT_EQ(entry.captionSegmentId, "seg-1");
    EXPECT_EQ(idsOf(entry.vocabUses), (std::vector<std::string>{"vu-i", "vu-gave", "vu-up", "vu-dot"}));
    ASSERT_EQ(entry.grammarUses.size(), 1u);
    EXPECT_EQ(entry.grammarUses[0].grammarPattern.patternName, "simple_past");
    ASSERT_EQ(entry.wordGroupings.size(), 1u);
    EXPECT_EQ(entry.wordGroupings[0].text, "give up");
    // Four uses but three word lists: position 3, the full stop, belongs to no spoken word.
    EXPECT_EQ(entry.wordLevelCaptionVocabUsePositions, (Positions{{0}, {1}, {2}}));
    EXPECT_EQ(testing_support::roundTripped(entry), entry);
}

// A missing key and a null both mean that no word positions are known, and the two entries are
// equal. An empty array is a known but empty list and must stay distinct.
TEST(SegmentLexiconEntry, WordPositionsMissingNullOrEmpty) {
    const JSONValue base = fixtureValue("contracts/SegmentLexiconEntry.json");
    auto full = codec::decode<SegmentLexiconEntry>(base.serialized());
    auto missing =
        codec::decode<SegmentLexiconEntry>(edited(base, {"word_level_caption_vocab_use_positions"}, std::nullopt));
    auto null = codec::decode<SegmentLexiconEntry>(edited(base, {"word_level_caption_vocab_use_positions"}, nullptr));
    auto empty = codec::decode<SegmentLexiconEntry>(
        edited(base, {"word_level_caption_vocab_use_positions"}, JSONValue::array()));
    EXPECT_FALSE(missing.wordLevelCaptionVocabUsePositions);
    EXPECT_EQ(missing, null);
    // A null pointer from find means the key is not in the encoded object, which rules out writing
    // it as null.
    EXPECT_EQ(codec::encodeToValue(missing).find("word_level_caption_vocab_use_positions"), nullptr);
    ASSERT_TRUE(empty.wordLevelCaptionVocabUsePositions);
    EXPECT_NE(empty, missing);
    EXPECT_NE(full, missing);
}

// A lexicon does not drop a broken entry and keep the others: the error inside the entry fails the
// whole decode. The same entry is therefore wrapped in a lexicon, where its error path gains the
// prefix segments and Index 0.
TEST(SegmentLexiconEntry, MalformedEntriesFailAndTakeTheLexiconWithThem) {
    const JSONValue entry = fixtureValue("contracts/SegmentLexiconEntry.json");
    const JSONValue lexicon = JSONValue::object({{"segments", JSONValue::array({entry})}});
    // In the flat case the outer value is an array as required, so the error is found one level
    // down: element 0 is a number where a list of positions is expected, and the path ends in
    // Index 0.
    const std::vector<DecodeFailure> entryCases = {
        {"no grammar uses", edited(entry, {"grammar_uses"}, std::nullopt), "keyNotFound", "grammarUses"},
        {"null vocab uses", edited(entry, {"vocab_uses"}, nullptr), "valueNotFound", "vocabUses"},
        {"no segment id", edited(entry, {"caption_segment_id"}, std::nullopt), "keyNotFound", "captionSegmentId"},
        {"word positions flat", edited(entry, {"word_level_caption_vocab_use_positions"}, JSONValue::array({0, 1})),
         "typeMismatch", "wordLevelCaptionVocabUsePositions \u2192 Index 0"},
        {"grouping without text", edited(entry, {"word_groupings", "0", "text"}, std::nullopt), "keyNotFound",
         "wordGroupings \u2192 Index 0 \u2192 text"},
        {"use without count", edited(entry, {"vocab_uses", "2", "total_meanings_count"}, std::nullopt), "keyNotFound",
         "vocabUses \u2192 Index 2 \u2192 totalMeaningsCount"},
    };
    for (const auto& failure : entryCases) testing_support::expectDecodeFailure<SegmentLexiconEntry>(failure);

    const std::vector<DecodeFailure> lexiconCases = {
        {"no segments", "{}", "keyNotFound", "segments"},
        {"entry without grammar uses", edited(lexicon, {"segments", "0", "grammar_uses"}, std::nullopt), "keyNotFound",
         "segments \u2192 Index 0 \u2192 grammarUses"},
        {"pattern without name",
         edited(lexicon, {"segments", "0", "grammar_uses", "0", "grammar_pattern", "pattern_name"}, std::nullopt),
         "keyNotFound",
         "segments \u2192 Index 0 \u2192 grammarUses \u2192 Index 0 \u2192 grammarPattern \u2192 patternName"},
    };
    for (const auto& failure : lexiconCases) testing_support::expectDecodeFailure<ContentLexicon>(failure);

    // The grammar uses must be sent but may be empty, in contrast to the first row above, where
    // the key is missing.
    auto withEmptyGrammar = codec::decode<SegmentLexiconEntry>(edited(entry, {"grammar_uses"}, JSONValue::array()));
    EXPECT_TRUE(withEmptyGrammar.grammarUses.empty());
}

// Both entries hold the same two grammar uses, so equality compares the lists element by element
// and not as sets.
TEST(SegmentLexiconEntry, GrammarUseOrderCounts) {
    SegmentLexiconEntry a{"s", {}, {grammarUse("a", {0}), grammarUse("b", {1})}, {}, {}};
    SegmentLexiconEntry b{"s", {}, {grammarUse("b", {1}), grammarUse("a", {0})}, {}, {}};
    EXPECT_NE(a, b);
}

// ---------------------------------------------------------------------------------------------
// Plain lookups

TEST(ContentLexicon, EntryIsTheFirstWithExactlyThatId) {
    // With no segments every lookup must give a null pointer, and the empty id is no wildcard.
    auto empty = codec::decode<ContentLexicon>(R"({"segments":[]})");
    EXPECT_EQ(empty.entry("seg-1"), nullptr);
    EXPECT_EQ(empty.entry(""), nullptr);

    // Two entries share seg-1 to show that the earlier one wins. Seg-2 is there for letter case:
    // ids are compared exactly, so seg-2 does not find it.
    ContentLexicon lexicon{{SegmentLexiconEntry{"seg-1", {use("first", "a")}, {}, {}, {}},
                            SegmentLexiconEntry{"seg-1", {use("second", "b")}, {}, {}, {}},
                            SegmentLexiconEntry{"Seg-2", {}, {}, {}, {}}}};
    ASSERT_NE(lexicon.entry("seg-1"), nullptr);
    EXPECT_EQ(lexicon.entry("seg-1")->vocabUses[0].id, "first");
    EXPECT_EQ(lexicon.entry("SEG-1"), nullptr);
    EXPECT_EQ(lexicon.entry("seg-2"), nullptr);
    EXPECT_NE(lexicon.entry("Seg-2"), nullptr);
}

// The use is found by id, not by text, and its first index is what counts. Id x stands at 1 and 4,
// so the lookup searches for position 1: "one" and "both" contain it, "four" has only 4, and
// "none" has no positions. "both" counts although it lists 4 first.
TEST(SegmentLexiconEntry, GrammarUsesForAUseGoByItsFirstPosition) {
    SegmentLexiconEntry entry{
        "s",
        {use("a", "a"), use("x", "x"), use("b", "b"), use("c", "c"), use("x", "x again")},
        {grammarUse("one", {1}), grammarUse("four", {4}), grammarUse("both", {4, 1}), grammarUse("none", {})},
        {},
        {}};
    std::vector<std::string> ids;
    for (const auto& g : entry.grammarUsesForVocabUse(use("x", "anything"))) ids.push_back(g.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"one", "both"}));
    // An unknown id has no position and gives an empty result, even though its text equals that of
    // a use in the entry.
    EXPECT_TRUE(entry.grammarUsesForVocabUse(use("missing", "a")).empty());
}

// The result pairs the annotation of the first annotated use with the indices of the words whose
// lists contain that use's position. For position 0 and the lists {0}, {0, 1}, {2}, these are
// words 0 and 1.
TEST(SegmentLexiconEntry, FirstTutorAnnotationWithItsWords) {
    TutorVocabAnnotation note{"n", "t", "v", {}, {}, "en", "note", {}, {}, {}};
    auto annotated = [&](std::string id) {
        auto u = use(std::move(id), "w");
        u.tutorAnnotation = note;
        return u;
    };
    struct Case {
        std::string name;
        std::vector<VocabUse> uses;
        std::optional<Positions> positions;
        std::optional<std::vector<std::int64_t>> words;  // absent: no result
    };
    // An annotated use that no word covers still gives a result, with an empty word list: position
    // 3 appears in none of the lists. Without word positions there is no result at all, even
    // though a use is annotated.
    const std::vector<Case> cases = {
        {"first annotated at 0",
         {annotated("a"), annotated("b")},
         Positions{{0}, {0, 1}, {2}},
         std::vector<std::int64_t>{0, 1}},
        {"annotated at 3 owns no word",
         {use("a", "a"), use("b", "b"), use("c", "c"), annotated("d")},
         Positions{{0}, {0, 1}, {2}},
         std::vector<std::int64_t>{}},
        {"no word positions", {annotated("a")}, std::nullopt, std::nullopt},
        {"no annotation", {use("a", "a")}, Positions{{0}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SegmentLexiconEntry entry{"s", c.uses, {}, {}, c.positions};
        auto result = entry.firstTutorAnnotation();
        // The check has to be fatal, because the lines below read both optionals and may do so
        // only when their presence agrees.
        ASSERT_EQ(result.has_value(), c.words.has_value());
        if (result) {
            EXPECT_EQ(result->first, note);
            EXPECT_EQ(result->second, *c.words);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Tapped-word lookup

const std::vector<Caption> kIGaveUp = {{"I", 0.0, 0.2}, {",", 0.2, 0.25}, {"gave", 0.3, 0.6}, {"up", 0.6, 0.9}};

// A grouping whose own text equals the tapped text is tried first, and the captions serve as the
// second way. In the shared captions the comma takes no word index, so I, gave and up are words 0,
// 1 and 2 although they stand at caption indices 0, 2 and 3. The word positions must have one list
// for each of these words, or matching by words gives nothing.
TEST(WordGroupingForTappedText, MatchesByTextFirstThenByWords) {
    struct Case {
        std::string name;
        std::vector<WordGrouping> groupings;
        std::optional<Positions> positions;
        std::string tapped;
        std::vector<Caption> captions;
        std::optional<std::string> expected;  // grouping id
    };
    const Positions three{{0}, {1}, {1}};
    // In the comma case, grouping position 1 is covered by words 1 and 2, whose joined text is
    // "gave up", so "Gave up" matches although the grouping reads "gave it up". In the span case,
    // positions 0 and 2 lie in words 0 and 2; the span also takes in word 1, giving "i gave up".
    // Position 7 is in no word list, so that grouping has no text to match.
    const std::vector<Case> cases = {
        {"text matches after trimming and lower-casing", {grouping("g", "Give Up", {})}, {}, " give up\n", {}, "g"},
        {"inner spaces count", {grouping("g", "give up", {})}, {}, "give  up", {}, std::nullopt},
        {"first of two text matches",
         {grouping("a", "give up", {}), grouping("b", "Give up", {})},
         {},
         "give up",
         {},
         "a"},
        {"no captions: text only",
         {grouping("g", "gave it up", std::vector<std::int64_t>{1})},
         three,
         "Gave up",
         {},
         std::nullopt},
        {"by words: comma takes no word index",
         {grouping("g", "gave it up", std::vector<std::int64_t>{1})},
         three,
         "Gave up",
         kIGaveUp,
         "g"},
        {"by words: positions do not line up",
         {grouping("g", "gave it up", std::vector<std::int64_t>{1})},
         Positions{{0}, {1}},
         "Gave up",
         kIGaveUp,
         std::nullopt},
        {"by words: no positions at all",
         {grouping("g", "gave it up", std::vector<std::int64_t>{1})},
         std::nullopt,
         "Gave up",
         kIGaveUp,
         std::nullopt},
        {"by words: span includes a word between",
         {grouping("g", "I up", std::vector<std::int64_t>{0, 2})},
         Positions{{0}, {1}, {2}},
         "i gave up",
         kIGaveUp,
         "g"},
        {"by words: empty and absent positions skipped",
         {grouping("e", "x", std::vector<std::int64_t>{}), grouping("n", "y", std::nullopt),
          grouping("g", "z", std::vector<std::int64_t>{0})},
         Positions{{0}, {1}, {2}},
         "I",
         kIGaveUp,
         "g"},
        {"by words: covered by no word",
         {grouping("g", "z", std::vector<std::int64_t>{7})},
         Positions{{0}, {1}, {2}},
         "I",
         kIGaveUp,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry has no vocabulary uses: matching by words needs just the groupings, the word
        // positions and the captions.
        SegmentLexiconEntry entry{"s", {}, {}, c.groupings, c.positions};
        auto found = entry.wordGroupingForTappedText(c.tapped, c.captions);
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            EXPECT_EQ(found->id, *c.expected);
        }
    }
}

// Three steps are tried in order, and the first that applies decides: a grouping with the tapped
// text, uses whose whole text equals it, then uses that share a word with it. Letter case is
// ignored in the comparisons.
TEST(VocabUsesForTappedText, GroupingThenWholeTextThenWords) {
    const std::vector<VocabUse> uses = {use("a", "take"), use("b", "off"), use("c", "take off")};
    struct Case {
        std::string name;
        std::vector<VocabUse> uses;
        std::vector<WordGrouping> groupings;
        std::string tapped;
        std::vector<std::string> expected;
    };
    // "off take" equals no use's text, so its words are taken in turn: off finds b and c, then
    // take adds a, while c is already there. Grouping positions {2, 0, 2, 9, -1} act as a set of
    // valid indices: the result is p0, p2 in the order of the uses, with the repeat and the two
    // out-of-range values ignored. "go  now" splits into go, an empty word and now; go finds plain
    // and lead, and the empty word adds blank and empty.
    const std::vector<Case> cases = {
        {"whole text", uses, {}, "Take off", {"c"}},
        {"words in tap order, each use once", uses, {}, "off take", {"b", "c", "a"}},
        {"grouping positions in list order",
         {use("p0", "w0"), use("p1", "w1"), use("p2", "w2")},
         {grouping("g", "give up", std::vector<std::int64_t>{2, 0, 2, 9, -1})},
         "give up",
         {"p0", "p2"}},
        {"grouping with empty positions wins over a matching use",
         {use("u", "give up")},
         {grouping("g", "give up", std::vector<std::int64_t>{})},
         "give up",
         {}},
        {"grouping without positions falls through",
         {use("u", "Give up")},
         {grouping("g", "give up", std::nullopt)},
         "give up",
         {"u"}},
        {"equal exact uses are not merged", {use("x", "go"), use("x", "Go")}, {}, "go", {"x", "x"}},
        {"doubled space: empty word matches uses with an empty word or empty text",
         {use("plain", "go"), use("lead", " go"), use("blank", " "), use("empty", "")},
         {},
         "go  now",
         {"plain", "lead", "blank", "empty"}},
        {"nothing matches", uses, {}, "land", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No word positions are given, so a grouping is found here by its text, and the lookup
        // receives no captions to match by words.
        SegmentLexiconEntry entry{"s", c.uses, {}, c.groupings, {}};
        EXPECT_EQ(idsOf(entry.vocabUsesForTappedText(c.tapped)), c.expected);
    }
}

// The answer follows the lookup for tapped text: one of the uses it finds must have its id in the
// saved set. "off take" finds b, c and a, so saving a is enough. An id saved for a use that the
// tap does not reach has no effect, and an empty set gives false.
TEST(ContainsSavedVocab, TrueOnlyWhenACoveredUseIsSaved) {
    SegmentLexiconEntry entry{"s", {use("a", "take"), use("b", "off"), use("c", "take off")}, {}, {}, {}};
    EXPECT_TRUE(entry.containsSavedVocab("off take", {"a"}));
    EXPECT_FALSE(entry.containsSavedVocab("Take off", {"a", "b"}));  // whole text finds only c
    EXPECT_TRUE(entry.containsSavedVocab("Take off", {"c"}));
    EXPECT_FALSE(entry.containsSavedVocab("land", {"a", "b", "c"}));
    EXPECT_FALSE(entry.containsSavedVocab("take", {}));
}

// The captions hold four tokens but the tables have three position lists, because the full stop
// takes no word index and its use gets no caption. A grouping yields one caption made from its
// spoken words: "gave up" from 0.3 to 0.9, not the grouping's text "give up".
TEST(VocabUseCaptions, OneCaptionPerUseAndOnePerGrouping) {
    const std::vector<VocabUse> uses = {use("i", "I"), use("gave", "gave"), use("up", "up"), use("dot", ".")};
    const std::vector<Caption> words = {{"I", 0.0, 0.2}, {"gave", 0.3, 0.6}, {"up", 0.6, 0.9}, {".", 0.9, 1.0}};
    const std::vector<Caption> iGaveUp = {{"I", 0.0, 0.2}, {"gave up", 0.3, 0.9}};
    struct Case {
        std::string name;
        std::vector<VocabUse> uses;
        std::vector<WordGrouping> groupings;
        std::optional<Positions> positions;
        std::optional<std::vector<Caption>> expected;
    };
    const auto giveUp = grouping("g", "give up", std::vector<std::int64_t>{1, 2});
    // A grouping's words must be neighbours, in whatever order they cover its positions. With {0},
    // {2}, {1}, positions 1 and 2 lie in words 2 and 1, which touch. With {1}, {0}, {1}, position
    // 1 lies in word 0 and position 2 in none, while a gap before word 2 remains at use 0's word,
    // and the result is nothing. A use that needs a caption but has no word, such as position 2 in
    // {0}, {1}, {1}, voids the whole result and not just its own caption.
    const std::vector<Case> cases = {
        {"grouping joins its words", uses, {giveUp}, Positions{{0}, {1}, {2}}, iGaveUp},
        {"positions shorter than the words", uses, {giveUp}, Positions{{0}, {1}}, std::nullopt},
        {"contiguous out of order", uses, {giveUp}, Positions{{0}, {2}, {1}}, iGaveUp},
        {"not contiguous", uses, {giveUp}, Positions{{1}, {0}, {1}}, std::nullopt},
        {"no word positions", uses, {giveUp}, std::nullopt, std::nullopt},
        {"ungrouped use with no word", uses, {}, Positions{{0}, {1}, {1}}, std::nullopt},
        {"ungrouped uses keep their own text",
         {use("i", "I"), use("gave", "GAVE"), use("up", "up")},
         {},
         Positions{{0}, {1}, {2}},
         std::vector<Caption>{{"I", 0.0, 0.2}, {"GAVE", 0.3, 0.6}, {"up", 0.6, 0.9}}},
        {"no uses", {}, {}, Positions{{}, {}, {}}, std::vector<Caption>{}},
        {"every use skipped", {use("a", "!"), use("b", "...")}, {}, Positions{{}, {}, {}}, std::vector<Caption>{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SegmentLexiconEntry entry{"s", c.uses, {}, c.groupings, c.positions};
        // Both sides are optionals, so this tells an empty caption list, where there was nothing
        // to show, from no result, where the data did not fit together.
        EXPECT_EQ(entry.vocabUseCaptions(words), c.expected);
    }
}

TEST(VocabUseCaptions, APositionBelongsToTheLastGroupingNamingIt) {
    const std::vector<Caption> words = {{"a", 0, 1}, {"b", 1, 2}, {"c", 2, 3}, {"d", 3, 4}};
    const Positions positions{{0}, {1}, {2}, {3}};
    const std::vector<VocabUse> uses = {use("0", "a"), use("1", "b"), use("2", "c"), use("3", "d")};

    // Position 2 is named by both groupings and goes to g2. g1 still owns position 1, so it keeps
    // a caption, and that caption spans all the words g1 names: 1 to 3, overlapping g2's 2 to 4.
    SegmentLexiconEntry overlapping{"s",
                                    uses,
                                    {},
                                    {grouping("g1", "b c", std::vector<std::int64_t>{1, 2}),
                                     grouping("g2", "c d", std::vector<std::int64_t>{2, 3})},
                                    positions};
    auto captions = overlapping.vocabUseCaptions(words);
    ASSERT_TRUE(captions);
    EXPECT_EQ(textsOf(*captions), (std::vector<std::string>{"a", "b c", "c d"}));
    EXPECT_EQ((*captions)[1], (Caption{"b c", 1, 3}));
    EXPECT_EQ((*captions)[2], (Caption{"c d", 2, 4}));

    // g2 names every position of g1 and comes later, so g1 owns none and gets no caption.
    SegmentLexiconEntry swallowed{"s",
                                  uses,
                                  {},
                                  {grouping("g1", "b c", std::vector<std::int64_t>{1, 2}),
                                   grouping("g2", "b c d", std::vector<std::int64_t>{1, 2, 3})},
                                  positions};
    captions = swallowed.vocabUseCaptions(words);
    ASSERT_TRUE(captions);
    EXPECT_EQ(textsOf(*captions), (std::vector<std::string>{"a", "b c d"}));

    // A grouping's caption stands at its first use that is not skipped and spans the words of
    // skipped uses too.
    SegmentLexiconEntry punctuationFirst{"s",
                                         {use("0", "a"), use("1", "-"), use("2", "c"), use("3", "d")},
                                         {},
                                         {grouping("g", "b c", std::vector<std::int64_t>{1, 2})},
                                         positions};
    // Use 1 is "-" and is skipped, so the caption is placed at use 2, yet its text begins with
    // word 1, "b".
    captions = punctuationFirst.vocabUseCaptions(words);
    ASSERT_TRUE(captions);
    EXPECT_EQ(textsOf(*captions), (std::vector<std::string>{"a", "b c", "d"}));
}

}  // namespace

}  // namespace lexicon_tests
