/*
 * Tests MiniContentItem: decoding and encoding, equality, the rules for orientation and thumbnail,
 * and building one from another record. Most tests start from the contract fixture or from kBare,
 * then change single fields to show which one decides the result. The from() test follows the same
 * orientation and thumbnail rules, since the new record stores the resolved values instead of
 * copying the raw ones.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Content/MiniContentItem.hpp"
#include "support/RecordTests.hpp"

namespace mini_content_item_tests {
namespace {

// Carries no optional key, so tests can add one field at a time. The video id in the URL matches
// the source id "abc" that later tests set.
constexpr const char* kBare =
    R"({"id":"m","title":"T","source_url":"https://www.youtube.com/watch?v=abc","source_type":"youtube"})";

TEST(MiniContentItem, DecodesAndEncodesBack) {
    auto mini = codec::decode<MiniContentItem>(fixture("contracts/MiniContentItem.json"));
    EXPECT_EQ(mini.title, "Morning market walk");
    EXPECT_EQ(mini.sourceType, ContentSourceType::youtube);
    EXPECT_EQ(mini.orientation, VideoOrientation::vertical);
    EXPECT_EQ(mini.thumbnailUrlRaw, "https://images.tavlio.app/thumbnails/mc-1.jpg");
    EXPECT_EQ(mini.muxPlaybackId, "Xk02a5");
    EXPECT_EQ(codec::encodeToValue(mini), codec::parseJSON(fixture("contracts/MiniContentItem.json")));

    auto bare = codec::decode<MiniContentItem>(kBare);
    EXPECT_FALSE(bare.sourceId || bare.orientation || bare.verticalCropStartFinishHeight || bare.thumbnailUrlRaw ||
                 bare.muxPlaybackId);
    // Absent optionals must not reappear as null, or the output would hold more keys than kBare.
    EXPECT_EQ(codec::encodeToValue(bare), codec::parseJSON(kBare));
}

class MiniDecodeFailure : public testing::TestWithParam<DecodeFailure> {};
TEST_P(MiniDecodeFailure, NamesTheFailingKey) { expectDecodeFailure<MiniContentItem>(GetParam()); }

// An empty source_url has the right type but gives no usable URL, so it is corrupted data like an
// unknown enum name. A number where text belongs is a type mismatch, and a null id is
// valueNotFound, not keyNotFound.
INSTANTIATE_TEST_SUITE_P(
    Cases, MiniDecodeFailure,
    testing::Values(
        DecodeFailure{"titleMissing", R"({"id":"m","source_url":"https://x","source_type":"youtube"})", "keyNotFound",
                      "title"},
        DecodeFailure{"idNull", R"({"id":null,"title":"T","source_url":"https://x","source_type":"youtube"})",
                      "valueNotFound", "id"},
        DecodeFailure{"sourceUrlEmpty", R"({"id":"m","title":"T","source_url":"","source_type":"youtube"})",
                      "dataCorrupted", "sourceUrl"},
        DecodeFailure{"sourceTypeUnknown", R"({"id":"m","title":"T","source_url":"https://x","source_type":"vimeo"})",
                      "dataCorrupted", "sourceType"},
        DecodeFailure{"orientationUnknown", R"({"id":"m","title":"T","source_url":"https://x","source_type":"rss",
                      "orientation":"square"})",
                      "dataCorrupted", "orientation"},
        DecodeFailure{"thumbnailNumber", R"({"id":"m","title":"T","source_url":"https://x","source_type":"rss",
                      "thumbnail_url":4})",
                      "typeMismatch", "thumbnailUrl"}),
    [](const auto& info) { return info.param.name; });

TEST(MiniContentItem, EqualityIsById) {
    auto a = codec::decode<MiniContentItem>(fixture("contracts/MiniContentItem.json"));
    auto b = codec::decode<MiniContentItem>(kBare);
    EXPECT_NE(a, b);
    // The titles still differ after this line, so the two can only be equal if the comparison
    // ignores them and goes by id.
    b.id = a.id;
    EXPECT_EQ(a, b);
}

TEST(MiniContentItem, OrientationAndThumbnail) {
    auto mini = codec::decode<MiniContentItem>(kBare);
    // With neither an orientation nor a crop set, the display falls back to vertical.
    EXPECT_EQ(mini.displayOrientation(), VideoOrientation::vertical);
    mini.orientation = VideoOrientation::vertical;
    // An empty list still counts as a crop. Its presence, not its numbers, turns an item marked
    // vertical into a horizontal one for display.
    mini.verticalCropStartFinishHeight = std::vector<double>{};
    EXPECT_EQ(mini.displayOrientation(), VideoOrientation::horizontal);

    // An absent thumbnail and an empty one must take the same fallback: first the YouTube still
    // built from the source id, then, without an id, the source URL itself.
    for (std::optional<std::string> thumbnail : {std::optional<std::string>(), std::optional<std::string>("")}) {
        mini.thumbnailUrlRaw = thumbnail;
        mini.sourceId = "abc";
        EXPECT_EQ(mini.thumbnailURL()->absoluteString(), "https://img.youtube.com/vi/abc/maxresdefault.jpg");
        mini.sourceId.reset();
        EXPECT_EQ(mini.thumbnailURL()->absoluteString(), "https://www.youtube.com/watch?v=abc");
    }
    mini.thumbnailUrlRaw = "https://cdn/t.png";
    EXPECT_EQ(mini.thumbnailURL()->absoluteString(), "https://cdn/t.png");
}

TEST(MiniContentItem, BuiltFromAnotherContentRecord) {
    // Orientation, crop and thumbnail are left at their defaults, so the checks below show what
    // from() fills in. Designated initializers must follow the order in which the members are
    // declared.
    ContentItem full{.id = "c1",
                     .sourceId = "abc",
                     .sourceUrl = *URL::parse("https://www.youtube.com/watch?v=abc"),
                     .sourceType = ContentSourceType::youtube,
                     .muxPlaybackId = "mux-1"};
    auto mini = MiniContentItem::from(full, "Title");
    EXPECT_EQ(mini.id, "c1");
    EXPECT_EQ(mini.title, "Title");
    EXPECT_EQ(mini.orientation, VideoOrientation::vertical);
    // The stored text is the resolved thumbnail URL, here derived from the source id, because the
    // full item was given no thumbnail of its own.
    EXPECT_EQ(mini.thumbnailUrlRaw, "https://img.youtube.com/vi/abc/maxresdefault.jpg");
    EXPECT_EQ(mini.muxPlaybackId, "mux-1");
    EXPECT_FALSE(mini.verticalCropStartFinishHeight);

    full.verticalCropStartFinishHeight = std::vector<double>{0.1, 0.9};
    // Marked vertical on purpose: the crop outweighs it, and from() stores the display
    // orientation, horizontal, not the value set here.
    full.orientation = VideoOrientation::vertical;
    mini = MiniContentItem::from(full, "Title");
    EXPECT_EQ(mini.orientation, VideoOrientation::horizontal);
    EXPECT_EQ(mini.verticalCropStartFinishHeight, (std::vector<double>{0.1, 0.9}));

    // No thumbnail at all: the text stays absent.
    ContentItem file{.id = "c2", .sourceUrl = *URL::parse("https://x/v.mp4")};
    EXPECT_FALSE(MiniContentItem::from(file, "F").thumbnailUrlRaw);

    // From a mini item the playback id is not carried over.
    auto again = MiniContentItem::from(mini, "Again");
    EXPECT_FALSE(again.muxPlaybackId);
    // The source already stores horizontal and still has its crop, so converting a second time
    // does not change the orientation.
    EXPECT_EQ(again.orientation, VideoOrientation::horizontal);
}

TEST(MiniContentItem, Previews) {
    for (const auto& mini : {MiniContentItem::preview(), MiniContentItem::previewEnglish()}) {
        SCOPED_TRACE(mini.id);
        EXPECT_EQ(mini.sourceType, ContentSourceType::youtube);
        EXPECT_EQ(mini.orientation, VideoOrientation::vertical);
        // Fatal, because the next line dereferences the source id.
        ASSERT_TRUE(mini.sourceId);
        // Keeps the two fields in step: a preview whose URL is changed without its source id fails
        // here.
        EXPECT_NE(mini.sourceUrl.absoluteString().find(*mini.sourceId), std::string::npos);
        EXPECT_FALSE(mini.verticalCropStartFinishHeight || mini.thumbnailUrlRaw || mini.muxPlaybackId);
        // No thumbnail is stored in either preview, so this one has to come from the fallback.
        EXPECT_TRUE(mini.thumbnailURL());
    }
    EXPECT_NE(MiniContentItem::preview(), MiniContentItem::previewEnglish());
}

}  // namespace
}  // namespace mini_content_item_tests
