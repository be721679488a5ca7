/*
 * Checks speaking drills from the whole record down to single lines and translations, then the
 * built-in sample drills. Decoding is strict about required keys at every depth, while optional
 * fields stay absent when missing and are left out when written. Two derived answers are covered
 * as well: the display text, which falls back to the term's lemma, and whether a line is a clip,
 * which depends on its start time alone.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Foundation/Text.hpp"
#include "Models/Lessons/SpeakingDrills.hpp"
#include "Models/Vocabulary/VocabPreviews.hpp"
#include "support/RecordTests.hpp"

namespace speaking_drills_tests {
namespace {

// The smallest line that decodes: five required keys and no optional ones. A negative order and an
// empty translation list are both valid.
constexpr const char* kRequiredOnlyLine =
    R"({"id":"l1","text":"가요","blurred_word_indices":[0],"sequence_order":-3,"translations":[]})";

TEST(SpeakingDrill, DecodesTheFullFixtureWithItsNestedRecords) {
    const auto drill = codec::decode<SpeakingDrill>(fixture("contracts/SpeakingDrill.json"));
    EXPECT_EQ(drill.vocabTerm.lemma, "가다");
    EXPECT_EQ(drill.primaryCaptionSegment.id, "seg-31");
    ASSERT_EQ(drill.lines.size(), 2u);
    const SpeakingDrillLine& line = drill.lines[0];
    EXPECT_EQ(line.blurredWordIndices, (std::vector<std::int64_t>{1, 2}));
    ASSERT_TRUE(line.wordLevelCaptions);
    // The third caption is the word that blurred index 2 refers to, as both count from zero.
    EXPECT_EQ((*line.wordLevelCaptions)[2], (Caption{"갔어요.", 0.95, 1.6}));
    // The field is optional, so comparing it with a plain number also fails when it is absent.
    EXPECT_EQ(line.audioMuxEndTime, 32.85);
    ASSERT_EQ(line.translations.size(), 2u);
    EXPECT_EQ(line.translations[1].contextNote, std::nullopt);
    ASSERT_TRUE(line.vocabUses);
    EXPECT_EQ((*line.vocabUses)[0].totalMeaningsCount, 2);
    EXPECT_EQ(testing_support::roundTripped(drill), drill);
}

TEST(SpeakingDrill, DisplayTextFallsBackToTheLemma) {
    const JSONValue base = fixtureValue("contracts/SpeakingDrill.json");
    struct Case {
        std::string name;
        // Two kinds of nothing are needed: std::nullopt removes the key, while a JSONValue holding
        // nullptr writes an explicit null.
        std::optional<JSONValue> displayText;
        std::string shown;
    };
    // Missing, null and empty texts all fall back to the lemma. Blanks do not: the value is tested
    // for emptiness and not trimmed.
    for (const Case& c : std::vector<Case>{{"given", JSONValue("갔어요"), "갔어요"},
                                           {"missing", std::nullopt, "가다"},
                                           {"null", JSONValue(nullptr), "가다"},
                                           {"empty", JSONValue(""), "가다"},
                                           {"blanks are text", JSONValue("  "), "  "}}) {
        SCOPED_TRACE(c.name);
        const auto drill = codec::decode<SpeakingDrill>(edited(base, {"display_text"}, c.displayText));
        EXPECT_EQ(drill.resolvedDisplayText(), c.shown);
    }
}

TEST(SpeakingDrill, LinesAreRequiredButMayBeEmpty) {
    const JSONValue base = fixtureValue("contracts/SpeakingDrill.json");
    // An empty list is a valid drill, but leaving out the key is an error and not a short form for
    // no lines.
    expectDecodeFailure<SpeakingDrill>({"no lines", edited(base, {"lines"}, std::nullopt), "keyNotFound", "lines"});
    EXPECT_TRUE(codec::decode<SpeakingDrill>(edited(base, {"lines"}, JSONValue::array())).lines.empty());
}

TEST(SpeakingDrill, OneBadNestedValueFailsTheDrill) {
    const JSONValue base = fixtureValue("contracts/SpeakingDrill.json");
    // A fractional order is dataCorrupted, since 1.5 is a number but does not fit an integer
    // field, whereas a value of another JSON type is a typeMismatch. In both cases the error
    // surfaces from the whole drill; the bad line is not skipped.
    const std::vector<DecodeFailure> cases = {
        {"fractional line order", edited(base, {"lines", "0", "sequence_order"}, 1.5), "dataCorrupted",
         "lines \u2192 Index 0 \u2192 sequenceOrder"},
        {"translation without locale", edited(base, {"lines", "1", "translations", "0", "locale"}, std::nullopt),
         "keyNotFound", "lines \u2192 Index 1 \u2192 translations \u2192 Index 0 \u2192 locale"},
        {"term without lemma", edited(base, {"vocab_term", "lemma"}, std::nullopt), "keyNotFound",
         "vocabTerm \u2192 lemma"},
        {"segment without text", edited(base, {"primary_caption_segment", "text"}, std::nullopt), "keyNotFound",
         "primaryCaptionSegment \u2192 text"},
        {"blurred index as text", edited(base, {"lines", "0", "blurred_word_indices", "0"}, "1"), "typeMismatch",
         "lines \u2192 Index 0 \u2192 blurredWordIndices \u2192 Index 0"},
        {"mux start as text", edited(base, {"lines", "0", "audio_mux_start_time"}, "31"), "typeMismatch",
         "lines \u2192 Index 0 \u2192 audioMuxStartTime"},
    };
    for (const auto& failure : cases) expectDecodeFailure<SpeakingDrill>(failure);
}

TEST(SpeakingDrillLine, RequiredKeysAloneRoundTripToExactlyThoseKeys) {
    const auto line = codec::decode<SpeakingDrillLine>(kRequiredOnlyLine);
    EXPECT_EQ(line.sequenceOrder, -3);
    // Each optional field must be absent and not filled with a default, otherwise encoding would
    // add keys the input never had.
    EXPECT_FALSE(line.audioSourceUrl || line.preAudioSourceUrl || line.postAudioSourceUrl || line.audioMuxPlaybackId ||
                 line.wordLevelCaptions || line.audioMuxStartTime || line.audioMuxEndTime || line.vocabUses);
    EXPECT_EQ(keysOf(codec::encodeToValue(line)),
              (std::vector<std::string>{"blurred_word_indices", "id", "sequence_order", "text", "translations"}));
}

TEST(SpeakingDrillLine, IsAClipExactlyWhenItHasAStartTime) {
    auto line = codec::decode<SpeakingDrillLine>(kRequiredOnlyLine);
    // An end time and a playback id without a start do not make a clip.
    line.audioMuxEndTime = 4.0;
    line.audioMuxPlaybackId = "asset";
    EXPECT_FALSE(line.isMuxClip());
    // Zero is a real start time, so the check must test presence and not whether the number is
    // nonzero.
    line.audioMuxStartTime = 0.0;
    EXPECT_TRUE(line.isMuxClip());
    // With the start kept and the other two removed, the line is still a clip, so callers cannot
    // assume an end time or a playback id exists.
    line.audioMuxEndTime.reset();
    line.audioMuxPlaybackId.reset();
    EXPECT_TRUE(line.isMuxClip());
}

TEST(SpeakingDrillLine, EqualityTakesEveryFieldAndAbsentDiffersFromEmpty) {
    const auto line = codec::decode<SpeakingDrillLine>(fixture("contracts/SpeakingDrillLine.json"));
    auto absent = line;
    absent.vocabUses.reset();
    auto empty = line;
    // Calling emplace without arguments makes the list present but empty, which must stay distinct
    // from the reset one.
    empty.vocabUses.emplace();
    EXPECT_NE(absent, empty);
    auto otherNote = line;
    // The change sits inside a nested translation, so line equality has to compare the
    // translations in full.
    otherNote.translations[0].contextNote.reset();
    EXPECT_NE(otherNote, line);
    auto otherEnd = line;
    otherEnd.audioMuxEndTime = 32.86;
    EXPECT_NE(otherEnd, line);
    // A decoded copy equals the original, so its hash must match too, including the floating-point
    // times.
    EXPECT_EQ(std::hash<SpeakingDrillLine>{}(line),
              std::hash<SpeakingDrillLine>{}(codec::decode<SpeakingDrillLine>(codec::encode(line))));
}

TEST(SpeakingDrillLineTranslation, NullNoteIsAbsentAndNotWritten) {
    const auto translation =
        codec::decode<SpeakingDrillLineTranslation>(R"({"locale":"en","translation":"Hi","context_note":null})");
    // The null note reads as absent, and the encoded form then omits the key instead of repeating
    // the null.
    EXPECT_EQ(translation, (SpeakingDrillLineTranslation{"en", "Hi", std::nullopt}));
    EXPECT_EQ(codec::encode(translation), R"({"locale":"en","translation":"Hi"})");
}

TEST(SpeakingDrillPreviews, SamplesAsDescribed) {
    using namespace SpeakingDrillPreviews;
    EXPECT_EQ(drill().lines.size(), 3u);
    // Without a display text this sample takes the lemma fallback, while the other sample below
    // carries its own text.
    EXPECT_FALSE(drill().displayText);
    EXPECT_EQ(drill().vocabTerm, VocabPreviews::koreanVerb());
    EXPECT_EQ(drillWithDisplayText().lines.size(), 2u);
    EXPECT_EQ(drillWithDisplayText().resolvedDisplayText(), "먹어요");
    // Taking addresses avoids copying the lines, and it works because these functions return
    // references to lasting values.
    for (const SpeakingDrillLine* line : {&blurredLine(), &secondBlurredLine(), &plainLine(), &clipLine()}) {
        SCOPED_TRACE(line->id);
        // Asserted and not just expected, because the next check reads element 0.
        ASSERT_EQ(line->translations.size(), 1u);
        EXPECT_EQ(line->translations[0].locale, "en");
        EXPECT_FALSE(line->audioSourceUrl);
        const auto words = Text::words(line->text);
        // Each blurred index must point at a word of the line's text. The cast also catches
        // negative indices: -1 becomes a huge unsigned number and fails the bound.
        for (auto index : line->blurredWordIndices) EXPECT_LT(static_cast<std::size_t>(index), words.size());
    }
    EXPECT_EQ(blurredLine().blurredWordIndices.size(), 2u);
    EXPECT_EQ(secondBlurredLine().blurredWordIndices.size(), 2u);
    EXPECT_TRUE(plainLine().blurredWordIndices.empty());
    EXPECT_TRUE(clipLine().isMuxClip());
    EXPECT_EQ(clipLine().audioMuxStartTime, 1.0);
    EXPECT_EQ(clipLine().audioMuxEndTime, 2.5);
    EXPECT_EQ(clipLine().sequenceOrder, -1);
    EXPECT_TRUE(clipLine().blurredWordIndices.empty());
    // Built once: every read is the same value.
    EXPECT_EQ(&drill(), &drill());
    EXPECT_EQ(testing_support::roundTripped(drillWithDisplayText()), drillWithDisplayText());
}

}  // namespace
}  // namespace speaking_drills_tests
