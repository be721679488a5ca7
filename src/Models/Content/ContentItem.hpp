#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/OptionalBox.hpp"
#include "Codec/URLCoding.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/URL.hpp"
#include "Models/Onboarding/Answers.hpp"
#include "Models/Content/Captions.hpp"
#include "Models/Content/Categories.hpp"
#include "Models/Lessons/ContentInteraction.hpp"
#include "Models/Content/ContentItemProtocol.hpp"
#include "Models/Content/ContentSource.hpp"
#include "Models/Users/Language.hpp"
#include "Models/Lessons/PlaybackSource.hpp"
#include "Models/Vocabulary/Vocabulary.hpp"

// One video of the catalogue that lessons are built on: where it comes from, its language and
// level, its captions, categories and key vocabulary, the learner's interaction with it, and
// the media identifiers the client finds its file, stream and thumbnail with.
//
// Built in code with designated initialisers; hasVideo and hasCaptions default to true, the
// interaction to a fresh one and the thumbnail text to empty, as the service's clients build
// their samples.
struct ContentItem {
    std::string id;
    std::optional<std::string> sourceId;
    URL sourceUrl;
    ContentSourceType sourceType = ContentSourceType::internal;
    bool hasVideo = true;
    bool hasCaptions = true;
    LanguageLevel level = LanguageLevel::total_beginner;
    Language language;
    std::optional<VideoOrientation> orientation;
    std::int64_t durationSeconds = 0;
    std::optional<Date> originallyUploadedAt;
    std::vector<Category> categories;
    std::optional<std::vector<VocabUse>> keyTerms;
    std::vector<CaptionSegment> captionSegments;
    UserContentInteraction userInteraction;
    std::optional<double> wpm;
    OptionalBox<ContentTrack> track;
    std::string thumbnailUrlRaw;  // travels as "thumbnailUrl"; empty when the service has none
    std::optional<std::string> internalReuploadedUrl;
    std::optional<std::string> internalReuploadedYoutubeVideoId;
    std::optional<std::string> briefSummary;
    std::optional<std::string> muxPlaybackId;
    std::optional<double> startTime;
    std::optional<double> endTime;
    std::optional<std::vector<double>> verticalCropStartFinishHeight;
    std::optional<std::vector<double>> horizontalCropStartFinishWidth;
    std::optional<std::vector<double>> verticalFormatCropStartFinishWidth;

    // Equal when the ids (canonically equivalent text) and the interactions are equal; no other
    // member takes part. Not hashable.
    bool operator==(const ContentItem& other) const;

    // Share links. The web site's origin ("https://tavlio.app", no trailing slash) comes from
    // the configuration layer, which records do not link; nothing when the link does not form.
    std::optional<URL> webURL(std::string_view websiteUrl) const;
    static std::optional<URL> shortShareURL(std::string_view websiteUrl, std::string_view lessonId);
    static std::string shareText(std::string_view link, const std::optional<std::string>& title);

    // Labels.
    static std::int64_t durationMinutes(std::int64_t seconds);
    static std::string durationLabel(std::int64_t seconds);
    std::int64_t durationMinutes() const { return durationMinutes(durationSeconds); }
    std::string durationLabel() const { return durationLabel(durationSeconds); }
    std::string levelAndLanguageLabel() const;
    std::string transcriptText() const;

    // Filters and tests.
    std::vector<CaptionSegment> shadowedCaptionSegments() const;
    std::optional<std::vector<VocabUse>> filteredKeyTerms(VocabTermType type) const;
    bool hasWatchProgress() const { return userInteraction.watchProgressSeconds > 0; }
    bool isPlayableInApp() const;
    bool isServiceHosted() const;

    // Playback.
    URL playbackURL() const;
    PlaybackSource playbackSource() const;
    std::optional<URL> muxThumbnailURL(std::optional<std::int64_t> width, double time) const;

    // Crops and orientation.
    std::optional<std::pair<double, double>> horizontalCrop() const;
    std::optional<std::pair<double, double>> verticalFormatCrop() const;
    VideoOrientation displayOrientation() const;
    VideoOrientation playerOrientation() const;

    // The image that represents the video: the service's thumbnail, a YouTube still, or the
    // source page itself.
    std::optional<URL> thumbnailURL() const;

    // Sample videos with timed captions for design-time previews, each built on first read
    // and copied on every read. Their caption sentences get fresh ids once per launch.
    static ContentItem sampleOrvekEnglish();
    static ContentItem sampleOrvekWeek1Day1();
    static ContentItem sampleHorizontalKorean();
    static ContentItem sampleKoreanFoodShort();
    static ContentItem sampleSlowEnglishPodcast();
    static ContentItem sampleVerticalSlowKorean();
    // The 23 English sentences the horizontal Korean sample copies, ids included.
    static const std::vector<CaptionSegment>& sampleSentences();
};

// Members listed in the service's coding-key order, which decoding follows.
BOOST_DESCRIBE_STRUCT(ContentItem, (),
                      (id, sourceId, sourceUrl, sourceType, hasVideo, hasCaptions, orientation, level, language,
                       durationSeconds, originallyUploadedAt, categories, keyTerms, captionSegments, userInteraction,
                       wpm, startTime, endTime, verticalCropStartFinishHeight, horizontalCropStartFinishWidth,
                       verticalFormatCropStartFinishWidth, track, thumbnailUrlRaw, internalReuploadedUrl,
                       internalReuploadedYoutubeVideoId, briefSummary, muxPlaybackId))

template <>
struct codec::CodingTraits<ContentItem> {
    static constexpr auto defaulted =
        codec::members(&ContentItem::hasVideo, &ContentItem::hasCaptions, &ContentItem::thumbnailUrlRaw);
};

static_assert(ContentItemProtocol<ContentItem>);

// The still image of a stream on the video streaming host, taken 0.05 s before the asked time
// (never before 0), optionally scaled to a width.
std::optional<URL> muxThumbnailURL(std::string_view playbackId, std::optional<std::int64_t> width, double time);
