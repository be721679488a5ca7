#pragma once

// The speaking exercises of a tutor lesson: a drill is a short series of lines built around one
// vocabulary term, which the learner hears and says. Tutor explanations carry lines of the same
// kind.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Content/Captions.hpp"
#include "Models/RecordEquality.hpp"
#include "Models/Vocabulary/Vocabulary.hpp"

// The line in another language, tagged with its locale ("en").
struct SpeakingDrillLineTranslation {
    std::string locale;
    std::string translation;
    std::optional<std::string> contextNote;
};
BOOST_DESCRIBE_STRUCT(SpeakingDrillLineTranslation, (), (locale, translation, contextNote))
TAVLIO_EQUATABLE(SpeakingDrillLineTranslation)

// One line the learner hears and says. Its audio is a recorded file or a clip of a streaming
// asset between two times. A player may fill in the surrounding audio, the word timings and
// the term uses after the line is built; the other members stay as received.
struct SpeakingDrillLine {
    std::string id;
    std::string text;
    std::vector<std::int64_t> blurredWordIndices;  // 0-based words of text shown blurred
    std::optional<std::string> audioSourceUrl;
    std::optional<std::string> preAudioSourceUrl;
    std::optional<std::string> postAudioSourceUrl;
    std::optional<std::string> audioMuxPlaybackId;
    std::optional<std::vector<Caption>> wordLevelCaptions;
    std::optional<double> audioMuxStartTime;  // seconds into the streaming asset
    std::optional<double> audioMuxEndTime;
    std::int64_t sequenceOrder = 0;  // negative values are accepted
    std::vector<SpeakingDrillLineTranslation> translations;
    std::optional<std::vector<VocabUse>> vocabUses;

    // Whether the line is a clip of a streaming asset: a start time is given, whatever it is
    // (0 included); the end time and the playback id are not consulted.
    bool isMuxClip() const { return audioMuxStartTime.has_value(); }
};
BOOST_DESCRIBE_STRUCT(SpeakingDrillLine, (),
                      (id, text, blurredWordIndices, audioSourceUrl, preAudioSourceUrl, postAudioSourceUrl,
                       audioMuxPlaybackId, wordLevelCaptions, audioMuxStartTime, audioMuxEndTime, sequenceOrder,
                       translations, vocabUses))
TAVLIO_EQUATABLE(SpeakingDrillLine)

// One drill of a lesson, around one term used in one caption sentence of the lesson's video.
struct SpeakingDrill {
    std::string id;
    std::int64_t sequenceOrder = 0;
    VocabTerm vocabTerm;
    CaptionSegment primaryCaptionSegment;
    std::optional<std::string> displayText;  // shown in place of the term's lemma
    std::vector<SpeakingDrillLine> lines;

    // The display text when it is present and not empty (blanks count as text), else the
    // term's lemma.
    const std::string& resolvedDisplayText() const;
};
BOOST_DESCRIBE_STRUCT(SpeakingDrill, (), (id, sequenceOrder, vocabTerm, primaryCaptionSegment, displayText, lines))
TAVLIO_EQUATABLE(SpeakingDrill)

// The stages of playing a line with its surrounding audio.
enum class ListeningChainPhase : std::uint8_t { pre, core, post };

// Sample drills and lines for design-time previews, each built once on first use. Every line
// is a Korean sentence with one English translation and no audio file.
namespace SpeakingDrillPreviews {

// Three lines around the verb of the vocabulary samples, without a display text.
const SpeakingDrill& drill();
// Two lines around a second verb, with a display text.
const SpeakingDrill& drillWithDisplayText();

// Two lines with two blurred words each, one without blurred words, and one cut from the
// lesson video by its playback id between 1.0 and 2.5 seconds, ordered -1.
const SpeakingDrillLine& blurredLine();
const SpeakingDrillLine& secondBlurredLine();
const SpeakingDrillLine& plainLine();
const SpeakingDrillLine& clipLine();

}  // namespace SpeakingDrillPreviews
