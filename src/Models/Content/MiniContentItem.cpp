/*
 * Compares and hashes reduced video records by their id text alone, and builds two sample shorts,
 * each once on first use.
 */
#include "Models/Content/MiniContentItem.hpp"

#include "Models/RecordEquality.hpp"

bool MiniContentItem::operator==(const MiniContentItem& other) const { return Records::textEqual(id, other.id); }

std::size_t std::hash<MiniContentItem>::operator()(const MiniContentItem& item) const noexcept {
    return Records::textHash(item.id);
}

namespace {

MiniContentItem youtubeShort(std::string id, std::string title, std::string videoId) {
    MiniContentItem item;
    item.id = std::move(id);
    item.title = std::move(title);
    // This has to come before videoId is moved from on the next line. The dereference relies on
    // the parse succeeding, so a sample id must leave the address valid.
    item.sourceUrl = *URL::parse("https://www.youtube.com/shorts/" + videoId);
    item.sourceId = std::move(videoId);
    item.sourceType = ContentSourceType::youtube;
    item.orientation = VideoOrientation::vertical;
    return item;
}

}  // namespace

MiniContentItem MiniContentItem::preview() {
    static const MiniContentItem item = youtubeShort("preview-mini-content-ko", "편의점 신상 간식 리뷰", "k7Qx2NfR9aE");
    return item;
}

MiniContentItem MiniContentItem::previewEnglish() {
    static const MiniContentItem item =
        youtubeShort("preview-mini-content-en", "Trying every snack at the corner shop", "Bz4mT1wLq8Y");
    return item;
}
