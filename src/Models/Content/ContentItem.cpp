/*
 * Derives what the client shows and plays from one video record: share links, labels, filtered
 * captions and terms, playback address, crops and images. Nearly everything is computed on each
 * call from the record's members, and nothing here modifies them. Links and image addresses are
 * assembled as text with the variable segment percent-encoded, then parsed, so a result is absent
 * when either step fails. Thumbnail and orientation rules are delegated to ContentThumbnails.
 */
#include "Models/Content/ContentItem.hpp"

#include <algorithm>
#include <cmath>

#include "Foundation/Localization.hpp"
#include "Foundation/Text.hpp"
#include "Models/RecordEquality.hpp"

namespace {

// The streaming host's still-image service.
constexpr std::string_view kMuxImageBase = "https://image.mux.com/";

std::optional<URL> siteURL(std::string_view websiteUrl, std::string_view directory, std::string_view segment) {
    auto encoded = PercentEncoding::encodedPathSegment(segment);
    if (!encoded) return std::nullopt;
    std::string text(websiteUrl);
    text += '/';
    text += directory;
    text += '/';
    text += *encoded;
    return URL::parse(text);
}

std::optional<std::pair<double, double>> increasingCrop(const std::optional<std::vector<double>>& list) {
    auto crop = ContentThumbnails::firstAndLast(list);
    // The finish must lie strictly after the start. A one-element list such as {0.3} gives the
    // pair (0.3, 0.3) and is refused, and the negated form also refuses NaN, for which each
    // comparison is false.
    if (!crop || !(crop->second > crop->first)) return std::nullopt;
    return crop;
}

}  // namespace

bool ContentItem::operator==(const ContentItem& other) const {
    return Records::textEqual(id, other.id) && userInteraction == other.userInteraction;
}

std::optional<URL> ContentItem::webURL(std::string_view websiteUrl) const { return siteURL(websiteUrl, "videos", id); }

std::optional<URL> ContentItem::shortShareURL(std::string_view websiteUrl, std::string_view lessonId) {
    std::string prefix;
    auto characters = Text::graphemes(lessonId);
    // Takes at most eight user-perceived characters, not bytes, so a multi-byte character is not
    // cut in half; a shorter id is used whole.
    for (std::size_t i = 0; i < characters.size() && i < 8; ++i) prefix += characters[i];
    return siteURL(websiteUrl, "lesson", prefix);
}

std::string ContentItem::shareText(std::string_view link, const std::optional<std::string>& title) {
    // An empty title counts as no title, which avoids a message that starts with a blank name.
    if (title && !title->empty()) {
        return Localization::format(Localization::localizedString("%@ on Tavlio: %@", Localization::kLocalizable),
                                    {*title, std::string(link)});
    }
    return Localization::format(Localization::localizedString("Tavlio: %@", Localization::kLocalizable),
                                {std::string(link)});
}

std::int64_t ContentItem::durationMinutes(std::int64_t seconds) {
    // Rounds up, with the division done in floating point so the fraction survives: 60 seconds
    // give 1, 61 give 2 and 0 gives 0.
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(seconds) / 60.0));
}

std::string ContentItem::durationLabel(std::int64_t seconds) {
    return Localization::format(Localization::localizedString("%lld min", Localization::kLocalizable),
                                {std::to_string(durationMinutes(seconds))});
}

std::string ContentItem::levelAndLanguageLabel() const { return title(level) + " " + language.localizedName(); }

std::string ContentItem::transcriptText() const {
    std::string text;
    for (const CaptionSegment& segment : captionSegments) {
        // Each segment is followed by a space, the last one included, so a non-empty transcript
        // ends in a blank.
        text += segment.text;
        text += ' ';
    }
    return text;
}

std::vector<CaptionSegment> ContentItem::shadowedCaptionSegments() const {
    std::vector<CaptionSegment> shadowed;
    for (const CaptionSegment& segment : captionSegments)
        if (segment.isShadowed.value_or(false)) shadowed.push_back(segment);
    return shadowed;
}

std::optional<std::vector<VocabUse>> ContentItem::filteredKeyTerms(VocabTermType type) const {
    if (!keyTerms) return std::nullopt;
    std::vector<VocabUse> matching;
    for (const VocabUse& use : *keyTerms) {
        // A use without a term, or whose term has no type, is filed under VocabTermType::term, so
        // it turns up when that type is asked for and not under another.
        VocabTermType termType = use.term && use.term->type ? *use.term->type : VocabTermType::term;
        if (termType == type) matching.push_back(use);
    }
    // No match gives the same answer as no key terms at all, so a returned list has at least one
    // entry.
    if (matching.empty()) return std::nullopt;
    return matching;
}

bool ContentItem::isPlayableInApp() const {
    // A YouTube video needs a re-uploaded copy to count as playable; other source types pass
    // without one.
    return sourceType != ContentSourceType::youtube || internalReuploadedUrl.has_value();
}

bool ContentItem::isServiceHosted() const {
    return sourceType == ContentSourceType::internal || internalReuploadedUrl.has_value();
}

URL ContentItem::playbackURL() const {
    if (internalReuploadedUrl) {
        // A re-upload address that does not parse falls through to the source address, so the
        // caller gets a URL either way.
        if (auto url = URL::parse(*internalReuploadedUrl)) return *url;
    }
    return sourceUrl;
}

PlaybackSource ContentItem::playbackSource() const { return PlaybackSource::make(id, muxPlaybackId, playbackURL()); }

std::optional<URL> ContentItem::muxThumbnailURL(std::optional<std::int64_t> width, double time) const {
    if (!muxPlaybackId) return std::nullopt;
    // The leading :: selects the free function; unqualified, the name would find this member and
    // hide the other.
    return ::muxThumbnailURL(*muxPlaybackId, width, time);
}

std::optional<std::pair<double, double>> ContentItem::horizontalCrop() const {
    return increasingCrop(horizontalCropStartFinishWidth);
}

std::optional<std::pair<double, double>> ContentItem::verticalFormatCrop() const {
    return increasingCrop(verticalFormatCropStartFinishWidth);
}

VideoOrientation ContentItem::displayOrientation() const {
    return ContentThumbnails::displayOrientation(verticalCropStartFinishHeight, orientation);
}

VideoOrientation ContentItem::playerOrientation() const {
    // A usable vertical-format crop wins over the display orientation. A crop that is present but
    // not increasing is ignored, because verticalFormatCrop returns nothing for it.
    return verticalFormatCrop() ? VideoOrientation::vertical : displayOrientation();
}

std::optional<URL> ContentItem::thumbnailURL() const {
    return ContentThumbnails::rule(thumbnailUrlRaw, sourceType, sourceId, sourceUrl);
}

std::optional<URL> muxThumbnailURL(std::string_view playbackId, std::optional<std::int64_t> width, double time) {
    // The id is one path segment; one that cannot name a resource gives no image.
    auto segment = PercentEncoding::encodedPathSegment(playbackId);
    if (!segment) return std::nullopt;
    // The shift back stops at the start of the video: 12.5 asks for about 12.45, while 0.03 asks
    // for 0.
    double t = std::max(0.0, time - 0.05);
    std::string text(kMuxImageBase);
    text += *segment;
    text += "/thumbnail.jpg?time=";
    text += Text::defaultDoubleText(t);
    if (width) text += "&width=" + std::to_string(*width);
    return URL::parse(text);
}
