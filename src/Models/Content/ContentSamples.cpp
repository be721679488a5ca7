#include "Models/Content/ContentItem.hpp"

#include "Models/EmbeddedSamples.hpp"
#include "Models/RecordCodings.hpp"
#include "Embedded/ContentPreviewSamples.hpp"
#include "Foundation/UUID.hpp"

// The sample videos are JSON in previews/, in the service's wire form, compiled into the
// library. Caption sentence ids are not part of the files: each sentence gets a fresh one when
// its sample is first built, so ids stay fixed for a launch and differ from one to the next.

namespace {

struct Samples {
    ContentItem orvekEnglish;
    ContentItem orvekWeek1Day1;
    ContentItem horizontalKorean;
    ContentItem koreanFoodShort;
    ContentItem slowEnglishPodcast;
    ContentItem verticalSlowKorean;
};
BOOST_DESCRIBE_STRUCT(Samples, (),
                      (orvekEnglish, orvekWeek1Day1, horizontalKorean, koreanFoodShort, slowEnglishPodcast,
                       verticalSlowKorean))

struct Sentences {
    std::vector<CaptionSegment> sentences;
};
BOOST_DESCRIBE_STRUCT(Sentences, (), (sentences))

const Samples& samples() { return EmbeddedSamples::decodedOnce<Samples>(Embedded::ContentPreviewSamples::samples); }

std::vector<CaptionSegment> withFreshIds(std::vector<CaptionSegment> segments) {
    for (auto& segment : segments) segment.id = UUID::randomString();
    return segments;
}

// The sentences' texts and times, without ids.
const std::vector<CaptionSegment>& sentenceTexts() {
    return EmbeddedSamples::decodedOnce<Sentences>(Embedded::ContentPreviewSamples::sentences).sentences;
}

ContentItem built(ContentItem item, std::vector<CaptionSegment> segments) {
    item.captionSegments = std::move(segments);
    return item;
}

}  // namespace

const std::vector<CaptionSegment>& ContentItem::sampleSentences() {
    static const std::vector<CaptionSegment> sentences = withFreshIds(sentenceTexts());
    return sentences;
}

ContentItem ContentItem::sampleOrvekEnglish() {
    static const ContentItem item = built(samples().orvekEnglish, withFreshIds(samples().orvekEnglish.captionSegments));
    return item;
}

ContentItem ContentItem::sampleOrvekWeek1Day1() {
    static const ContentItem item =
        built(samples().orvekWeek1Day1, withFreshIds(samples().orvekWeek1Day1.captionSegments));
    return item;
}

ContentItem ContentItem::sampleHorizontalKorean() {
    static const ContentItem item = built(samples().horizontalKorean, sampleSentences());
    return item;
}

ContentItem ContentItem::sampleKoreanFoodShort() {
    static const ContentItem item =
        built(samples().koreanFoodShort, withFreshIds(samples().koreanFoodShort.captionSegments));
    return item;
}

ContentItem ContentItem::sampleSlowEnglishPodcast() {
    static const ContentItem item = built(samples().slowEnglishPodcast, withFreshIds(sentenceTexts()));
    return item;
}

ContentItem ContentItem::sampleVerticalSlowKorean() {
    static const ContentItem item =
        built(samples().verticalSlowKorean, withFreshIds(samples().koreanFoodShort.captionSegments));
    return item;
}
