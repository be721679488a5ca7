/*
 * Checks how lesson screens are made from section type text, how they are told apart, and which of
 * them count as preparation. A screen's identifier carries its identity: equality, hashing and set
 * membership follow it, not the rest of the video it holds. A second group pins the values and
 * order of the speaking segment stages.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Models/Lessons/LessonScreens.hpp"

namespace lesson_screens_tests {
namespace {

// The thumbnail exists so that two items can share an id and still differ in content.
ContentItem video(std::string id, std::string thumbnail = {}) {
    return ContentItem{.id = std::move(id), .thumbnailUrlRaw = std::move(thumbnail)};
}

// A screen with a video is identified by its case name followed by the content id, so shadowing
// with "c1" gives "shadowingc1". Conversation carries no id. Matching is case-sensitive, and
// "listen" and "learn" are section types without a screen.
TEST(LessonScreenType, FromSectionTypes) {
    struct Case {
        std::string section;
        std::optional<std::string> identifier;
    };
    for (const Case& c : std::vector<Case>{{"guided_input", "guidedInputc1"},
                                           {"shadowing", "shadowingc1"},
                                           {"speaking", "speakingc1"},
                                           {"conversation", "conversation"},
                                           {"ai_conversation", "conversation"},
                                           {"Speaking", std::nullopt},
                                           {"listen", std::nullopt},
                                           {"learn", std::nullopt},
                                           {"", std::nullopt}}) {
        SCOPED_TRACE(c.section);
        auto screen = LessonScreenType::fromSectionType(c.section, video("c1"));
        ASSERT_EQ(screen.has_value(), c.identifier.has_value());
        if (screen) {
            EXPECT_EQ(screen->identifier(), *c.identifier);
        }
    }
    // The video passed in is dropped for a conversation, which is why its identifier has no "c1".
    EXPECT_FALSE(LessonScreenType::fromSectionType("conversation", video("c1"))->video());
}

TEST(LessonScreenType, EqualityAndHashGoByIdentifier) {
    auto a = LessonScreenType::shadowing(video("c1", "https://a/"));
    auto b = LessonScreenType::shadowing(video("c1", "https://b/"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<LessonScreenType>{}(a), std::hash<LessonScreenType>{}(b));
    EXPECT_NE(a, LessonScreenType::speaking(video("c1")));
    // Four insertions leave two elements: a and b share an identifier, and lessonOutro is inserted
    // twice.
    std::unordered_set<LessonScreenType> set{a, b, LessonScreenType::lessonOutro(), LessonScreenType::lessonOutro()};
    EXPECT_EQ(set.size(), 2u);
}

TEST(LessonScreenType, PreparationScreens) {
    EXPECT_EQ(LessonScreenType::preparationScreens().size(), 1u);
    EXPECT_TRUE(LessonScreenType::lessonPreparation().isPreparationScreen());
    EXPECT_FALSE(LessonScreenType::lessonOutro().isPreparationScreen());
    EXPECT_FALSE(LessonScreenType::conversation().isPreparationScreen());
    // A content id that spells the name of the preparation screen must not make a guided input
    // screen pass for one.
    EXPECT_FALSE(LessonScreenType::guidedInput(video("lessonPreparation")).isPreparationScreen());
}

}  // namespace

namespace {

// The stages of a speaking segment, in the order a segment goes through them.
TEST(SegmentStage, FourDistinctStagesInOrderThatHashByCase) {
    const SegmentStage stages[] = {SegmentStage::listening, SegmentStage::speaking, SegmentStage::speakingFailed,
                                   SegmentStage::speakingFinished};
    for (std::size_t i = 0; i < std::size(stages); ++i) {
        SCOPED_TRACE(i);
        // The numeric values must run from 0 in this order, so reordering the enumerators or
        // inserting one among them fails here.
        EXPECT_EQ(static_cast<std::size_t>(stages[i]), i);
        SegmentStage copy = stages[i];
        EXPECT_EQ(copy, stages[i]);
        EXPECT_EQ(std::hash<SegmentStage>{}(copy), std::hash<SegmentStage>{}(stages[i]));
    }
    const std::unordered_set<SegmentStage> set(std::begin(stages), std::end(stages));
    EXPECT_EQ(set.size(), 4u);
    EXPECT_NE(SegmentStage::speakingFailed, SegmentStage::speakingFinished);
}

}  // namespace
}  // namespace lesson_screens_tests
