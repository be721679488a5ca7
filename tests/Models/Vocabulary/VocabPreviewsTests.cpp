#include <gtest/gtest.h>

#include "Models/Vocabulary/VocabPreviews.hpp"
#include "support/Decoding.hpp"

namespace {

// Previews are built in code, so they must still be what the service could have sent: each
// survives encoding and decoding unchanged.
TEST(VocabPreviews, EverySampleRoundTripsThroughTheCodec) {
    for (const auto& term : {VocabPreviews::koreanVerb(), VocabPreviews::englishI(), VocabPreviews::englishBe(),
                             VocabPreviews::englishGo(), VocabPreviews::englishIm()})
        EXPECT_EQ(testing_support::roundTripped(term), term) << term.id;
    for (const auto& meaning :
         {VocabPreviews::basicMeaning(), VocabPreviews::fullMeaning(), VocabPreviews::secondMeaning()})
        EXPECT_EQ(testing_support::roundTripped(meaning), meaning) << meaning.id;
    for (const auto& use : VocabPreviews::uses()) EXPECT_EQ(testing_support::roundTripped(use), use) << use.id;
    for (const auto& use : VocabPreviews::grammarUses()) EXPECT_EQ(testing_support::roundTripped(use), use) << use.id;
    for (const auto& enriched : VocabPreviews::enrichedTerms())
        EXPECT_EQ(testing_support::roundTripped(enriched), enriched) << enriched.id();
    EXPECT_EQ(testing_support::roundTripped(VocabPreviews::placeAnnotation()), VocabPreviews::placeAnnotation());
}

TEST(VocabPreviews, SamplesHaveTheDescribedShape) {
    EXPECT_EQ(VocabPreviews::uses().size(), 7u);
    EXPECT_EQ(VocabPreviews::grammarPatterns().size(), 4u);
    EXPECT_FALSE(VocabPreviews::grammarPatterns()[3].translation);
    auto enriched = VocabPreviews::enrichedTerms();
    ASSERT_EQ(enriched.size(), 3u);
    EXPECT_EQ(enriched[0].activeMeaning(), enriched[0].meanings[0]);
    EXPECT_TRUE(enriched[1].isSaved);
    EXPECT_FALSE(enriched[2].isSaved);
    EXPECT_EQ(VocabPreviews::englishIm().components->at(1).surfaceForm, "am");
}

}  // namespace
