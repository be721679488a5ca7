/*
 * Tests the content item record from JSON text to derived values. Decoding tests start from a full
 * fixture or from a minimal object, often changed at one key with edited(), and check the decoded
 * members or the reported error. Later tests mostly build items directly with designated
 * initializers and check what is derived from them: labels, links, playback source, crops,
 * orientation and thumbnails. Many of these walk a table whose rows sit at the edges of a rule,
 * such as missing, empty, reversed or unparsable input.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Foundation/Locale.hpp"
#include "Models/Content/ContentItem.hpp"
#include "support/RecordTests.hpp"

namespace content_item_tests {
namespace {

// These nine keys are enough for a successful decode, and the failure table relies on that: a row
// edits one key, so the error it expects has a single cause. Adding an optional key such as
// source_id here would break the absence checks and the member count in DefaultedMembers.
constexpr const char* kMinimal = R"({"id":"c1","source_url":"https://example.com/v","source_type":"internal",
  "level":"beginner","language":"english","duration_seconds":60,"categories":[],"caption_segments":[],
  "user_interaction":{"is_favorited":false,"watch_progress_seconds":0,"did_finish":false}})";

// Each call parses afresh, so an edit in one case cannot leak into another. edited() takes this
// value and returns JSON text; std::nullopt removes the key and JSONValue() writes null.
JSONValue minimal() { return codec::parseJSON(kMinimal); }

ContentItem item(std::string_view json = kMinimal) { return codec::decode<ContentItem>(json); }

TEST(ContentItem, DecodesTheFullFixture) {
    auto content = codec::decode<ContentItem>(fixture("content/content_item_full.json"));
    EXPECT_EQ(content.id, "c9f1a2b3-4d5e-4f60-8a7b-9c0d1e2f3a4b");
    EXPECT_EQ(content.sourceId, "dQw4w9WgXcQ");
    EXPECT_EQ(content.sourceUrl.absoluteString(), "https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    EXPECT_EQ(content.sourceType, ContentSourceType::youtube);
    EXPECT_EQ(content.level, LanguageLevel::upper_beginner);
    EXPECT_EQ(content.language, Language::korean());
    EXPECT_EQ(content.orientation, VideoOrientation::horizontal);
    EXPECT_EQ(content.durationSeconds, 185);
    EXPECT_EQ(content.originallyUploadedAt, DateFormat::makeDate(2024, 5, 17, 8, 30, 0));
    ASSERT_EQ(content.categories.size(), 2u);
    EXPECT_EQ(content.categories[0].iconKey, "microphone-stage");
    ASSERT_TRUE(content.keyTerms);
    ASSERT_EQ(content.keyTerms->size(), 3u);
    EXPECT_EQ((*content.keyTerms)[0].contextualTranslation, "went");
    ASSERT_EQ(content.captionSegments.size(), 2u);
    EXPECT_EQ(content.captionSegments[0].wordLevelCaptions->size(), 2u);
    EXPECT_EQ(content.userInteraction, (UserContentInteraction{true, 5, 42.5, false, false}));
    EXPECT_EQ(content.wpm, 132.5);
    ASSERT_TRUE(content.track);
    EXPECT_EQ(content.track->trackKey, "slowkorean");
    EXPECT_EQ(content.thumbnailUrlRaw, "https://images.tavlio.app/thumbnails/c9f1a2b3.jpg");
    EXPECT_EQ(content.muxPlaybackId, "Xk02a5LqR3bVn7");
    EXPECT_EQ(content.startTime, 1.5);
    EXPECT_EQ(content.endTime, 180.0);
    EXPECT_EQ(content.verticalCropStartFinishHeight, (std::vector<double>{0.1, 0.9}));
    EXPECT_EQ(content.verticalFormatCropStartFinishWidth, (std::vector<double>{0.3, 0.7}));
    EXPECT_EQ(content.briefSummary, "A walk through a morning market in Seoul.");
}

TEST(ContentItem, EncodesBackToTheSameObject) {
    auto content = codec::decode<ContentItem>(fixture("content/content_item_full.json"));
    EXPECT_EQ(codec::encodeToValue(content), codec::parseJSON(fixture("content/content_item_full.json")));
    auto again = codec::decode<ContentItem>(codec::encode(content));
    // Item equality looks at the id and the user interaction alone, so this check would pass even
    // with captions or key terms lost. The two comparisons after it cover those lists.
    EXPECT_EQ(again, content);
    EXPECT_EQ(again.captionSegments, content.captionSegments);
    EXPECT_EQ(again.keyTerms, content.keyTerms);
}

TEST(ContentItem, DefaultedMembers) {
    struct Case {
        std::string name;
        std::string json;
        bool hasVideo, hasCaptions;
        std::string thumbnail;
    };
    // Absent and null give the same result for these three members: true for the two flags and an
    // empty string for the thumbnail. None of the three keys is in the minimal object, so edited()
    // adds them here.
    for (const Case& c :
         std::vector<Case>{{"missing", kMinimal, true, true, ""},
                           {"nullVideo", edited(minimal(), {"has_video"}, JSONValue()), true, true, ""},
                           {"falseVideo", edited(minimal(), {"has_video"}, JSONValue(false)), false, true, ""},
                           {"falseCaptions", edited(minimal(), {"has_captions"}, JSONValue(false)), true, false, ""},
                           {"nullCaptions", edited(minimal(), {"has_captions"}, JSONValue()), true, true, ""},
                           {"nullThumbnail", edited(minimal(), {"thumbnail_url"}, JSONValue()), true, true, ""},
                           {"thumbnail", edited(minimal(), {"thumbnail_url"}, JSONValue("https://x/t.jpg")), true, true,
                            "https://x/t.jpg"}}) {
        SCOPED_TRACE(c.name);
        auto content = item(c.json);
        EXPECT_EQ(content.hasVideo, c.hasVideo);
        EXPECT_EQ(content.hasCaptions, c.hasCaptions);
        EXPECT_EQ(content.thumbnailUrlRaw, c.thumbnail);
    }
    // Defaulted members are always written; absent optionals never are.
    auto encoded = codec::encodeToValue(item());
    EXPECT_EQ(encoded.find("thumbnail_url")->asString(), "");
    EXPECT_TRUE(encoded.find("has_video")->asBool());
    EXPECT_TRUE(encoded.find("has_captions")->asBool());
    for (const char* key : {"source_id", "orientation", "key_terms", "wpm", "track", "mux_playback_id",
                            "originally_uploaded_at", "vertical_crop_start_finish_height", "start_time"})
        EXPECT_EQ(encoded.find(key), nullptr) << key;
    // The nine keys of the minimal object plus has_video, has_captions and thumbnail_url make 12.
    EXPECT_EQ(encoded.asObject().size(), 12u);
    // Members are written in coding-key order: orientation before level, crops before the track.
    auto body = codec::encode(codec::decode<ContentItem>(fixture("content/content_item_full.json")));
    std::vector<std::string> order{"\"id\"",
                                   "\"source_type\"",
                                   "\"orientation\"",
                                   "\"level\"",
                                   "\"duration_seconds\"",
                                   "\"user_interaction\"",
                                   "\"wpm\"",
                                   "\"vertical_crop_start_finish_height\"",
                                   "\"vertical_format_crop_start_finish_width\"",
                                   "\"track\"",
                                   "\"thumbnail_url\"",
                                   "\"mux_playback_id\""};
    std::size_t last = 0;
    for (const auto& key : order) {
        // Searching with the colon attached matches a key and not a string value with the same
        // text, but it relies on the encoder writing no space before the colon. find() returns the
        // first match, so a key that recurs in nested objects counts at its earliest place.
        std::size_t at = body.find(key + ":");
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
}

class ContentItemDecodeFailure : public testing::TestWithParam<DecodeFailure> {};
TEST_P(ContentItemDecodeFailure, StopsAtTheFirstFailingKey) { expectDecodeFailure<ContentItem>(GetParam()); }

// A wrong JSON type gives typeMismatch, while dataCorrupted marks the right type with an unusable
// value, such as 60.5 for the whole-number duration or "Vertical" with a capital. Having a default
// does not excuse a wrong type, as hasVideoString shows, and the start_time "0" is not converted
// to a number. Nested failures carry the full path, so a track without its key reports "track →
// trackKey", while a document that is not an object has an empty path. Rows for bad URLs and dates
// also quote the rejected text.
INSTANTIATE_TEST_SUITE_P(
    Required, ContentItemDecodeFailure,
    testing::Values(
        DecodeFailure{"idMissing", edited(minimal(), {"id"}, std::nullopt), "keyNotFound", "id"},
        DecodeFailure{"idNull", edited(minimal(), {"id"}, JSONValue()), "valueNotFound", "id"},
        DecodeFailure{"idNumber", edited(minimal(), {"id"}, JSONValue(3)), "typeMismatch", "id"},
        DecodeFailure{"sourceUrlMissing", edited(minimal(), {"source_url"}, std::nullopt), "keyNotFound", "sourceUrl"},
        DecodeFailure{"sourceUrlEmpty", edited(minimal(), {"source_url"}, JSONValue("")), "dataCorrupted", "sourceUrl",
                      "Invalid URL string: "},
        DecodeFailure{"sourceUrlBad", edited(minimal(), {"source_url"}, JSONValue("https://a b")), "dataCorrupted",
                      "sourceUrl", "Invalid URL string: https://a b"},
        DecodeFailure{"sourceTypeUnknown", edited(minimal(), {"source_type"}, JSONValue("vimeo")), "dataCorrupted",
                      "sourceType", "vimeo"},
        DecodeFailure{"sourceTypeMissing", edited(minimal(), {"source_type"}, std::nullopt), "keyNotFound",
                      "sourceType"},
        DecodeFailure{"hasVideoString", edited(minimal(), {"has_video"}, JSONValue("yes")), "typeMismatch", "hasVideo"},
        DecodeFailure{"orientationUnknown", edited(minimal(), {"orientation"}, JSONValue("Vertical")), "dataCorrupted",
                      "orientation"},
        DecodeFailure{"levelUnknown", edited(minimal(), {"level"}, JSONValue("expert")), "dataCorrupted", "level"},
        DecodeFailure{"levelMissing", edited(minimal(), {"level"}, std::nullopt), "keyNotFound", "level"},
        DecodeFailure{"languageNull", edited(minimal(), {"language"}, JSONValue()), "valueNotFound", "language"},
        DecodeFailure{"languageNumber", edited(minimal(), {"language"}, JSONValue(1)), "typeMismatch", "language"},
        DecodeFailure{"durationFraction", edited(minimal(), {"duration_seconds"}, JSONValue(60.5)), "dataCorrupted",
                      "durationSeconds"},
        DecodeFailure{"durationMissing", edited(minimal(), {"duration_seconds"}, std::nullopt), "keyNotFound",
                      "durationSeconds"},
        DecodeFailure{"uploadedBadDate", edited(minimal(), {"originally_uploaded_at"}, JSONValue("yesterday")),
                      "dataCorrupted", "originallyUploadedAt", "Unable to parse date string: yesterday"},
        DecodeFailure{"categoriesMissing", edited(minimal(), {"categories"}, std::nullopt), "keyNotFound",
                      "categories"},
        DecodeFailure{"categoryBroken", edited(minimal(), {"categories"}, codec::parseJSON(R"([{"category_id":"a"}])")),
                      "keyNotFound", "categories → Index 0 → categoryKey"},
        DecodeFailure{"keyTermsObject", edited(minimal(), {"key_terms"}, JSONValue::object()), "typeMismatch",
                      "keyTerms"},
        DecodeFailure{"keyTermBroken",
                      edited(minimal(), {"key_terms"}, codec::parseJSON(R"([{"text":"a","pos":"n"}])")), "keyNotFound",
                      "keyTerms → Index 0 → id"},
        DecodeFailure{"segmentsMissing", edited(minimal(), {"caption_segments"}, std::nullopt), "keyNotFound",
                      "captionSegments"},
        DecodeFailure{
            "segmentBroken",
            edited(minimal(), {"caption_segments"}, codec::parseJSON(R"([{"id":"s","text":"a","start_time":"0"}])")),
            "typeMismatch", "captionSegments → Index 0 → startTime"},
        DecodeFailure{"interactionMissing", edited(minimal(), {"user_interaction"}, std::nullopt), "keyNotFound",
                      "userInteraction"},
        DecodeFailure{"interactionBroken",
                      edited(minimal(), {"user_interaction"}, codec::parseJSON(R"({"is_favorited":true})")),
                      "keyNotFound", "userInteraction → watchProgressSeconds"},
        DecodeFailure{"wpmString", edited(minimal(), {"wpm"}, JSONValue("fast")), "typeMismatch", "wpm"},
        DecodeFailure{"cropOfStrings",
                      edited(minimal(), {"horizontal_crop_start_finish_width"}, codec::parseJSON(R"(["a"])")),
                      "typeMismatch", "horizontalCropStartFinishWidth → Index 0"},
        DecodeFailure{"trackBroken", edited(minimal(), {"track"}, codec::parseJSON(R"({"track_id":"t"})")),
                      "keyNotFound", "track → trackKey"},
        DecodeFailure{"thumbnailNumber", edited(minimal(), {"thumbnail_url"}, JSONValue(1)), "typeMismatch",
                      "thumbnailUrl"},
        DecodeFailure{"muxIdNumber", edited(minimal(), {"mux_playback_id"}, JSONValue(1)), "typeMismatch",
                      "muxPlaybackId"},
        DecodeFailure{"notAnObject", "[]", "typeMismatch", ""}),
    [](const auto& info) { return info.param.name; });

// Each object here has two faults, and the one that is reported shows which key was read first.
// Changing the order of reading in the decoder changes these results.
TEST(ContentItem, KeysAreReadInCodingKeyOrder) {
    // No id and a bad source URL: the id is reported, it comes first.
    JSONValue object = codec::parseJSON(edited(minimal(), {"id"}, std::nullopt));
    object["source_url"] = JSONValue("");
    expectDecodeFailure<ContentItem>({"idBeforeSourceUrl", object.serialized(), "keyNotFound", "id"});
    // Orientation is read before level, although it is declared after it.
    object = codec::parseJSON(kMinimal);
    object["orientation"] = JSONValue("square");
    object["level"] = JSONValue("expert");
    expectDecodeFailure<ContentItem>({"orientationBeforeLevel", object.serialized(), "dataCorrupted", "orientation"});
    // The crop lists come before the track, which comes before the thumbnail.
    object = codec::parseJSON(kMinimal);
    object["track"] = JSONValue(1);
    object["end_time"] = JSONValue("x");
    expectDecodeFailure<ContentItem>({"endTimeBeforeTrack", object.serialized(), "typeMismatch", "endTime"});
}

// Absent and null both leave the member empty, but a string outside the known values is an error
// and is not treated as missing, even when it is empty.
TEST(ContentItem, OrientationIsOptionalButStrict) {
    EXPECT_FALSE(item().orientation);
    EXPECT_FALSE(item(edited(minimal(), {"orientation"}, JSONValue())).orientation);
    EXPECT_EQ(item(edited(minimal(), {"orientation"}, JSONValue("horizontal"))).orientation,
              VideoOrientation::horizontal);
    EXPECT_EQ(item(edited(minimal(), {"orientation"}, JSONValue("vertical"))).orientation, VideoOrientation::vertical);
    expectDecodeFailure<ContentItem>(
        {"orientationEmpty", edited(minimal(), {"orientation"}, JSONValue("")), "dataCorrupted", "orientation"});
    expectDecodeFailure<ContentItem>(
        {"orientationNumber", edited(minimal(), {"orientation"}, JSONValue(1)), "typeMismatch", "orientation"});
}

// Language is more lenient than level and source type, where an unknown string fails decoding:
// "spanish" becomes an unsupported value that remembers its text and encodes back unchanged. The
// extra key holds an object, so a nested value is skipped as well.
TEST(ContentItem, UnknownLanguageIsKeptAndExtraKeysIgnored) {
    JSONValue object = codec::parseJSON(kMinimal);
    object["language"] = JSONValue("spanish");
    object["some_new_key"] = JSONValue::object({{"x", 1}});
    auto content = item(object.serialized());
    EXPECT_EQ(content.language, Language::unsupported("spanish"));
    EXPECT_EQ(codec::encodeToValue(content).find("language")->asString(), "spanish");
}

TEST(ContentItem, EqualityIsByIdAndInteraction) {
    auto a = codec::decode<ContentItem>(fixture("content/content_item_full.json"));
    auto b = a;
    b.captionSegments.clear();
    b.categories.clear();
    b.thumbnailUrlRaw = "https://other/";
    // Equal although captions, categories and thumbnail differ, so code that has to notice changed
    // content must compare those members itself.
    EXPECT_EQ(a, b);
    b.userInteraction.watchProgressSeconds = 1;
    EXPECT_NE(a, b);
    // Restores the watch progress so that the id is the one remaining difference. Otherwise the
    // last check would pass on the interaction alone.
    b = a;
    b.id = "other";
    EXPECT_NE(a, b);
}

// Minutes are seconds divided by 60 and rounded up: 59 gives 1, 61 gives 2 and 0 stays 0. The rule
// is a true ceiling below zero too, so -59 gives 0 and -60 gives -1; adding 59 before an integer
// division would turn -60 into 0 and fail the last row. There is no switch to hours, so 3600 is
// "60 min".
TEST(ContentItem, DurationLabels) {
    struct Case {
        std::int64_t seconds;
        std::int64_t minutes;
        std::string label;
    };
    for (const Case& c : std::vector<Case>{{0, 0, "0 min"},
                                           {1, 1, "1 min"},
                                           {59, 1, "1 min"},
                                           {60, 1, "1 min"},
                                           {61, 2, "2 min"},
                                           {180, 3, "3 min"},
                                           {3600, 60, "60 min"},
                                           {-59, 0, "0 min"},
                                           {-60, -1, "-1 min"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ContentItem::durationMinutes(c.seconds), c.minutes);
        EXPECT_EQ(ContentItem::durationLabel(c.seconds), c.label);
    }
    ContentItem content{.durationSeconds = 185};
    EXPECT_EQ(content.durationLabel(), "4 min");
}

TEST(ContentItem, ShareLinksAndTexts) {
    constexpr std::string_view site = "https://tavlio.app";
    ContentItem content{.id = "abc-123"};
    EXPECT_EQ(content.webURL(site)->absoluteString(), "https://tavlio.app/videos/abc-123");
    // An id is one path segment: it cannot climb out of /videos/ or add a query.
    content.id = "../admin?x=1";
    // The slash, question mark and equals sign become %2F, %3F and %3D, so the leading dots stay
    // part of one longer segment.
    EXPECT_EQ(content.webURL(site)->absoluteString(), "https://tavlio.app/videos/..%2Fadmin%3Fx%3D1");
    // Percent-encoding leaves dots as they are, so an id of ".." would still mean the parent
    // folder in a path. No URL is returned for it.
    content.id = "..";
    EXPECT_FALSE(content.webURL(site));
    // The id is cut to its first eight characters, and a shorter one is kept whole. In the Hangul
    // case below the id has ten syllables of three UTF-8 bytes each: the eight that remain make 24
    // encoded bytes, whereas a cut at eight bytes would split the third syllable.
    EXPECT_EQ(ContentItem::shortShareURL(site, "abc")->absoluteString(), "https://tavlio.app/lesson/abc");
    EXPECT_EQ(ContentItem::shortShareURL(site, "c9f1a2b3-4d5e-4f60-8a7b-9c0d1e2f3a4b")->absoluteString(),
              "https://tavlio.app/lesson/c9f1a2b3");
    // Characters, not bytes: eight syllables.
    EXPECT_EQ(ContentItem::shortShareURL(site, "가나다라마바사아자차")->path(),
              "/lesson/%EA%B0%80%EB%82%98%EB%8B%A4%EB%9D%BC%EB%A7%88%EB%B0%94%EC%82%AC%EC%95%84");
    EXPECT_FALSE(ContentItem::shortShareURL(site, ""));
    EXPECT_EQ(ContentItem::shareText("https://l", std::nullopt), "Tavlio: https://l");
    // An empty title counts as no title, which avoids a text that starts with " on Tavlio".
    EXPECT_EQ(ContentItem::shareText("https://l", std::string()), "Tavlio: https://l");
    EXPECT_EQ(ContentItem::shareText("https://l", std::string("Market day")), "Market day on Tavlio: https://l");
}

TEST(ContentItem, LabelsAndTranscript) {
    // The label is localized, so the language is pinned first; otherwise the expected English
    // would depend on the preferred localizations in force. The setting belongs to Locale and not
    // to the item.
    Locale::setPreferredLocalizations({"en"});
    ContentItem content{.level = LanguageLevel::intermediate, .language = Language::korean()};
    EXPECT_EQ(content.levelAndLanguageLabel(), "Intermediate Korean");
    EXPECT_EQ(content.transcriptText(), "");
    content.captionSegments = {CaptionSegment{.id = "1", .text = "Hello"}, CaptionSegment{.id = "2", .text = "world"}};
    // Each segment's text is followed by a space, the last one included, so a non-empty transcript
    // ends in a space.
    EXPECT_EQ(content.transcriptText(), "Hello world ");
}

TEST(ContentItem, FiltersAndTests) {
    auto content = codec::decode<ContentItem>(fixture("content/content_item_full.json"));
    auto terms = content.filteredKeyTerms(VocabTermType::term);
    ASSERT_TRUE(terms);
    ASSERT_EQ(terms->size(), 2u);  // the typed term and the one without a type
    EXPECT_EQ((*terms)[1].id, "vu-sijang");
    auto patterns = content.filteredKeyTerms(VocabTermType::pattern);
    ASSERT_TRUE(patterns);
    EXPECT_EQ(patterns->front().id, "vu-go-sipeoyo");
    // An empty list, a list without a match and a missing list all give an empty optional, not an
    // empty vector. Callers test the optional and do not need a second check for emptiness.
    content.keyTerms = std::vector<VocabUse>{};
    EXPECT_FALSE(content.filteredKeyTerms(VocabTermType::term));
    // An entry without a type counts as a term and not as a pattern, so this one matches the first
    // filter and fails the second.
    content.keyTerms = std::vector<VocabUse>{VocabUse{.id = "no-term"}};
    EXPECT_EQ(content.filteredKeyTerms(VocabTermType::term)->size(), 1u);
    EXPECT_FALSE(content.filteredKeyTerms(VocabTermType::pattern));
    content.keyTerms.reset();
    EXPECT_FALSE(content.filteredKeyTerms(VocabTermType::term));

    auto shadowed = codec::decode<ContentItem>(fixture("content/content_item_full.json")).shadowedCaptionSegments();
    ASSERT_EQ(shadowed.size(), 1u);
    EXPECT_EQ(shadowed[0].id, "seg-1");

    struct Case {
        ContentSourceType type;
        std::optional<std::string> reupload;
        bool playable, hosted;
    };
    // A re-uploaded copy makes a YouTube item both playable and hosted, and what counts is that
    // the member is set: even an empty string does it, although playbackURL() then falls back to
    // the source. The TikTok row shows that the two answers can differ, being playable in the app
    // but not hosted.
    for (const Case& c : std::vector<Case>{{ContentSourceType::youtube, std::nullopt, false, false},
                                           {ContentSourceType::youtube, std::string(), true, true},
                                           {ContentSourceType::internal, std::nullopt, true, true},
                                           {ContentSourceType::tiktok, std::nullopt, true, false}}) {
        ContentItem value{.sourceType = c.type, .internalReuploadedUrl = c.reupload};
        EXPECT_EQ(value.isPlayableInApp(), c.playable);
        EXPECT_EQ(value.isServiceHosted(), c.hosted);
    }
    ContentItem watched;
    EXPECT_FALSE(watched.hasWatchProgress());
    watched.userInteraction.watchProgressSeconds = 0.1;
    EXPECT_TRUE(watched.hasWatchProgress());
}

TEST(ContentItem, PlaybackURLAndSource) {
    URL source = *URL::parse("https://example.com/v.mp4");
    struct Case {
        std::optional<std::string> reupload;
        std::string expected;
    };
    // The re-uploaded URL is used when it parses; a missing, empty or malformed one such as ":bad"
    // falls back to sourceUrl. playbackSource() wraps the same choice unless the item has a Mux
    // playback id, which wins over both.
    for (const Case& c : std::vector<Case>{{std::nullopt, "https://example.com/v.mp4"},
                                           {std::string(), "https://example.com/v.mp4"},
                                           {std::string(":bad"), "https://example.com/v.mp4"},
                                           {std::string("https://media/x.mp4"), "https://media/x.mp4"}}) {
        ContentItem content{.sourceUrl = source, .internalReuploadedUrl = c.reupload};
        EXPECT_EQ(content.playbackURL().absoluteString(), c.expected);
        EXPECT_EQ(content.playbackSource(), PlaybackSource::url(*URL::parse(c.expected)));
    }
    ContentItem streamed{.sourceUrl = source, .muxPlaybackId = "abc"};
    EXPECT_EQ(streamed.playbackSource(), PlaybackSource::mux("abc"));
}

TEST(ContentItem, MuxThumbnails) {
    struct Case {
        double time;
        std::optional<std::int64_t> width;
        std::string expected;
    };
    // The time is moved back by 0.05 seconds and held at zero or above: 10 gives 9.95, 1.05 gives
    // 1.0, and 0.03 would give -0.02, so it becomes 0.0. Whole numbers keep one decimal in the
    // query, and the width is left out when none is given.
    for (const Case& c : std::vector<Case>{{0, std::nullopt, "https://image.mux.com/abc/thumbnail.jpg?time=0.0"},
                                           {0.03, std::nullopt, "https://image.mux.com/abc/thumbnail.jpg?time=0.0"},
                                           {10, std::nullopt, "https://image.mux.com/abc/thumbnail.jpg?time=9.95"},
                                           {10, 320, "https://image.mux.com/abc/thumbnail.jpg?time=9.95&width=320"},
                                           {1.05, std::nullopt, "https://image.mux.com/abc/thumbnail.jpg?time=1.0"},
                                           {-3, std::nullopt, "https://image.mux.com/abc/thumbnail.jpg?time=0.0"}}) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(muxThumbnailURL("abc", c.width, c.time)->absoluteString(), c.expected);
    }
    EXPECT_EQ(muxThumbnailURL("a/b?c", std::nullopt, 0)->absoluteString(),
              "https://image.mux.com/a%2Fb%3Fc/thumbnail.jpg?time=0.0");
    EXPECT_FALSE(muxThumbnailURL("", std::nullopt, 0));
    EXPECT_FALSE(ContentItem{}.muxThumbnailURL(320, 1));
    EXPECT_TRUE((ContentItem{.muxPlaybackId = "abc"}.muxThumbnailURL(320, 1)));
}

TEST(ContentItem, CropsAndOrientation) {
    using Crop = std::optional<std::pair<double, double>>;
    struct Case {
        std::optional<std::vector<double>> list;
        Crop expected;
    };
    // A crop needs at least two numbers, and the pair is made of the first and the last: {0.1,
    // 0.5, 0.9} gives 0.1 and 0.9, with the middle one ignored. A single number or a reversed list
    // gives no crop.
    for (const Case& c : std::vector<Case>{{std::nullopt, std::nullopt},
                                           {std::vector<double>{}, std::nullopt},
                                           {std::vector<double>{0.2}, std::nullopt},
                                           {std::vector<double>{0.2, 0.8}, std::pair{0.2, 0.8}},
                                           {std::vector<double>{0.8, 0.2}, std::nullopt},
                                           {std::vector<double>{0.1, 0.5, 0.9}, std::pair{0.1, 0.9}}}) {
        ContentItem content{.horizontalCropStartFinishWidth = c.list, .verticalFormatCropStartFinishWidth = c.list};
        EXPECT_EQ(content.horizontalCrop(), c.expected);
        EXPECT_EQ(content.verticalFormatCrop(), c.expected);
    }
    ContentItem content;
    EXPECT_EQ(content.displayOrientation(), VideoOrientation::vertical);
    content.orientation = VideoOrientation::horizontal;
    EXPECT_EQ(content.displayOrientation(), VideoOrientation::horizontal);
    EXPECT_EQ(content.playerOrientation(), VideoOrientation::horizontal);
    content.orientation = VideoOrientation::vertical;
    // What matters to displayOrientation() is that the height list is set, not what it holds: an
    // empty list turns a vertical item into a horizontal display, although verticalCrop() finds no
    // crop and the fraction stays at 1.0.
    content.verticalCropStartFinishHeight = std::vector<double>{};
    EXPECT_EQ(content.displayOrientation(), VideoOrientation::horizontal);
    EXPECT_FALSE(verticalCrop(content));
    EXPECT_EQ(verticalCropHeightFraction(content), 1.0);
    content.verticalFormatCropStartFinishWidth = std::vector<double>{0.3, 0.7};
    // The height list is still set here, so the player orientation can be vertical where the
    // display orientation was horizontal. The two functions are not interchangeable.
    EXPECT_EQ(content.playerOrientation(), VideoOrientation::vertical);
}

TEST(ContentItemProtocol, VerticalCropAndHeightFraction) {
    struct Case {
        std::optional<std::vector<double>> list;
        std::optional<std::pair<double, double>> crop;
        double fraction;
    };
    // Unlike the other two crops, this one takes the first and last number of a non-empty list as
    // they are, so a single 0.5 serves as both ends and a reversed pair is kept. The fraction is
    // last minus first, held between 0.001 and 1.0: 0.2 - 0.8 is -0.6 and becomes 0.001, and 1.5 -
    // (-0.5) is 2 and becomes 1.0. The crop itself is not clamped.
    for (const Case& c : std::vector<Case>{{std::nullopt, std::nullopt, 1.0},
                                           {std::vector<double>{}, std::nullopt, 1.0},
                                           {std::vector<double>{0.2, 0.8}, std::pair{0.2, 0.8}, 0.6},
                                           {std::vector<double>{0.8, 0.2}, std::pair{0.8, 0.2}, 0.001},
                                           {std::vector<double>{0.5}, std::pair{0.5, 0.5}, 0.001},
                                           {std::vector<double>{-0.5, 1.5}, std::pair{-0.5, 1.5}, 1.0}}) {
        ContentItem content{.verticalCropStartFinishHeight = c.list};
        EXPECT_EQ(verticalCrop(content), c.crop);
        // The tolerance is needed because 0.8 - 0.2 in double arithmetic is not exactly the
        // literal 0.6.
        EXPECT_NEAR(verticalCropHeightFraction(content), c.fraction, 1e-12);
    }
}

struct ThumbnailCase {
    std::string name;
    ContentSourceType type;
    std::optional<std::string> sourceId;
    std::string sourceUrl;
    std::string thumbnail;
    std::optional<std::string> expected;
};

// Googletest uses this operator to print a parameter, so a failure shows the row's name. It must
// stay in the namespace of the type to be found.
std::ostream& operator<<(std::ostream& out, const ThumbnailCase& c) { return out << c.name; }

class ThumbnailRule : public testing::TestWithParam<ThumbnailCase> {};

TEST_P(ThumbnailRule, PicksTheFirstStepThatGivesAURL) {
    const auto& c = GetParam();
    // A row's sourceUrl has to parse, since the result is dereferenced at once. Relative text such
    // as "x/img.jpg" does.
    ContentItem content{.sourceId = c.sourceId,
                        .sourceUrl = *URL::parse(c.sourceUrl),
                        .sourceType = c.type,
                        .thumbnailUrlRaw = c.thumbnail};
    auto url = content.thumbnailURL();
    ASSERT_EQ(url.has_value(), c.expected.has_value());
    if (url) {
        EXPECT_EQ(url->absoluteString(), *c.expected);
    }
    // The fallback is the same rule without the service's thumbnail.
    ContentItem bare = content;
    bare.thumbnailUrlRaw.clear();
    EXPECT_EQ(fallbackThumbnailURL(content), bare.thumbnailURL());
}

// The steps in order are a service thumbnail that parses, then for YouTube the still built from
// the encoded source id, even an empty one, then the source URL itself if it is http or https and
// not a video or playlist file, and otherwise nothing. The extension is taken from the path, so
// the query in v.m4v?t=1 does not hide it, and .MP4 counts like .mp4. A path without an extension
// passes. The scheme must be in lower case, so "HTTPS" is refused like ftp.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThumbnailRule,
    testing::Values(
        ThumbnailCase{"serviceThumbnailWins", ContentSourceType::youtube, "abc", "https://youtube.com/watch?v=abc",
                      "https://cdn/t.jpg", "https://cdn/t.jpg"},
        ThumbnailCase{"unparsableServiceThumbnailPassedOver", ContentSourceType::internal, std::nullopt,
                      "https://x.com/page", "https://bad host/", "https://x.com/page"},
        ThumbnailCase{"youtubeStill", ContentSourceType::youtube, "abc", "https://youtube.com/watch?v=abc", "",
                      "https://img.youtube.com/vi/abc/maxresdefault.jpg"},
        ThumbnailCase{"youtubeEmptyIdStillFormed", ContentSourceType::youtube, "", "https://youtube.com/watch", "",
                      "https://img.youtube.com/vi//maxresdefault.jpg"},
        ThumbnailCase{"youtubeIdEncoded", ContentSourceType::youtube, "a/b", "https://youtube.com/watch", "",
                      "https://img.youtube.com/vi/a%2Fb/maxresdefault.jpg"},
        ThumbnailCase{"youtubeWithoutIdUsesPage", ContentSourceType::youtube, std::nullopt,
                      "https://youtube.com/watch?v=abc", "", "https://youtube.com/watch?v=abc"},
        ThumbnailCase{"youtubeWithoutIdVideoFile", ContentSourceType::youtube, std::nullopt, "https://x/v.mp4", "",
                      std::nullopt},
        ThumbnailCase{"capitalMP4", ContentSourceType::internal, std::nullopt, "https://x/v.MP4", "", std::nullopt},
        ThumbnailCase{"movFile", ContentSourceType::rss, std::nullopt, "http://x/v.mov", "", std::nullopt},
        ThumbnailCase{"m4vFile", ContentSourceType::rss, std::nullopt, "https://x/v.m4v?t=1", "", std::nullopt},
        ThumbnailCase{"playlist", ContentSourceType::internal, std::nullopt, "https://x/live.m3u8", "", std::nullopt},
        ThumbnailCase{"jpgSource", ContentSourceType::internal, std::nullopt, "https://x/img.jpg", "",
                      "https://x/img.jpg"},
        ThumbnailCase{"pageWithoutExtension", ContentSourceType::instagram, std::nullopt, "http://x/p/abc", "",
                      "http://x/p/abc"},
        ThumbnailCase{"ftp", ContentSourceType::internal, std::nullopt, "ftp://x/img.jpg", "", std::nullopt},
        ThumbnailCase{"schemeCaseMatters", ContentSourceType::internal, std::nullopt, "HTTPS://x/img.jpg", "",
                      std::nullopt},
        ThumbnailCase{"noScheme", ContentSourceType::internal, std::nullopt, "x/img.jpg", "", std::nullopt}),
    [](const auto& info) { return info.param.name; });

// The host has to match exactly, so capitals in IMG.youtube.com fail. A missing URL and one
// without a host both give false, which lets callers pass an optional straight in.
TEST(ContentItemProtocol, YouTubeThumbnailHosts) {
    EXPECT_FALSE(isYouTubeThumbnailHost(std::nullopt));
    EXPECT_FALSE(isYouTubeThumbnailHost(URL::parse("/no/host")));
    EXPECT_FALSE(isYouTubeThumbnailHost(URL::parse("https://example.com/vi/a.jpg")));
    EXPECT_FALSE(isYouTubeThumbnailHost(URL::parse("https://IMG.youtube.com/vi/a.jpg")));
    EXPECT_TRUE(isYouTubeThumbnailHost(URL::parse("https://img.youtube.com/vi/a/maxresdefault.jpg")));
    EXPECT_TRUE(isYouTubeThumbnailHost(URL::parse("https://i.ytimg.com/vi/a/hqdefault.jpg")));
}

}  // namespace
}  // namespace content_item_tests
