/*
 * Fixes the JSON form and the equality of reaction summaries, of the reply to toggling a reaction,
 * and of tutor annotations, which hold an optional list of those summaries. Valid bodies are
 * decoded, compared member by member or as a whole, and encoded again. Broken bodies are made by
 * single edits to a valid one and go to the shared failure check. The tests on summaries come
 * first because annotations build on them: a summary's error appears inside an annotation's path,
 * and its equality decides whether two annotations are equal.
 */
#include <gtest/gtest.h>

#include "Models/Community/Reactions.hpp"
#include "Models/Vocabulary/VocabAnnotations.hpp"
#include "support/RecordTests.hpp"

namespace vocab_annotations_tests {

using Kind = DecodingError::Kind;

namespace {

// ---------------------------------------------------------------------------------------------
// Reaction summaries

TEST(ReactionSummary, DecodesAndRoundTripsCountsAsSent) {
    // Counts are taken as sent, with no clamping: 0 and -2 both survive. The first and third
    // elements are identical, which shows that the list is not merged by emoji.
    auto list = codec::decode<std::vector<ReactionSummary>>(
        R"([{"emoji":"👍","count":0,"reacted_by_me":false},{"emoji":"🔥","count":-2,"reacted_by_me":true},
            {"emoji":"👍","count":0,"reacted_by_me":false}])");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], (ReactionSummary{"🔥", -2, true}));
    EXPECT_EQ(list[0], list[2]);  // duplicates stay
    EXPECT_EQ(testing_support::roundTripped(list), list);
    // The comparison is on the full text, so the order of the keys matters, as does writing the
    // emoji as it is and not as an escape.
    EXPECT_EQ(codec::encode(list[1]), R"({"emoji":"🔥","count":-2,"reacted_by_me":true})");
    EXPECT_TRUE(codec::decode<std::vector<ReactionSummary>>("[]").empty());
}

TEST(ReactionSummary, EveryKeyIsRequiredAndTyped) {
    const JSONValue base = codec::parseJSON(R"({"emoji":"👍","count":3,"reacted_by_me":true})");
    const std::vector<DecodeFailure> cases = {
        {"no reacted by me", edited(base, {"reacted_by_me"}, std::nullopt), "keyNotFound", "reactedByMe"},
        {"no emoji", edited(base, {"emoji"}, std::nullopt), "keyNotFound", "emoji"},
        {"null count", edited(base, {"count"}, nullptr), "valueNotFound", "count"},
        {"fractional count", edited(base, {"count"}, 1.5), "dataCorrupted", "count"},
        {"count as text", edited(base, {"count"}, "3"), "typeMismatch", "count"},
        {"reacted by me as a number", edited(base, {"reacted_by_me"}, 1), "typeMismatch", "reactedByMe"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<ReactionSummary>(failure);
}

// The heart with U+FE0F and the bare U+2764 may look alike, but they are different strings and no
// normalising takes place. Each of the other two unequal values changes one member, so both the
// count and the flag must take part in equality.
TEST(ReactionSummary, EqualityTakesAllThreeFieldsAndTheVariationSelectorCounts) {
    const ReactionSummary heart{"\u2764\uFE0F", 2, false};
    EXPECT_NE(heart, (ReactionSummary{"\u2764", 2, false}));
    EXPECT_NE(heart, (ReactionSummary{"\u2764\uFE0F", 2, true}));
    EXPECT_NE(heart, (ReactionSummary{"\u2764\uFE0F", 3, false}));
    EXPECT_EQ(heart, (ReactionSummary{"\u2764\uFE0F", 2, false}));
    // Equal values must have equal hashes, or unordered containers could fail to find them. The
    // hash has to follow the same members if equality changes.
    EXPECT_EQ(std::hash<ReactionSummary>{}(heart),
              std::hash<ReactionSummary>{}(ReactionSummary{"\u2764\uFE0F", 2, false}));
}

TEST(ToggleReactionResponse, RequiresItsAction) {
    EXPECT_EQ(codec::decode<ToggleReactionResponse>(R"({"action":"added"})").action, "added");
    // An empty object is enough to show that the action has no default, and the next case shows
    // that a number is not turned into text.
    testing_support::expectDecodeFailure<ToggleReactionResponse>({"no action", "{}", "keyNotFound", "action"});
    testing_support::expectDecodeFailure<ToggleReactionResponse>(
        {"action a number", R"({"action":1})", "typeMismatch", "action"});
}

// ---------------------------------------------------------------------------------------------
// Tutor vocabulary annotations

TEST(TutorVocabAnnotation, DecodesAFullAnnotation) {
    auto annotation = codec::decode<TutorVocabAnnotation>(fixture("contracts/TutorVocabAnnotation.json"));
    EXPECT_EQ(annotation.id, "tva-1");
    EXPECT_EQ(annotation.tutorId, "tutor-7");
    EXPECT_EQ(annotation.vocabTermId, "vt-gada");
    EXPECT_EQ(annotation.vocabTermMeaningId, "vm-gada-1");
    EXPECT_EQ(annotation.captionSegmentId, "seg-3");
    EXPECT_EQ(annotation.locale, "en");
    EXPECT_EQ(annotation.note, "The most common verb of motion.");
    EXPECT_EQ(annotation.mnemonic, "Think of 'go-da'.");
    EXPECT_EQ(annotation.audioUrl, "not a url");  // kept as text
    ASSERT_TRUE(annotation.reactions);
    // The second reaction has a count of zero and is still kept. The order is the one sent.
    EXPECT_EQ(*annotation.reactions, (std::vector<ReactionSummary>{{"👍", 3, true}, {"❤️", 0, false}}));
    EXPECT_EQ(testing_support::roundTripped(annotation), annotation);
}

// Six members are sent as null and one key is unknown. Decoding accepts both, and encoding writes
// neither, so the output is smaller than the input.
TEST(TutorVocabAnnotation, OnlyTheFourRequiredKeysAreWrittenBackWhenTheRestIsNull) {
    auto annotation = codec::decode<TutorVocabAnnotation>(
        R"({"id":"a","tutor_id":"t","vocab_term_id":"v","locale":"en","note":null,"mnemonic":null,
            "audio_url":null,"vocab_term_meaning_id":null,"caption_segment_id":null,"reactions":null,"extra":1})");
    // The values go by place: the required locale is the sixth, after two optional ids, so the
    // empty braces before it cannot be left out.
    EXPECT_EQ(annotation, (TutorVocabAnnotation{"a", "t", "v", {}, {}, "en", {}, {}, {}, {}}));
    EXPECT_EQ(testing_support::keysOf(codec::encodeToValue(annotation)),
              (std::vector<std::string>{"id", "locale", "tutor_id", "vocab_term_id"}));
}

// A fault inside one reaction fails the whole annotation, with the element's index in the path.
// The list itself may be null, but an element of it may not: a null at index 0 gives
// valueNotFound.
TEST(TutorVocabAnnotation, MalformedAnnotationsFail) {
    const JSONValue base = fixtureValue("contracts/TutorVocabAnnotation.json");
    const std::vector<DecodeFailure> cases = {
        {"no locale", edited(base, {"locale"}, std::nullopt), "keyNotFound", "locale"},
        {"null locale", edited(base, {"locale"}, nullptr), "valueNotFound", "locale"},
        {"no id", edited(base, {"id"}, std::nullopt), "keyNotFound", "id"},
        {"no tutor id", edited(base, {"tutor_id"}, std::nullopt), "keyNotFound", "tutorId"},
        {"null vocab term id", edited(base, {"vocab_term_id"}, nullptr), "valueNotFound", "vocabTermId"},
        {"locale a number", edited(base, {"locale"}, 7), "typeMismatch", "locale"},
        {"note an object", edited(base, {"note"}, JSONValue::object()), "typeMismatch", "note"},
        {"reactions not an array", edited(base, {"reactions"}, "👍"), "typeMismatch", "reactions"},
        {"reaction without reacted by me", edited(base, {"reactions", "1", "reacted_by_me"}, std::nullopt),
         "keyNotFound", "reactions \u2192 Index 1 \u2192 reactedByMe"},
        {"null reaction", edited(base, {"reactions", "0"}, nullptr), "valueNotFound", "reactions \u2192 Index 0"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<TutorVocabAnnotation>(failure);
}

TEST(TutorVocabAnnotation, ReactionsCompareInOrderAndEmptyDiffersFromAbsent) {
    const auto annotation = codec::decode<TutorVocabAnnotation>(fixture("contracts/TutorVocabAnnotation.json"));

    auto reordered = annotation;
    // The swap is a real change because the two reactions in the fixture differ. Neither reaction
    // is altered, so the inequality comes from order alone.
    std::swap((*reordered.reactions)[0], (*reordered.reactions)[1]);
    EXPECT_NE(reordered, annotation);

    // emplace leaves a present, empty list, while reset leaves none. The first is written as []
    // and the second loses its key, so the difference survives a round trip.
    auto empty = annotation;
    empty.reactions.emplace();
    auto absent = annotation;
    absent.reactions.reset();
    EXPECT_NE(empty, absent);
    EXPECT_NE(codec::encode(empty).find(R"("reactions":[])"), std::string::npos);
    EXPECT_EQ(codec::encode(absent).find("reactions"), std::string::npos);
    EXPECT_EQ(testing_support::roundTripped(empty), empty);

    // Equality reaches into the reactions: raising a single count from 3 to 4 makes the
    // annotations differ.
    auto updated = annotation;
    (*updated.reactions)[0].count += 1;
    EXPECT_NE(updated, annotation);
}

}  // namespace

}  // namespace vocab_annotations_tests
