/*
 * Picks the text that heads a drill and builds the sample drills and lines for previews. Two local
 * builders fill in the fields the samples share, and each public function keeps its result in a
 * local static. The drills copy their lines from the line functions, so the lines are built on
 * demand whichever function is called first.
 */
#include "Models/Lessons/SpeakingDrills.hpp"

#include "Models/Vocabulary/VocabPreviews.hpp"

// Returns a reference into the drill itself, either to the display text or to the lemma, so it
// must not outlive the drill or be kept across a change to those members.
const std::string& SpeakingDrill::resolvedDisplayText() const {
    if (displayText && !displayText->empty()) return *displayText;
    return vocabTerm.lemma;
}

namespace SpeakingDrillPreviews {

namespace {

SpeakingDrillLine line(std::string id, std::string text, std::vector<std::int64_t> blurred, std::string english,
                       std::int64_t order) {
    SpeakingDrillLine line;
    line.id = std::move(id);
    line.text = std::move(text);
    line.blurredWordIndices = std::move(blurred);
    line.sequenceOrder = order;
    // One entry tagged "en"; the trailing empty braces leave its context note absent.
    line.translations = {{"en", std::move(english), {}}};
    return line;
}

CaptionSegment sentence(std::string id, std::string text, double start, double end, std::string english) {
    // Filled by position, so a member added to or moved within CaptionSegment shifts these values;
    // the empty braces hold the places between the end time and the English text.
    return {std::move(id), std::move(text), start, end, {}, {}, {}, {}, std::move(english), {}, {}, {}};
}

}  // namespace

const SpeakingDrillLine& blurredLine() {
    // Counting words from 0, indices 3 and 4 are 영화관에 and 가요, the last two of five.
    static const SpeakingDrillLine value = line("sdl-preview-1", "내일 친구랑 같이 영화관에 가요.", {3, 4},
                                                "I'm going to the cinema with a friend tomorrow.", 0);
    return value;
}

const SpeakingDrillLine& secondBlurredLine() {
    static const SpeakingDrillLine value = line("sdl-preview-2", "어제 시장에 가서 과일을 샀어요.", {1, 2},
                                                "Yesterday I went to the market and bought fruit.", 1);
    return value;
}

const SpeakingDrillLine& plainLine() {
    static const SpeakingDrillLine value =
        line("sdl-preview-3", "지금 집에 가야 돼요.", {}, "I have to go home now.", 2);
    return value;
}

const SpeakingDrillLine& clipLine() {
    // The lambda lets the clip fields be set on a mutable copy before the static becomes const.
    // Order -1 puts the clip before plainLine, which has 2, when sorted by sequence.
    static const SpeakingDrillLine value = [] {
        auto clip = line("sdl-preview-clip", "같이 갈래요?", {}, "Do you want to go together?", -1);
        clip.audioMuxPlaybackId = "preview-lesson-video";
        clip.audioMuxStartTime = 1.0;
        clip.audioMuxEndTime = 2.5;
        return clip;
    }();
    return value;
}

const SpeakingDrill& drill() {
    static const SpeakingDrill value{
        "sd-preview-1",
        0,
        VocabPreviews::koreanVerb(),
        sentence("seg-preview-1", "주말에 어디 가요?", 12.0, 14.2, "Where are you going this weekend?"),
        {},
        {blurredLine(), secondBlurredLine(), plainLine()},
    };
    return value;
}

const SpeakingDrill& drillWithDisplayText() {
    // The display text 먹어요 is present, so resolvedDisplayText gives it and not the lemma 먹다.
    static const SpeakingDrill value{
        "sd-preview-2",
        1,
        VocabTerm{"vt-preview-meokda", "korean", "먹다", "verb", "eat", VocabTermType::term, "meok-da", "A1", {}, {}},
        sentence("seg-preview-2", "점심 먹었어요?", 20.5, 21.8, "Did you have lunch?"),
        "먹어요",
        {clipLine(), plainLine()},
    };
    return value;
}

}  // namespace SpeakingDrillPreviews
