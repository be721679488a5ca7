/*
 * Builds three sample explanations from one shared base. The timed sample adds audio and content
 * to the base, the untimed one takes the timed sample and strips its times, and the drills-only
 * one adds blank content and sets the mark. Changes to the timed sample's texts therefore carry
 * over to the untimed one, while changes to the base reach all three.
 */
#include "Models/Lessons/TutorExplanations.hpp"

namespace {

using Content = ExplanationContent;

constexpr const char* kBackground = "https://images.tavlio.app/previews/explanation-background.jpg";

// What every sample shares: the lesson, the sample tutor, the background and two drill lines.
TutorExplanation sample(std::string id, std::string captionSegmentId) {
    TutorExplanation explanation;
    explanation.id = std::move(id);
    explanation.lessonId = "l-preview-1";
    explanation.captionSegmentId = std::move(captionSegmentId);
    explanation.tutor = Tutor::previewKorean();
    explanation.backgroundThumbnailUrl = kBackground;
    // Copies of the preview lines, one with blurred words and one without, so both forms appear in
    // every sample.
    explanation.drillLines = {SpeakingDrillPreviews::blurredLine(), SpeakingDrillPreviews::plainLine()};
    return explanation;
}

TutorExplanation timedSample() {
    TutorExplanation explanation = sample("te-preview-1", "seg-preview-1");
    explanation.audioSourceUrl = "https://media.tavlio.app/previews/explanation.m4a";
    // Filled by position: original text, highlights, translation, cards. The highlight on index 2
    // comes at 1.5, after the translation at 1.0, and the cards then run in order from 2.5 to 8.8.
    // The transform card has no footnote.
    explanation.content = Content{
        {"주말에 어디 가요?", 0.5},
        {{2, 1.5}},
        {"Where are you going this weekend?", 1.0},
        {
            Content::Card{Content::WordCard{
                "card-preview-word", {"주말", 2.5}, {"weekend", 3.0}, Content::TimedText{"주 (week) + 말 (end)", 3.5}}},
            Content::Card{Content::TransformCard{"card-preview-transform", {"가다", 5.0}, {"가요", 5.8}, {}}},
            Content::Card{Content::CorrectionCard{"card-preview-correction",
                                                  {"어디 가?", 7.0, 7.6},
                                                  {"어디 가요?", 8.0, 8.4},
                                                  Content::TimedText{"Polite with someone you have just met.", 8.8}}},
        },
    };
    return explanation;
}

// Drops the time and keeps the text. The overload below does the same for an optional text and
// leaves an absent one absent.
void clearTime(Content::TimedText& text) { text.appearAt.reset(); }
void clearTime(std::optional<Content::TimedText>& text) {
    if (text) clearTime(*text);
}

TutorExplanation untimedSample() {
    // A separate copy, so clearing times here leaves the value behind preview() untouched. The ids
    // are copied too, which means both samples share "te-preview-1".
    TutorExplanation explanation = timedSample();
    Content& content = explanation.content;
    clearTime(content.original);
    clearTime(content.translation);
    // Bound by reference, as are the cards below; a copy would lose the reset.
    for (auto& highlight : content.highlightedWordIndices) highlight.appearAt.reset();
    for (auto& card : content.cards) {
        std::visit(
            [](auto& record) {
                using Record = std::decay_t<decltype(record)>;
                // The choice must be made at compile time, because the card types have different
                // member names and a plain if would have to compile every branch for each type.
                if constexpr (std::is_same_v<Record, Content::WordCard>) {
                    clearTime(record.term);
                    clearTime(record.meaning);
                } else if constexpr (std::is_same_v<Record, Content::TransformCard>) {
                    clearTime(record.before);
                    clearTime(record.after);
                } else {
                    // Takes whatever is neither a word nor a transform card, which here is the
                    // correction card. Each of its sides has two times, the appearance and the
                    // strike or circle, so all four are reset directly.
                    record.wrong.appearAt.reset();
                    record.wrong.strikethroughAt.reset();
                    record.correct.appearAt.reset();
                    record.correct.circleAt.reset();
                }
                // Stands after the branches because every card type has a footnote.
                clearTime(record.footnote);
            },
            card.card);
    }
    return explanation;
}

TutorExplanation drillsOnlySample() {
    TutorExplanation explanation = sample("te-preview-drills", "seg-preview-2");
    // Original and translation are empty texts without times, and there are no highlights or
    // cards; the drill lines set by sample() remain.
    explanation.content = Content{{"", {}}, {}, {"", {}}, {}};
    explanation.isDrillsOnly = true;
    return explanation;
}

}  // namespace

const TutorExplanation& TutorExplanation::preview() {
    static const TutorExplanation value = timedSample();
    return value;
}

const TutorExplanation& TutorExplanation::previewUntimed() {
    // Built by its own call to the timed builder, so it does not depend on preview() having run.
    static const TutorExplanation value = untimedSample();
    return value;
}

const TutorExplanation& TutorExplanation::previewDrillsOnly() {
    static const TutorExplanation value = drillsOnlySample();
    return value;
}
