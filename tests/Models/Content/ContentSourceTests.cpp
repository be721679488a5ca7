/*
 * Tests how source type names and track records decode from JSON and encode back, and how tracks
 * compare and hash. Failure cases hand a name, a JSON text, an error kind and a key path to
 * expectDecodeFailure, and the ContentTrack ones run as parameterised tests. The preview tracks
 * supply ready values for the equality, hash and shape checks, which rely on there being six of
 * them in a fixed order.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Codec/Codec.hpp"
#include "Models/Content/ContentSource.hpp"
#include "support/RecordTests.hpp"

namespace content_source_tests {
namespace {

TEST(ContentSourceType, DecodesItsFiveNamesExactly) {
    expectEveryCaseRoundTrips<ContentSourceType>(5);
    // Names must match in exact case. A wrong name is still a string and so counts as corrupted
    // data, while the number 3 below is a type mismatch. The path is empty because the value
    // stands at the top level.
    for (const char* bad : {"\"YouTube\"", "\"youtubE\"", "\"\"", "\"vimeo\""})
        expectDecodeFailure<ContentSourceType>({bad, bad, "dataCorrupted", ""});
    expectDecodeFailure<ContentSourceType>({"number", "3", "typeMismatch", ""});
    EXPECT_FALSE(codec::enumFromRawValue<ContentSourceType>("Internal"));
}

TEST(ContentTrack, DecodesAFullTrackAndEncodesItBack) {
    auto track = codec::decode<ContentTrack>(fixture("contracts/ContentTrack.json"));
    EXPECT_EQ(track.trackId, "trk-42");
    EXPECT_EQ(track.trackKey, "startups");
    EXPECT_EQ(track.trackLocalizedName, "Startups");
    EXPECT_EQ(track.description, "Learn the language of startups");
    EXPECT_EQ(track.emoji, "\U0001F680");
    EXPECT_EQ(track.iconKey, "rocket-launch");
    EXPECT_EQ(track.locale, "en");
    EXPECT_EQ(track.thumbnailUrls.size(), 2u);
    EXPECT_EQ(codec::encodeToValue(track), codec::parseJSON(fixture("contracts/ContentTrack.json")));
}

TEST(ContentTrack, RequiredKeysOnlyLeaveOptionalsAbsentAndAnEmptyThumbnailList) {
    // A missing key and an explicit null must give the same result for each optional field and for
    // the thumbnail list.
    for (const char* json : {R"({"track_id":"t","track_key":"k","track_localized_name":"N"})",
                             R"({"track_id":"t","track_key":"k","track_localized_name":"N","thumbnail_urls":null,
                                 "description":null,"emoji":null,"icon_key":null,"locale":null})"}) {
        SCOPED_TRACE(json);
        auto track = codec::decode<ContentTrack>(json);
        EXPECT_FALSE(track.description || track.emoji || track.iconKey || track.locale);
        EXPECT_TRUE(track.thumbnailUrls.empty());
        // The thumbnail list is written even when empty, whereas absent optionals are dropped, so
        // the output need not have the same keys as the input.
        EXPECT_EQ(
            codec::encodeToValue(track),
            codec::parseJSON(R"({"track_id":"t","track_key":"k","track_localized_name":"N","thumbnail_urls":[]})"));
    }
}

// Adds nothing of its own and only carries the parameter type, so that each row below becomes a
// separate test.
class ContentTrackDecodeFailure : public testing::TestWithParam<DecodeFailure> {};

TEST_P(ContentTrackDecodeFailure, NamesTheFirstFailingKey) { expectDecodeFailure<ContentTrack>(GetParam()); }

// Paths use the field name, such as trackId, not the JSON key track_id. List elements add their
// zero-based position, so the 2 in ["a",2] is reported at Index 1. The lambda makes each row's
// name part of the test name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentTrackDecodeFailure,
    testing::Values(
        DecodeFailure{"trackIdMissing", R"({"track_key":"k","track_localized_name":"N"})", "keyNotFound", "trackId"},
        DecodeFailure{"trackKeyNull", R"({"track_id":"t","track_key":null,"track_localized_name":"N"})",
                      "valueNotFound", "trackKey"},
        DecodeFailure{"nameNumber", R"({"track_id":"t","track_key":"k","track_localized_name":1})", "typeMismatch",
                      "trackLocalizedName"},
        DecodeFailure{"emojiNumber", R"({"track_id":"t","track_key":"k","track_localized_name":"N","emoji":1})",
                      "typeMismatch", "emoji"},
        DecodeFailure{"thumbnailsString",
                      R"({"track_id":"t","track_key":"k","track_localized_name":"N","thumbnail_urls":"x"})",
                      "typeMismatch", "thumbnailUrls"},
        DecodeFailure{"thumbnailElementNumber",
                      R"({"track_id":"t","track_key":"k","track_localized_name":"N","thumbnail_urls":["a",2]})",
                      "typeMismatch", "thumbnailUrls → Index 1"}),
    [](const auto& info) { return info.param.name; });

TEST(ContentTrack, EqualityAndHashCoverEveryField) {
    ContentTrack a = ContentTrack::previewStartups();
    ContentTrack b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ContentTrack>{}(a), std::hash<ContentTrack>{}(b));
    // Only the localized name changes, so equality has to look beyond the track id and key.
    b = ContentTrack{a.trackId, a.trackKey, "Other", a.description, a.emoji, a.iconKey, a.locale, a.thumbnailUrls};
    EXPECT_NE(a, b);
    std::unordered_set<ContentTrack> set;
    for (const auto& track : ContentTrack::previewSamples()) set.insert(track);
    // Four of the samples share one id and one key, so reaching 6 entries depends on the remaining
    // fields telling them apart.
    EXPECT_EQ(set.size(), 6u);
}

TEST(ContentTrack, PreviewSamplesHaveTheirShapes) {
    auto samples = ContentTrack::previewSamples();
    // Fatal, because the checks below read names and samples at fixed positions up to index 5.
    ASSERT_EQ(samples.size(), 6u);
    std::vector<std::string> names;
    for (const auto& track : samples) {
        names.push_back(track.trackLocalizedName);
        ASSERT_FALSE(track.thumbnailUrls.empty());
        for (const auto& url : track.thumbnailUrls) {
            EXPECT_TRUE(url.starts_with("https://")) << url;
            EXPECT_NE(url.find("/tracks/"), std::string::npos) << url;
            EXPECT_TRUE(url.ends_with(".png") || url.ends_with(".jpg")) << url;
        }
    }
    EXPECT_EQ(names[0], "Startups");
    EXPECT_EQ(names[1], "News");
    EXPECT_TRUE(names[2].starts_with("Slow English with "));
    EXPECT_EQ((std::vector<std::string>(names.begin() + 3, names.end())),
              (std::vector<std::string>{"Podcasts", "Dramas", "Slow Korean"}));
    EXPECT_EQ(ContentTrack::previewNews().thumbnailUrls.size(), 3u);
    EXPECT_EQ(ContentTrack::previewSlowEnglish().thumbnailUrls.size(), 2u);
    EXPECT_FALSE(ContentTrack::previewNews().iconKey);
    // The tutor's tracks share one id and one key: slow english and the tutor's first name.
    std::string firstName = names[2].substr(std::string("Slow English with ").size());
    std::string lowerName;
    // The cast to unsigned char is needed because std::tolower has undefined behaviour for
    // negative values other than EOF, and plain char may be signed.
    for (char c : firstName) lowerName += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& track : {samples[2], samples[3], samples[4], samples[5]}) {
        EXPECT_EQ(track.trackId, "preview-travel-id");
        // The key is built from the name in the third title: "Slow English with Abc" would call
        // for "slowenglishwithabc".
        EXPECT_EQ(track.trackKey, "slowenglishwith" + lowerName);
        // U+FE0F asks for the emoji form of the airplane U+2708. It is part of the stored text, so
        // a bare U+2708 would not compare equal.
        EXPECT_EQ(track.emoji, "\u2708\uFE0F");
    }
    EXPECT_EQ(ContentTrack::previewSlowKorean().locale, "ko");
}

}  // namespace
}  // namespace content_source_tests
