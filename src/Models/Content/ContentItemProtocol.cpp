/*
 * Chooses the image, orientation and crop size with which a video is presented. rule prefers the
 * thumbnail address it is given and falls back to fromSource, which forms a YouTube still or
 * offers the source page itself. The functions keep no state and take plain values rather than a
 * whole record, so different record types can share them.
 */
#include "Models/Content/ContentItemProtocol.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

std::string lowercasedASCII(std::string text) {
    // tolower is undefined for negative values other than EOF, so each char passes through
    // unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

constexpr std::array<std::string_view, 4> kVideoFileExtensions{"mp4", "mov", "m3u8", "m4v"};

}  // namespace

std::optional<URL> ContentThumbnails::fromSource(ContentSourceType sourceType,
                                                 const std::optional<std::string>& sourceId, const URL& sourceUrl) {
    // A YouTube item without a source id skips this branch and is judged by its source address
    // like other items.
    if (sourceType == ContentSourceType::youtube && sourceId) {
        // The id is one path segment: encoded, so a "/", "?" or "#" in it cannot reach another
        // path or add a query. Ordinary ids are unchanged; an empty one still forms the address.
        std::string text = "https://" + std::string(kYouTubeImageHost) + "/vi/" +
                           PercentEncoding::encodeUnreserved(*sourceId) + "/maxresdefault.jpg";
        if (auto url = URL::parse(text)) return url;
        return std::nullopt;
    }
    auto scheme = sourceUrl.scheme();
    if (!scheme || (*scheme != "https" && *scheme != "http")) return std::nullopt;
    std::string extension = lowercasedASCII(sourceUrl.pathExtension());
    // An address that ends in a video file extension is the media itself, not a page or picture,
    // so it gives no thumbnail. The extension is lowercased first, so "MP4" matches too.
    if (std::find(kVideoFileExtensions.begin(), kVideoFileExtensions.end(), extension) != kVideoFileExtensions.end())
        return std::nullopt;
    return sourceUrl;
}

std::optional<URL> ContentThumbnails::rule(const std::optional<std::string>& thumbnailUrlRaw,
                                           ContentSourceType sourceType, const std::optional<std::string>& sourceId,
                                           const URL& sourceUrl) {
    if (thumbnailUrlRaw && !thumbnailUrlRaw->empty()) {
        // Text that does not parse is treated like missing text, and the source decides instead.
        if (auto url = URL::parse(*thumbnailUrlRaw)) return url;
    }
    return fromSource(sourceType, sourceId, sourceUrl);
}

VideoOrientation ContentThumbnails::displayOrientation(
    const std::optional<std::vector<double>>& verticalCropStartFinishHeight,
    const std::optional<VideoOrientation>& orientation) {
    // The presence of the crop list alone settles this; its numbers are not read, and the stored
    // orientation is overridden.
    if (verticalCropStartFinishHeight) return VideoOrientation::horizontal;
    return orientation.value_or(VideoOrientation::vertical);
}

std::optional<std::pair<double, double>> ContentThumbnails::firstAndLast(
    const std::optional<std::vector<double>>& list) {
    if (!list || list->empty()) return std::nullopt;
    // With one element both halves are the same number; elements between the first and last are
    // ignored.
    return std::pair{list->front(), list->back()};
}

double ContentThumbnails::heightFraction(const std::optional<std::pair<double, double>>& crop) {
    if (!crop) return 1.0;
    double start = std::min(std::max(crop->first, 0.0), 1.0);
    double finish = std::min(std::max(crop->second, 0.0), 1.0);
    // The floor keeps the fraction above zero for empty or reversed crops: (0.25, 0.75) gives 0.5,
    // and (0.6, 0.6) gives 0.001.
    return std::max(finish - start, 0.001);
}

bool isYouTubeThumbnailHost(const std::optional<URL>& url) {
    if (!url) return false;
    auto host = url->host();
    if (!host) return false;
    // The whole host must match one of the two names, so a subdomain of either does not count.
    return *host == ContentThumbnails::kYouTubeImageHost || *host == ContentThumbnails::kYouTubeStaticImageHost;
}
