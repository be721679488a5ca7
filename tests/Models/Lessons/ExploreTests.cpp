/*
 * Tests map lessons and the regions that hold them: title defaults, translated titles, thumbnails,
 * coordinates, equality and previews. A lesson's title is stored with its line breaks;
 * titleWithNewlines() picks the translation or the stored title, and displayTitle() gives a
 * one-line form. Titles fall back when absent, whereas coordinates and a region's lesson list are
 * required in the JSON. The language cases rely on introIn() to build preferences with a given
 * intro language, or with none.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Codec/Codec.hpp"
#include "Models/Lessons/Explore.hpp"
#include "support/IntroLanguage.hpp"
#include "support/RecordTests.hpp"

namespace explore_tests {

using testing_support::introIn;

namespace {

TEST(MapLesson, TheTitleComesOnlyFromItsKeyAndDefaultsToNoTitle) {
    const JSONValue base = fixtureValue("contracts/MapLesson.json");
    // edited() gives JSON text, so the third body has to be parsed again before its second edit.
    // That body shows that display_title_with_newlines, though named like the member, is not read
    // as a title.
    for (const auto& body : {edited(base, {"title"}, std::nullopt), edited(base, {"title"}, nullptr),
                             edited(codec::parseJSON(edited(base, {"title"}, std::nullopt)),
                                    {"display_title_with_newlines"}, "Elsewhere")}) {
        auto lesson = codec::decode<MapLesson>(body);
        EXPECT_EQ(lesson.displayTitleWithNewlines, "no_title");
        EXPECT_EQ(lesson.displayTitle(), "no_title");
        // The fallback is stored as an ordinary title, so it is written out and can no longer be
        // told from a title sent as "no_title".
        EXPECT_EQ(codec::encodeToValue(lesson)["title"], JSONValue("no_title"));
    }
    // The fallback is for an absent or null title; an empty text is kept.
    EXPECT_EQ(codec::decode<MapLesson>(edited(base, {"title"}, "")).displayTitleWithNewlines, "");
    testing_support::expectDecodeFailure<MapLesson>(
        {"title a number", edited(base, {"title"}, 1), "typeMismatch", "title"});
}

// Key order is part of what is checked: title comes after place_name even though title_by_locale
// stands near the front.
TEST(MapLesson, EncodesTheTitleLast) {
    auto lesson = codec::decode<MapLesson>(fixture("contracts/MapLesson.json"));
    EXPECT_EQ(codec::encode(lesson),
              R"({"id":"map-1","title_by_locale":{"ko":"공원\n나들이","zh_Hant":"公園"},)"
              R"("thumbnail_url":"https://cdn.tavlio.app/map/1.jpg","scheduled_date":"2026-04-01",)"
              R"("latitude":37.5665,"longitude":126.978,"place_name":"Jung-gu","title":"A Trip to\nthe Park"})");
    // Coordinates are written even when zero, and a whole number has no decimal point: 0, not 0.0.
    // The unset optionals leave no keys behind.
    MapLesson bare{.id = "m"};
    EXPECT_EQ(codec::encode(bare), R"({"id":"m","latitude":0,"longitude":0,"title":"no_title"})");
}

TEST(MapLesson, TitlesAndThumbnail) {
    auto lesson = codec::decode<MapLesson>(fixture("contracts/MapLesson.json"));
    EXPECT_EQ(lesson.displayTitle(), "A Trip to the Park");
    EXPECT_EQ(lesson.titleWithNewlines(introIn(Language::korean())), "공원\n나들이");
    EXPECT_EQ(lesson.displayTitle(introIn(Language::korean())), "공원 나들이");
    // Japanese looks up "jp", not "ja".
    (*lesson.titleByLocale)["ja"] = "公園へ";
    // The entry stored under "ja" is therefore passed over and the lesson's own title is used, as
    // it is when no language is set.
    EXPECT_EQ(lesson.titleWithNewlines(introIn(Language::japanese())), "A Trip to\nthe Park");
    EXPECT_EQ(lesson.titleWithNewlines(introIn(std::nullopt)), "A Trip to\nthe Park");
    // An unsupported language still carries its code, and that code is used for the lookup, so
    // "zh_Hant" finds its entry.
    EXPECT_EQ(lesson.titleWithNewlines(introIn(Language::unsupported("zh_Hant"))), "公園");
    (*lesson.titleByLocale)["en"] = "";
    // An entry that is present but empty still counts as found, so the result is empty and does
    // not fall back to the title.
    EXPECT_EQ(lesson.titleWithNewlines(introIn(Language::english())), "");
    EXPECT_EQ(lesson.thumbnailURL()->absoluteString(), "https://cdn.tavlio.app/map/1.jpg");
    lesson.thumbnailUrl = "";
    EXPECT_FALSE(lesson.thumbnailURL());
    lesson.thumbnailUrl.reset();
    EXPECT_FALSE(lesson.thumbnailURL());
    EXPECT_EQ(lesson.coordinate(), (Coordinate{37.5665, 126.978}));
    // The scheduled date is kept as plain text and not parsed, so "someday" decodes without error.
    auto anyDay =
        codec::decode<MapLesson>(edited(fixtureValue("contracts/MapLesson.json"), {"scheduled_date"}, "someday"));
    EXPECT_EQ(anyDay.scheduledDate, "someday");
}

TEST(ExploreRegion, LessonsAreRequiredAndKeptInOrder) {
    const JSONValue base = fixtureValue("contracts/ExploreRegion.json");
    auto empty = codec::decode<ExploreRegion>(edited(base, {"lessons"}, JSONValue::array()));
    EXPECT_TRUE(empty.lessons.empty());
    EXPECT_EQ(codec::encodeToValue(empty)["lessons"], JSONValue::array());
    const std::vector<DecodeFailure> cases = {
        {"no lessons", edited(base, {"lessons"}, std::nullopt), "keyNotFound", "lessons"},
        {"latitude as text", edited(base, {"latitude"}, "37"), "typeMismatch", "latitude"},
        {"lesson without longitude", edited(base, {"lessons", "0", "longitude"}, std::nullopt), "keyNotFound",
         "lessons \u2192 Index 0 \u2192 longitude"},
        {"locale title not text", edited(base, {"lessons", "0", "title_by_locale", "ko"}, 1), "typeMismatch",
         "lessons \u2192 Index 0 \u2192 titleByLocale \u2192 ko"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<ExploreRegion>(failure);
    auto region = codec::decode<ExploreRegion>(fixture("contracts/ExploreRegion.json"));
    EXPECT_EQ(region.coordinate(), (Coordinate{37.4979, 127.0}));
    ExploreRegion reordered = region;
    // The second lesson gives the swap below something to exchange, so the two regions differ in
    // order alone.
    reordered.lessons.push_back(MapLesson{.id = "map-2"});
    ExploreRegion swapped = reordered;
    std::swap(swapped.lessons[0], swapped.lessons[1]);
    EXPECT_NE(reordered, swapped);
    // The region given twice is stored once, which needs the hash to agree with equality; the
    // longer one makes two.
    EXPECT_EQ(std::unordered_set<ExploreRegion>({region, region, reordered}).size(), 2u);
}

TEST(ExploreRegion, Previews) {
    const ExploreRegion region = ExploreRegion::preview();
    EXPECT_EQ(region.id, "preview-region-1");
    EXPECT_EQ(region.coordinate(), (Coordinate{37.4979, 127.0276}));
    ASSERT_EQ(region.lessons.size(), 1u);
    EXPECT_EQ(region.lessons.front(), MapLesson::preview());
    const MapLesson lesson = MapLesson::preview();
    EXPECT_EQ(lesson.id, "preview-map-lesson-1");
    EXPECT_EQ(lesson.displayTitle(), "A Trip to the Park");
    EXPECT_EQ(lesson.scheduledDate, "2026-04-01");
    EXPECT_FALSE(lesson.thumbnailUrl);
    EXPECT_FALSE(lesson.titleByLocale);
}

}  // namespace

}  // namespace explore_tests
