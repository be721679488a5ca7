/*
 * Checks that a tutor explanation keeps its meaning on the way from JSON to a record and back, and
 * that equality and hashing agree with each other. The decoding tests start from one full fixture
 * and change or drop keys in it, so a different result can be traced to that edit. The equality
 * and hashing tests instead copy a decoded or built-in sample, alter the copy and compare the two.
 * The samples themselves are checked too, because the hashing test relies on their shape.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Models/Lessons/TutorExplanations.hpp"
#include "support/RecordTests.hpp"

namespace tutor_explanations_tests {
namespace {

TutorExplanation decoded(std::string_view json) { return codec::decode<TutorExplanation>(json); }

// The fixture as a value tree, for tests that edit keys before decoding. It comes back by value,
// so one test's edits can't reach another.
JSONValue full() { return fixtureValue("lessons/tutor_explanation_full.json"); }

TEST(TutorExplanation, DecodesTheFullFixture) {
    const auto explanation = decoded(fixture("lessons/tutor_explanation_full.json"));
    // Stops the test here when the tutor is absent, since the next line dereferences it. The size
    // check on the drill lines guards the index below in the same way.
    ASSERT_TRUE(explanation.tutor);
    EXPECT_EQ(explanation.tutor->id, full().find("tutor")->find("id")->asString());
    EXPECT_EQ(explanation.content.cards.size(), 3u);
    ASSERT_EQ(explanation.drillLines.size(), 1u);
    EXPECT_EQ(explanation.drillLines[0].id, "sdl-41");
    EXPECT_FALSE(explanation.isDrillsOnly);
    EXPECT_EQ(explanation.displayText, "밥 먹었어요?");
    EXPECT_EQ(testing_support::roundTripped(explanation), explanation);
}

TEST(TutorExplanation, TheDrillsOnlyMarkIsLenient) {
    struct Case {
        std::string name;
        std::optional<JSONValue> mark;
        bool drillsOnly;
    };
    // Only a JSON true sets the mark. The text "true" and the number 1 are not converted, and
    // neither they nor an object make the decoding fail.
    for (const Case& c : std::vector<Case>{{"true", JSONValue(true), true},
                                           {"false", JSONValue(false), false},
                                           {"missing", std::nullopt, false},
                                           {"null", JSONValue(nullptr), false},
                                           {"text", JSONValue("true"), false},
                                           {"number", JSONValue(1), false},
                                           {"object", JSONValue::object(), false}}) {
        SCOPED_TRACE(c.name);
        // An empty optional removes the key, while a JSON null keeps the key with a null value.
        // The "missing" and "null" cases therefore take different routes to the same false.
        const auto explanation = decoded(edited(full(), {"is_drills_only"}, c.mark));
        EXPECT_EQ(explanation.isDrillsOnly, c.drillsOnly);
        // Always written back, false included.
        EXPECT_EQ(*codec::encodeToValue(explanation).find("is_drills_only"), JSONValue(c.drillsOnly));
    }
}

TEST(TutorExplanation, EveryOtherKeyIsStrict) {
    const JSONValue base = full();
    // Each case gives a name, the edited body, the kind of error, the path to it and, for the
    // unknown card, the message. Paths use the record's own field names, so the JSON key
    // drill_lines is reported as drillLines, and list positions appear as "Index 0".
    const std::vector<DecodeFailure> cases = {
        {"no drill lines", edited(base, {"drill_lines"}, std::nullopt), "keyNotFound", "drillLines"},
        {"no content", edited(base, {"content"}, std::nullopt), "keyNotFound", "content"},
        {"no caption segment", edited(base, {"caption_segment_id"}, std::nullopt), "keyNotFound", "captionSegmentId"},
        {"tutor without a required key", edited(base, {"tutor", "id"}, std::nullopt), "keyNotFound", "tutor \u2192 id"},
        {"audio a number", edited(base, {"audio_source_url"}, 3), "typeMismatch", "audioSourceUrl"},
        {"card of no known kind", edited(base, {"content", "cards", "1", "type"}, "Transform"), "dataCorrupted",
         "content \u2192 cards \u2192 Index 1 \u2192 type", "Unknown tutor explanation card type: Transform"},
        {"bad drill line", edited(base, {"drill_lines", "0", "sequence_order"}, nullptr), "valueNotFound",
         "drillLines \u2192 Index 0 \u2192 sequenceOrder"},
        {"display text a list", edited(base, {"display_text"}, JSONValue::array()), "typeMismatch", "displayText"},
    };
    for (const auto& failure : cases) expectDecodeFailure<TutorExplanation>(failure);
    // The accepted neighbours of the failures above: drill_lines must be present but may be empty,
    // and the tutor may be null although a tutor without an id is refused.
    EXPECT_TRUE(decoded(edited(base, {"drill_lines"}, JSONValue::array())).drillLines.empty());
    EXPECT_FALSE(decoded(edited(base, {"tutor"}, nullptr)).tutor);
}

TEST(TutorExplanation, OptionalsLeftOutAreNotWritten) {
    JSONValue bare = full();
    for (const char* key : {"tutor", "background_thumbnail_url", "audio_source_url", "audio_mux_playback_id",
                            "display_text", "is_drills_only"})
        bare.asObject().erase(key);
    // Six keys were erased, yet is_drills_only returns in the output below because it is written
    // even when false. The other five stay absent instead of turning into nulls.
    const auto explanation = decoded(bare.serialized());
    EXPECT_EQ(keysOf(codec::encodeToValue(explanation)),
              (std::vector<std::string>{"caption_segment_id", "content", "drill_lines", "id", "is_drills_only",
                                        "lesson_id"}));
}

TEST(TutorExplanation, EqualityTakesEveryFieldAndTheLinesInOrder) {
    const auto explanation = decoded(fixture("lessons/tutor_explanation_full.json"));
    auto otherText = explanation;
    otherText.displayText.reset();
    EXPECT_NE(otherText, explanation);
    auto twoLines = explanation;
    // A separate copy with its own id, so that swapping the two lines gives a list that differs in
    // order alone. Two identical lines would compare equal after the swap.
    auto second = twoLines.drillLines[0];
    second.id = "sdl-99";
    twoLines.drillLines.push_back(second);
    auto reversed = twoLines;
    std::swap(reversed.drillLines[0], reversed.drillLines[1]);
    EXPECT_NE(reversed, twoLines);
    auto otherTutor = explanation;
    otherTutor.tutor->name += "!";
    EXPECT_NE(otherTutor, explanation);
}

TEST(TutorExplanation, Samples) {
    const auto& timed = TutorExplanation::preview();
    const auto& untimed = TutorExplanation::previewUntimed();
    const auto& drills = TutorExplanation::previewDrillsOnly();
    // Both calls must yield the same object, not merely equal ones, so callers may hold on to the
    // reference.
    EXPECT_EQ(&timed, &TutorExplanation::preview());
    EXPECT_TRUE(timed.tutor && timed.backgroundThumbnailUrl && timed.audioSourceUrl);
    EXPECT_FALSE(timed.audioMuxPlaybackId || timed.displayText || timed.isDrillsOnly);
    EXPECT_EQ(timed.content.highlightedWordIndices.size(), 1u);
    ASSERT_EQ(timed.content.cards.size(), 3u);
    EXPECT_EQ(timed.content.cards[0].type(), "word");
    EXPECT_EQ(timed.content.cards[1].type(), "transform");
    EXPECT_EQ(timed.content.cards[2].type(), "correction");
    EXPECT_EQ(timed.drillLines.size(), 2u);

    // The untimed sample is the timed one without a single time.
    EXPECT_NE(codec::encode(timed).find("appear_at"), std::string::npos);
    // The check on the timed sample above shows that the key name does occur in encoded text when
    // a time is set. Without it, a renamed key would let the searches below pass while proving
    // nothing.
    const std::string untimedText = codec::encode(untimed.content);
    for (const char* time : {"appear_at", "strikethrough_at", "circle_at"})
        EXPECT_EQ(untimedText.find(time), std::string::npos) << time;
    EXPECT_EQ(untimed.content.cards.size(), timed.content.cards.size());
    EXPECT_EQ(untimed.drillLines, timed.drillLines);

    EXPECT_TRUE(drills.isDrillsOnly);
    EXPECT_TRUE(drills.tutor && drills.backgroundThumbnailUrl);
    EXPECT_FALSE(drills.audioSourceUrl || drills.audioMuxPlaybackId);
    // A drills-only explanation still carries a content object, since that key is required. The
    // object is simply empty: no text, no time, no cards and no highlighted words.
    EXPECT_TRUE(drills.content.original.text.empty() && !drills.content.original.appearAt);
    EXPECT_TRUE(drills.content.cards.empty() && drills.content.highlightedWordIndices.empty());
    EXPECT_EQ(drills.drillLines, timed.drillLines);
    EXPECT_EQ(testing_support::roundTripped(timed), timed);
}

// Hashed sets agree with equality: canonically equivalent texts are one explanation, and a
// card of another kind with the same id and texts is another card.
TEST(TutorExplanation, HashedSetsKeepOneOfEqualExplanations) {
    using Content = ExplanationContent;
    const auto& timed = TutorExplanation::preview();
    auto decomposed = timed;
    // std::get throws unless the first card holds a WordCard, so this test depends on the card
    // order of the timed sample.
    std::get<Content::WordCard>(decomposed.content.cards[0].card).term.text =
        "\u110C\u116E\u1106\u1161\u11AF";  // the card's term as decomposed jamo
    ASSERT_EQ(decomposed, timed);
    auto otherKind = timed;
    const auto& word = std::get<Content::WordCard>(timed.content.cards[0].card);
    // The same four values go into a TransformCard, which leaves the kind of card as the sole
    // difference from the timed sample.
    otherKind.content.cards[0] = Content::Card{Content::TransformCard{word.id, word.term, word.meaning, word.footnote}};
    ASSERT_NE(otherKind, timed);

    // Five values go in and three stay: the decomposed copy and the second timed one both equal
    // the first.
    std::unordered_set<TutorExplanation> explanations{timed, TutorExplanation::previewUntimed(),
                                                      TutorExplanation::previewDrillsOnly(), decomposed, timed};
    EXPECT_EQ(explanations.size(), 3u);
    EXPECT_EQ(std::hash<TutorExplanation>{}(decomposed), std::hash<TutorExplanation>{}(timed));
    EXPECT_TRUE(explanations.contains(decomposed));
    EXPECT_FALSE(explanations.contains(otherKind));
    explanations.insert(otherKind);
    EXPECT_EQ(explanations.size(), 4u);

    std::unordered_set<Content> contents;
    // The four explanations left in the set have four different contents. Adding the decomposed
    // content changes nothing, as it equals the timed one, so the size stays at 4.
    for (const auto& explanation : explanations) contents.insert(explanation.content);
    contents.insert(decomposed.content);
    EXPECT_EQ(contents.size(), 4u);
    EXPECT_EQ(std::hash<Content>{}(decomposed.content), std::hash<Content>{}(timed.content));
    EXPECT_TRUE(contents.contains(otherKind.content));
}

}  // namespace
}  // namespace tutor_explanations_tests
