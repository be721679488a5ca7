#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Codec/URLCoding.hpp"
#include "Models/Lessons/ContentInteraction.hpp"
#include "Models/Content/ContentItem.hpp"
#include "Models/Content/ContentItemProtocol.hpp"
#include "Models/Content/ContentSource.hpp"

// The reduced record of a video that other learners' summaries and activity carry: identity,
// title, source and presentation hints.
struct MiniContentItem {
    std::string id;
    std::string title;
    std::optional<std::string> sourceId;
    URL sourceUrl;
    ContentSourceType sourceType = ContentSourceType::internal;
    std::optional<VideoOrientation> orientation;
    std::optional<std::vector<double>> verticalCropStartFinishHeight;
    std::optional<std::string> thumbnailUrlRaw;  // travels as "thumbnailUrl"; may be absent, empty or no URL
    std::optional<std::string> muxPlaybackId;

    // A mini item of any content record: its display orientation becomes the orientation, its
    // thumbnail URL the thumbnail text; the playback id is kept only from a full item.
    template <ContentItemProtocol T>
    static MiniContentItem from(const T& content, std::string title);

    // Sample YouTube shorts for design-time previews.
    static MiniContentItem preview();
    static MiniContentItem previewEnglish();

    VideoOrientation displayOrientation() const {
        return ContentThumbnails::displayOrientation(verticalCropStartFinishHeight, orientation);
    }
    std::optional<URL> thumbnailURL() const {
        return ContentThumbnails::rule(thumbnailUrlRaw, sourceType, sourceId, sourceUrl);
    }

    // Equal when the ids are (canonically equivalent text); nothing else takes part.
    bool operator==(const MiniContentItem& other) const;
};
BOOST_DESCRIBE_STRUCT(MiniContentItem, (),
                      (id, title, sourceId, sourceUrl, sourceType, orientation, verticalCropStartFinishHeight,
                       thumbnailUrlRaw, muxPlaybackId))

static_assert(ContentItemProtocol<MiniContentItem>);

// Hashes the id alone, as equality compares it, so records holding an item hash consistently.
template <>
struct std::hash<MiniContentItem> {
    std::size_t operator()(const MiniContentItem& item) const noexcept;
};

template <ContentItemProtocol T>
MiniContentItem MiniContentItem::from(const T& content, std::string title) {
    MiniContentItem mini;
    mini.id = content.id;
    mini.title = std::move(title);
    mini.sourceId = content.sourceId;
    mini.sourceUrl = content.sourceUrl;
    mini.sourceType = content.sourceType;
    mini.orientation = content.displayOrientation();
    mini.verticalCropStartFinishHeight = content.verticalCropStartFinishHeight;
    if (auto thumbnail = content.thumbnailURL()) mini.thumbnailUrlRaw = thumbnail->absoluteString();
    if constexpr (std::is_same_v<T, ContentItem>) mini.muxPlaybackId = content.muxPlaybackId;
    return mini;
}
