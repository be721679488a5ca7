/*
 * Tests decoding of the favourites list, cursor pages and import answers, and the encoding of some
 * of them. A shared content item fixture is spliced into larger JSON texts, so these tests also
 * depend on that item decoding.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Content/Favorites.hpp"
#include "support/RecordTests.hpp"

namespace favorites_tests {
namespace {

std::string itemJSON() { return fixture("content/content_item_full.json"); }

TEST(Favorites, FavouritesAndPages) {
    // The fixture is a complete JSON object, so plain concatenation yields a valid list of one
    // video.
    auto favourites = codec::decode<FavoriteContentData>("{\"videos\":[" + itemJSON() + "]}");
    ASSERT_EQ(favourites.videos.size(), 1u);
    EXPECT_TRUE(codec::decode<FavoriteContentData>(R"({"videos":[]})").videos.empty());
    expectDecodeFailure<FavoriteContentData>({"videosMissing", "{}", "keyNotFound", "videos"});
    // The element has only an id, so decoding stops at sourceUrl, and the path leads through the
    // list position to that key.
    expectDecodeFailure<FavoriteContentData>(
        {"brokenItem", R"({"videos":[{"id":"x"}]})", "keyNotFound", "videos → Index 0 → sourceUrl"});

    for (const char* json : {R"({"items":[]})", R"({"items":[],"next_cursor":null})"}) {
        auto page = codec::decode<PaginatedContentData>(json);
        EXPECT_FALSE(page.nextCursor);
        // An absent cursor is left out when encoding, even if the input spelled it as null.
        EXPECT_EQ(codec::encode(page), R"({"items":[]})");
    }
    auto page = codec::decode<PaginatedContentData>(R"({"items":[],"next_cursor":"abc"})");
    EXPECT_EQ(page.nextCursor, "abc");
    expectDecodeFailure<PaginatedContentData>({"itemsMissing", R"({"next_cursor":"a"})", "keyNotFound", "items"});
}

TEST(Favorites, ImportAnswers) {
    // Both fields are optional, so an empty object is a valid answer and not an error.
    auto empty = codec::decode<ImportContentResponse>("{}");
    EXPECT_FALSE(empty.content || empty.importJobId);
    auto both = codec::decode<ImportContentResponse>("{\"content\":" + itemJSON() + ",\"import_job_id\":\"job-1\"}");
    ASSERT_TRUE(both.content);
    EXPECT_EQ(both.importJobId, "job-1");

    auto failed = codec::decode<ImportStatusResponse>(R"({"status":"failed","fail_reason":"Video is private"})");
    EXPECT_EQ(failed.status, ImportJobStatus::failed);
    EXPECT_FALSE(failed.content);
    EXPECT_EQ(failed.failReason, "Video is private");
    EXPECT_EQ(codec::encode(failed), R"({"status":"failed","fail_reason":"Video is private"})");
    // Each name must map to a status and back to the same text. The dereference relies on the
    // lookup finding a match.
    for (const char* status : {"queued", "running", "imported", "failed"})
        EXPECT_EQ(codec::rawValue(*codec::enumFromRawValue<ImportJobStatus>(status)), status);
    expectDecodeFailure<ImportStatusResponse>({"statusUnknown", R"({"status":"done"})", "dataCorrupted", "status"});
    expectDecodeFailure<ImportStatusResponse>({"statusCapital", R"({"status":"Queued"})", "dataCorrupted", "status"});
    expectDecodeFailure<ImportStatusResponse>({"statusMissing", R"({"fail_reason":"x"})", "keyNotFound", "status"});
}

}  // namespace
}  // namespace favorites_tests
