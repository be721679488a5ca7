/*
 * Tests the decoding of lessons used as review sources and of conversation starter ideas. The
 * lesson cases separate a missing value, a null and an empty one, since the title replaces the
 * first two with a placeholder while the section list keeps absent and empty apart. The idea cases
 * cover equality, hashing and strict decoding of its three texts.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Codec/Codec.hpp"
#include "Models/Lessons/ReviewSources.hpp"
#include "support/RecordTests.hpp"

namespace review_sources_tests {
namespace {

TEST(ReviewSourceLesson, AMissingTitleIsNoTitleAndWrittenBack) {
    const JSONValue base = fixtureValue("contracts/ReviewSourceLesson.json");
    for (const auto& body : {edited(base, {"title"}, std::nullopt), edited(base, {"title"}, nullptr)}) {
        auto lesson = codec::decode<ReviewSourceLesson>(body);
        EXPECT_EQ(lesson.title, "no_title");
        EXPECT_EQ(codec::encodeToValue(lesson)["title"], JSONValue("no_title"));
    }
    // An empty title is a given title and does not trigger the placeholder.
    EXPECT_EQ(codec::decode<ReviewSourceLesson>(edited(base, {"title"}, "")).title, "");
    EXPECT_EQ(codec::decode<ReviewSourceLesson>(fixture("contracts/ReviewSourceLesson.json")).title,
              "At the\nbakery");
}

TEST(ReviewSourceLesson, AnEmptySectionListStaysDistinctFromNone) {
    const JSONValue base = fixtureValue("contracts/ReviewSourceLesson.json");
    // An empty list must come back as an empty list; dropping it on encoding would turn it into no
    // list at all.
    auto empty = codec::decode<ReviewSourceLesson>(edited(base, {"sections"}, JSONValue::array()));
    ASSERT_TRUE(empty.sections);
    EXPECT_TRUE(empty.sections->empty());
    EXPECT_EQ(codec::encodeToValue(empty)["sections"], JSONValue::array());
    auto none = codec::decode<ReviewSourceLesson>(edited(base, {"sections"}, std::nullopt));
    EXPECT_FALSE(none.sections);
    EXPECT_FALSE(codec::encodeToValue(none).asObject().contains("sections"));
    // Annotation keys are data.
    auto full = codec::decode<ReviewSourceLesson>(fixture("contracts/ReviewSourceLesson.json"));
    EXPECT_TRUE(full.definitionAnnotations->contains("빵"));
    // The underscore would be lost if the key conversion reached into the map.
    EXPECT_TRUE(full.titleByLocale->contains("zh_Hant"));
}

TEST(ReviewSourceLesson, MalformedSourcesFail) {
    const JSONValue base = fixtureValue("contracts/ReviewSourceLesson.json");
    // Leniency about the title covers absence only: a title of the wrong type still fails. Damage
    // deep inside a section, an annotation or the content fails the whole lesson, with the path
    // leading to the exact spot.
    const std::vector<DecodeFailure> cases = {
        {"no content", edited(base, {"content"}, std::nullopt), "keyNotFound", "content"},
        {"title a number", edited(base, {"title"}, 7), "typeMismatch", "title"},
        {"section without type", edited(base, {"sections", "0", "type"}, std::nullopt), "keyNotFound",
         "sections \u2192 Index 0 \u2192 type"},
        {"annotation note a number", edited(base, {"caption_annotations", "seg-1", "note"}, 1), "typeMismatch",
         "captionAnnotations \u2192 seg-1 \u2192 note"},
        {"content without level", edited(base, {"content", "level"}, std::nullopt), "keyNotFound",
         "content \u2192 level"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<ReviewSourceLesson>(failure);
}

TEST(ConversationStarterIdea, EqualAndHashedByItsThreeTexts) {
    auto idea = codec::decode<ConversationStarterIdea>(fixture("contracts/ConversationStarterIdea.json"));
    ConversationStarterIdea same = idea;
    ConversationStarterIdea shouted = idea;
    // Only letter case and wording change here, and the texts are compared exactly.
    shouted.script = "WHAT did you eat for breakfast today?";
    EXPECT_EQ(idea, same);
    EXPECT_NE(idea, shouted);
    // Equal ideas must hash alike, or the set below would keep duplicates.
    EXPECT_EQ(std::hash<ConversationStarterIdea>{}(idea), std::hash<ConversationStarterIdea>{}(same));
    EXPECT_EQ(std::unordered_set<ConversationStarterIdea>({idea, same, shouted}).size(), 2u);
    // The unknown key "level" is ignored on reading and therefore does not appear when the idea is
    // written.
    auto extra = codec::decode<ConversationStarterIdea>(R"({"category":"a","format":"b","script":"c","level":"x"})");
    EXPECT_EQ(codec::encode(extra), R"({"category":"a","format":"b","script":"c"})");
    testing_support::expectDecodeFailure<ConversationStarterIdea>(
        {"no script", R"({"category":"a","format":"b"})", "keyNotFound", "script"});
    // A null in a required text is reported as valueNotFound, unlike the missing key above, which
    // is keyNotFound.
    testing_support::expectDecodeFailure<ConversationStarterIdea>(
        {"null format", R"({"category":"a","format":null,"script":"c"})", "valueNotFound", "format"});
}

}  // namespace
}  // namespace review_sources_tests
