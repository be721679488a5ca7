#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/URL.hpp"
#include "Models/Lessons/ContentInteraction.hpp"
#include "Models/Content/ContentSource.hpp"

// What the full and the reduced record of a video share: identity, source, orientation,
// crop and the image that stands for the video. Code that needs only these answers takes
// any ContentItemProtocol type.
template <class T>
concept ContentItemProtocol = requires(const T& item) {
    { item.id } -> std::convertible_to<std::string>;
    { item.sourceId } -> std::convertible_to<std::optional<std::string>>;
    { item.sourceUrl } -> std::convertible_to<URL>;
    { item.sourceType } -> std::convertible_to<ContentSourceType>;
    { item.orientation } -> std::convertible_to<std::optional<VideoOrientation>>;
    { item.displayOrientation() } -> std::same_as<VideoOrientation>;
    { item.verticalCropStartFinishHeight } -> std::convertible_to<std::optional<std::vector<double>>>;
    { item.thumbnailURL() } -> std::same_as<std::optional<URL>>;
};

namespace ContentThumbnails {

// YouTube's image host, from which stills are derived, and its static-image host.
inline constexpr std::string_view kYouTubeImageHost = "img.youtube.com";
inline constexpr std::string_view kYouTubeStaticImageHost = "i.ytimg.com";

// The thumbnail rule after the service's own thumbnail: a YouTube still for a YouTube video
// with a source id; else the source address itself when it is an http or https address that
// is not a video file or stream playlist (mp4, mov, m3u8, m4v, any case); else nothing.
std::optional<URL> fromSource(ContentSourceType sourceType, const std::optional<std::string>& sourceId,
                              const URL& sourceUrl);

// The whole rule: the service's thumbnail text when it is not empty and parses, then fromSource.
std::optional<URL> rule(const std::optional<std::string>& thumbnailUrlRaw, ContentSourceType sourceType,
                        const std::optional<std::string>& sourceId, const URL& sourceUrl);

// "horizontal" whenever a height crop list is present (even empty), else the orientation,
// else "vertical".
VideoOrientation displayOrientation(const std::optional<std::vector<double>>& verticalCropStartFinishHeight,
                                    const std::optional<VideoOrientation>& orientation);

// (first, last) of a non-empty crop list; no check that finish exceeds start.
std::optional<std::pair<double, double>> firstAndLast(const std::optional<std::vector<double>>& list);

// The share of the frame's height a crop keeps: 1 without a crop, else clamped finish minus
// clamped start, at least 0.001.
double heightFraction(const std::optional<std::pair<double, double>>& crop);

}  // namespace ContentThumbnails

template <ContentItemProtocol T>
std::optional<std::pair<double, double>> verticalCrop(const T& item) {
    return ContentThumbnails::firstAndLast(item.verticalCropStartFinishHeight);
}

template <ContentItemProtocol T>
double verticalCropHeightFraction(const T& item) {
    return ContentThumbnails::heightFraction(verticalCrop(item));
}

template <ContentItemProtocol T>
std::optional<URL> fallbackThumbnailURL(const T& item) {
    return ContentThumbnails::fromSource(item.sourceType, item.sourceId, item.sourceUrl);
}

// Whether a URL is on one of YouTube's two thumbnail hosts (its host compared exactly).
bool isYouTubeThumbnailHost(const std::optional<URL>& url);
