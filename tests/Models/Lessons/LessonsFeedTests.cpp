/*
 * Checks how a lessons feed is read from JSON, written back and compared. Fixtures are decoded
 * through the codec, often after one edit to the parsed value, and the result is compared as a
 * record, as encoded JSON or as an expected failure. Failure paths name the camelCase fields even
 * though the JSON keys are snake_case, while keys inside maps are reported and kept exactly as
 * they came.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Lessons/LessonsFeed.hpp"
#include "support/RecordTests.hpp"

namespace lessons_feed_tests {

using namespace API::Lessons;

namespace {

TEST(LessonsFeed, TheSmallestFeedWritesItsThreeKeys) {
    auto feed = codec::decode<LessonsFeedResponse>(R"({"lessons":[],"filters":[],"orderings":{}})");
    EXPECT_FALSE(feed.difficultySelector || feed.lastWorkedLessonId || feed.config || feed.shelves);
    EXPECT_EQ(codec::encode(feed), R"({"lessons":[],"filters":[],"orderings":{}})");
    // An explicit null on an optional key has to read the same as a missing key.
    auto nulls = codec::decode<LessonsFeedResponse>(
        R"({"lessons":[],"filters":[],"orderings":{},"difficulty_selector":null,"config":null,"shelves":null})");
    EXPECT_FALSE(nulls.difficultySelector || nulls.config || nulls.shelves);
}

TEST(LessonsFeed, MissingPartsFailTheWholeFeed) {
    const JSONValue base = fixtureValue("contracts/API.Lessons.LessonsFeedResponse.json");
    // Each case damages one spot of a good fixture, so the expected path can only come from that
    // edit. Passing std::nullopt removes the key and gives keyNotFound; nullptr writes a null and
    // gives valueNotFound. A numeric step such as "0" picks an array element, reported as "Index
    // 0".
    const std::vector<DecodeFailure> cases = {
        {"no orderings", edited(base, {"orderings"}, std::nullopt), "keyNotFound", "orderings"},
        {"config without days", edited(base, {"config"}, JSONValue::object()), "keyNotFound",
         "config \u2192 resumeAfterDays"},
        {"shelves without tutor row", edited(base, {"shelves", "tutor_row"}, std::nullopt), "keyNotFound",
         "shelves \u2192 tutorRow"},
        {"ordering not a list of ids", edited(base, {"orderings", "level=all", "0"}, 7), "typeMismatch",
         "orderings \u2192 level=all \u2192 Index 0"},
        {"hero tag not text", edited(base, {"shelves", "hero_tags", "lesson-1"}, 1), "typeMismatch",
         "shelves \u2192 heroTags \u2192 lesson-1"},
        {"option without label", edited(base, {"filters", "0", "options", "1", "label"}, std::nullopt), "keyNotFound",
         "filters \u2192 Index 0 \u2192 options \u2192 Index 1 \u2192 label"},
        {"selector without current", edited(base, {"difficulty_selector", "current"}, nullptr), "valueNotFound",
         "difficultySelector \u2192 current"},
        {"a lesson without content", edited(base, {"lessons", "1", "content"}, std::nullopt), "keyNotFound",
         "lessons \u2192 Index 1 \u2192 content"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<LessonsFeedResponse>(failure);
}

TEST(LessonsFeed, MapKeysAreDataAndTheShelfKeysAreConverted) {
    auto feed = codec::decode<LessonsFeedResponse>(fixture("contracts/API.Lessons.LessonsFeedResponse.json"));
    // The capitals and the underscore show that key conversion leaves map keys alone; converting
    // this one would change it and break lookups.
    EXPECT_TRUE(feed.orderings.contains("Level=Beginner_2"));
    ASSERT_TRUE(feed.shelves && feed.shelves->heroTags);
    EXPECT_TRUE(feed.shelves->heroTags->contains("Lesson_2X"));
    // The field carries a trailing underscore because new is a C++ keyword; the JSON key stays
    // "new", as the encoded form below confirms.
    EXPECT_EQ(feed.shelves->new_, (std::vector<std::string>{"lesson-2", "missing"}));
    EXPECT_EQ(feed.config->resumeAfterDays, 3);
    JSONValue encoded = codec::encodeToValue(feed);
    EXPECT_TRUE(encoded["orderings"].asObject().contains("Level=Beginner_2"));
    EXPECT_TRUE(encoded["shelves"].asObject().contains("new"));
    EXPECT_TRUE(encoded["shelves"].asObject().contains("tutor_row"));
    EXPECT_TRUE(encoded["shelves"]["hero_tags"].asObject().contains("Lesson_2X"));
}

TEST(LessonsFeed, EqualityOfTheParts) {
    auto shelves = codec::decode<FeedShelves>(fixture("lessons/feed_shelves.json"));
    FeedShelves noTags = shelves;
    // An absent map and an empty one are different values, so equality must not treat a reset
    // optional as empty.
    noTags.heroTags.reset();
    FeedShelves emptyTags = shelves;
    emptyTags.heroTags = std::map<std::string, std::string>{};
    EXPECT_NE(noTags, emptyTags);
    FeedShelves reordered = shelves;
    // Both lists hold the same two ids, so only their order can make the records differ.
    reordered.hero = {"lesson-1", "lesson-9"};
    FeedShelves reorderedBack = shelves;
    reorderedBack.hero = {"lesson-9", "lesson-1"};
    EXPECT_NE(reordered, reorderedBack);
    // Key order in the JSON object carries no meaning: the tags land in a std::map, which sorts
    // them, so this compares equal.
    auto tagsInOtherOrder =
        codec::decode<FeedShelves>(edited(fixtureValue("lessons/feed_shelves.json"), {"hero_tags"},
                                          codec::parseJSON(R"({"Lesson_2X":"unknown-tag","lesson-1":"recommended"})")));
    EXPECT_EQ(shelves, tagsInOtherOrder);

    auto filter = codec::decode<FeedFilterDefinition>(fixture("contracts/API.Lessons.FeedFilterDefinition.json"));
    FeedFilterDefinition swapped = filter;
    std::swap(swapped.options[0], swapped.options[1]);
    EXPECT_NE(filter, swapped);
    // The two options share an id but not a label: id() identifies the choice, while equality
    // covers the label too.
    FeedFilterOption a{"beginner", "Beginner"};
    FeedFilterOption b{"beginner", "Starter"};
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ(FeedConfig{3}, FeedConfig{3});
    EXPECT_NE(FeedConfig{3}, FeedConfig{4});
    auto selector = codec::decode<DifficultySelector>(fixture("contracts/API.Lessons.DifficultySelector.json"));
    DifficultySelector other = selector;
    other.current = "hard";
    EXPECT_NE(selector, other);
}

}  // namespace

}  // namespace lessons_feed_tests
