/*
 * Checks the ContentItem samples against a table of expected shapes, then against one another.
 * shapes() holds one row per sample with a pointer to the function that builds it, and looping
 * tests call that pointer to get their item. The first test covers counts, absent fields and
 * caption order, the second what the samples share and where they differ, the third timing and
 * caption language. Some figures, such as the 14 and 23 segments, appear both in the table and in
 * the later tests, so a changed sample needs both updated.
 */
#include <gtest/gtest.h>

#include <set>

#include "Models/Content/ContentItem.hpp"

namespace content_samples_tests {
namespace {

struct SampleShape {
    const char* name;
    ContentItem (*sample)();
    ContentSourceType sourceType;
    VideoOrientation orientation;
    Language language;
    LanguageLevel level;
    std::int64_t durationSeconds;
    std::size_t segments;
    // A total over the whole item, not a figure per segment: orvekWeek1Day1 expects 35 word
    // captions spread over its 5 segments.
    std::size_t wordCaptions;
};

// Adds up the word captions of all segments. A segment whose optional list is absent counts as 0
// instead of being dereferenced.
std::size_t wordCaptionCount(const ContentItem& item) {
    std::size_t count = 0;
    for (const auto& segment : item.captionSegments)
        count += segment.wordLevelCaptions ? segment.wordLevelCaptions->size() : 0;
    return count;
}

const std::vector<SampleShape>& shapes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid while tests loop over it.
    static const std::vector<SampleShape> table = {
        {"orvekEnglish", &ContentItem::sampleOrvekEnglish, ContentSourceType::youtube, VideoOrientation::vertical,
         Language::english(), LanguageLevel::beginner, 140, 3, 26},
        {"orvekWeek1Day1", &ContentItem::sampleOrvekWeek1Day1, ContentSourceType::internal, VideoOrientation::vertical,
         Language::english(), LanguageLevel::intermediate, 28, 5, 35},
        {"horizontalKorean", &ContentItem::sampleHorizontalKorean, ContentSourceType::youtube,
         VideoOrientation::horizontal, Language::korean(), LanguageLevel::intermediate, 180, 23, 165},
        {"koreanFoodShort", &ContentItem::sampleKoreanFoodShort, ContentSourceType::youtube, VideoOrientation::vertical,
         Language::korean(), LanguageLevel::intermediate, 61, 14, 65},
        {"slowEnglishPodcast", &ContentItem::sampleSlowEnglishPodcast, ContentSourceType::youtube,
         VideoOrientation::vertical, Language::english(), LanguageLevel::intermediate, 180, 23, 165},
        {"verticalSlowKorean", &ContentItem::sampleVerticalSlowKorean, ContentSourceType::youtube,
         VideoOrientation::vertical, Language::korean(), LanguageLevel::intermediate, 61, 14, 65},
    };
    return table;
}

TEST(ContentSamples, EachSampleHasItsShape) {
    for (const auto& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        const ContentItem item = shape.sample();
        EXPECT_EQ(item.sourceType, shape.sourceType);
        EXPECT_EQ(item.orientation, shape.orientation);
        EXPECT_EQ(item.language, shape.language);
        EXPECT_EQ(item.level, shape.level);
        EXPECT_EQ(item.durationSeconds, shape.durationSeconds);
        EXPECT_EQ(item.captionSegments.size(), shape.segments);
        EXPECT_EQ(wordCaptionCount(item), shape.wordCaptions);
        EXPECT_TRUE(item.hasVideo && item.hasCaptions && item.categories.empty());
        EXPECT_EQ(item.userInteraction, UserContentInteraction{});
        // Passes only if all four are unset, since a single one that is set makes the whole
        // expression true.
        EXPECT_FALSE(item.keyTerms || item.muxPlaybackId || item.track || item.originallyUploadedAt);
        // Reading twice gives the same value, segment ids included.
        const ContentItem again = shape.sample();
        // Fatal on a mismatch, because the loop below indexes both lists with the same i and would
        // read past the end of a shorter one.
        ASSERT_EQ(again.captionSegments.size(), item.captionSegments.size());
        for (std::size_t i = 0; i < item.captionSegments.size(); ++i) {
            EXPECT_EQ(again.captionSegments[i], item.captionSegments[i]);
            // A hyphenated UUID has 32 hex digits and 4 hyphens, which makes 36 characters. Only
            // the length is checked, not the digits.
            EXPECT_EQ(item.captionSegments[i].id.size(), 36u) << "a UUID text";
        }
        // Every segment's word captions run in time order from its start to its end.
        double previousEnd = -1;
        for (const auto& segment : item.captionSegments) {
            // Strictly greater, so a segment may not start at the very moment the one before it
            // ends. The starting value of -1 lets a first segment begin at 0.
            EXPECT_GT(segment.startTime, previousEnd);
            previousEnd = segment.endTime;
            // Fatal, because front() and back() below need a list that is both present and not
            // empty.
            ASSERT_TRUE(segment.wordLevelCaptions && !segment.wordLevelCaptions->empty());
            EXPECT_EQ(segment.wordLevelCaptions->front().startTime, segment.startTime);
            EXPECT_EQ(segment.wordLevelCaptions->back().endTime, segment.endTime);
            // Equal starts pass here because some samples put two word captions on one span.
            // CaptionTimingAndTextShapes pins down where that may happen.
            for (std::size_t w = 1; w < segment.wordLevelCaptions->size(); ++w)
                EXPECT_LE((*segment.wordLevelCaptions)[w - 1].startTime, (*segment.wordLevelCaptions)[w].startTime);
        }
    }
}

TEST(ContentSamples, WhatSetsSamplesApart) {
    const ContentItem day1 = ContentItem::sampleOrvekWeek1Day1();
    EXPECT_FALSE(day1.thumbnailUrlRaw.empty());
    EXPECT_EQ(day1.thumbnailURL()->absoluteString(), day1.thumbnailUrlRaw);
    EXPECT_EQ(day1.captionSegments.front().wordLevelCaptions->size(), 1u);
    // The last caption ends after the 28 seconds given as the duration, so durationSeconds is no
    // upper bound for caption times.
    EXPECT_GT(day1.captionSegments.back().endTime, static_cast<double>(day1.durationSeconds));
    std::vector<bool> shadowed;
    // An absent flag is read as false, so the expected list does not tell an unset flag from one
    // set to false.
    for (const auto& segment : day1.captionSegments) shadowed.push_back(segment.isShadowed.value_or(false));
    EXPECT_EQ(shadowed, (std::vector<bool>{false, true, false, true, false}));

    const ContentItem food = ContentItem::sampleKoreanFoodShort();
    EXPECT_EQ(food.verticalCropStartFinishHeight, (std::vector<double>{0.366, 0.682}));
    EXPECT_TRUE(food.briefSummary);
    EXPECT_TRUE(food.thumbnailUrlRaw.empty());
    EXPECT_TRUE(food.thumbnailURL());  // the source's own still
    // The second half repeats the text of the first: segment 0 matches 7 and segment 6 matches 13,
    // which accounts for all 14.
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(food.captionSegments[i].text, food.captionSegments[i + 7].text);
    // Index 2 is the segment that the next test calls number 3. Its second and third words have
    // the same start and the same end.
    const auto& third = *food.captionSegments[2].wordLevelCaptions;
    EXPECT_EQ(third[1].startTime, third[2].startTime);
    EXPECT_EQ(third[1].endTime, third[2].endTime);

    // The horizontal sample carries the sentence statics themselves; the podcast its own ids.
    const auto& sentences = ContentItem::sampleSentences();
    const ContentItem horizontal = ContentItem::sampleHorizontalKorean();
    const ContentItem podcast = ContentItem::sampleSlowEnglishPodcast();
    // Fatal, because the loop uses this size to index the other two samples, whose rows in
    // shapes() also expect 23 segments.
    ASSERT_EQ(sentences.size(), 23u);
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        EXPECT_EQ(horizontal.captionSegments[i], sentences[i]);
        EXPECT_EQ(podcast.captionSegments[i].text, sentences[i].text);
        EXPECT_EQ(podcast.captionSegments[i].startTime, sentences[i].startTime);
        // Text and start times match the sentences, but the ids must not, so a segment id still
        // points to one sample only.
        EXPECT_NE(podcast.captionSegments[i].id, sentences[i].id);
    }
    const ContentItem slowKorean = ContentItem::sampleVerticalSlowKorean();
    for (std::size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(slowKorean.captionSegments[i].text, food.captionSegments[i].text);
        EXPECT_NE(slowKorean.captionSegments[i].id, food.captionSegments[i].id);
    }
    std::set<std::string> ids;
    for (const auto& shape : shapes()) ids.insert(shape.sample().id);
    // The set drops duplicates, so a size of 6 means that no two rows of the table share an item
    // id.
    EXPECT_EQ(ids.size(), 6u);
}

// What a preview has to cope with: captions that stop early or run past the end, two word
// captions sharing one span, and caption text that is not the item's language.
TEST(ContentSamples, CaptionTimingAndTextShapes) {
    struct Coverage {
        ContentItem (*sample)();
        // Both bounds are in seconds and apply to the end of the last segment. The English sample
        // must stop between 15 and 25 although its item lasts 140.
        double lastEndAtMost;
        double lastEndAtLeast;
    };
    const Coverage coverage[] = {
        {&ContentItem::sampleOrvekEnglish, 25, 15},     // about 21 of 140 s
        {&ContentItem::sampleKoreanFoodShort, 55, 45},  // about 50 of 61 s
        {&ContentItem::sampleVerticalSlowKorean, 55, 45},
        {&ContentItem::sampleHorizontalKorean, 180, 179},  // about 179.8 of 180 s
        {&ContentItem::sampleSlowEnglishPodcast, 180, 179},
    };
    for (const auto& c : coverage) {
        const ContentItem item = c.sample();
        SCOPED_TRACE(item.id);
        EXPECT_LE(item.captionSegments.back().endTime, c.lastEndAtMost);
        EXPECT_GE(item.captionSegments.back().endTime, c.lastEndAtLeast);
    }

    // Word captions never overlap, except the two identical spans in segments 3 and 10 of the
    // 14-segment Korean samples.
    for (const auto& shape : shapes()) {
        const ContentItem item = shape.sample();
        // Picks the samples by segment count. Only the two 61-second Korean rows have 14, and a
        // new sample of that size would be held to the same rule.
        const bool sharedSpans = item.captionSegments.size() == 14;
        for (std::size_t s = 0; s < item.captionSegments.size(); ++s) {
            const auto& words = *item.captionSegments[s].wordLevelCaptions;
            std::size_t identical = 0;
            for (std::size_t w = 1; w < words.size(); ++w) {
                // Identical spans are counted and skipped before the overlap check, which would
                // reject them: for two words that both run from 1 to 2, the later start of 1 is
                // below the earlier end of 2.
                if (words[w].startTime == words[w - 1].startTime && words[w].endTime == words[w - 1].endTime) {
                    ++identical;
                    continue;
                }
                EXPECT_GE(words[w].startTime, words[w - 1].endTime)
                    << shape.name << " segment " << s + 1 << " word " << w;
            }
            // Indexes 2 and 9 are segments 3 and 10. They lie 7 apart because the text repeats
            // after 7 segments.
            const bool expected = sharedSpans && (s == 2 || s == 9);
            EXPECT_EQ(identical, expected ? 1u : 0u) << shape.name << " segment " << s + 1;
        }
    }

    // Korean speech in an English item, English sentences in a Korean one.
    const auto hasHangul = [](const std::string& text) {
        // In UTF-8 the Hangul syllables, U+AC00 to U+D7A3, start with a byte from 0xEA to 0xED.
        // Plain ASCII text has no byte above 0x7F, so one such byte is enough to tell the two
        // apart here.
        return text.find("\xEA") != std::string::npos || text.find("\xEB") != std::string::npos ||
               text.find("\xEC") != std::string::npos || text.find("\xED") != std::string::npos;
    };
    for (const auto& segment : ContentItem::sampleOrvekWeek1Day1().captionSegments)
        EXPECT_TRUE(hasHangul(segment.text)) << segment.text;
    for (const auto& segment : ContentItem::sampleHorizontalKorean().captionSegments)
        EXPECT_FALSE(hasHangul(segment.text)) << segment.text;

    // A word caption need not be its stretch of the sentence letter for letter.
    std::size_t differing = 0;
    for (const auto& segment : ContentItem::sampleOrvekEnglish().captionSegments) {
        std::vector<std::string> words;
        std::string word;
        // The added space flushes the last word: "a b" is read as "a b " and gives two words.
        // Without it the final word would stay in the buffer and the counts would differ by one.
        for (char ch : segment.text + ' ') {
            if (ch == ' ') {
                words.push_back(word);
                word.clear();
            } else {
                word += ch;
            }
        }
        const auto& captions = *segment.wordLevelCaptions;
        ASSERT_EQ(captions.size(), words.size()) << segment.text;
        // Each comparison adds 1 when the caption differs from its word and 0 when it matches.
        // Captions and words are paired by position, which is why the sizes had to agree first.
        for (std::size_t w = 0; w < words.size(); ++w) differing += captions[w].text != words[w];
    }
    EXPECT_GT(differing, 0u);
}

}  // namespace
}  // namespace content_samples_tests
