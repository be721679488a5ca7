/*
 * Checks the built-in sample records in three ways: each goes through the codec and comes back
 * equal, the collections have the sizes and flags that callers count on, and records nested inside
 * others equal the standalone samples. Each sample comes from a function call and is compared by
 * value, so a sample edited in one place but not in its nested copies fails here. A few literal
 * ids and labels pin the data itself.
 */
#include <gtest/gtest.h>

#include "Models/Vocabulary/VocabPreviews.hpp"
#include "support/Decoding.hpp"

namespace vocab_previews_tests {
namespace {

// Previews are data the codec decodes, so they must be what the service could have sent: each
// survives encoding and decoding unchanged.
TEST(VocabPreviews, EverySampleRoundTripsThroughTheCodec) {
    // The id is streamed into the failure message, because one loop covers several samples and the
    // line number alone would not tell which of them failed.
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
    // These counts guard the fixed indices used below and in the nesting test; adding or removing
    // a sample means going through those indices again.
    EXPECT_EQ(VocabPreviews::uses().size(), 7u);
    EXPECT_EQ(VocabPreviews::grammarPatterns().size(), 4u);
    // The last pattern deliberately covers the case of a missing translation.
    EXPECT_FALSE(VocabPreviews::grammarPatterns()[3].translation);
    auto enriched = VocabPreviews::enrichedTerms();
    // Fatal, since the next lines index up to 2.
    ASSERT_EQ(enriched.size(), 3u);
    // The active meaning is optional, so this checks both that one was found and that it is the
    // first.
    EXPECT_EQ(enriched[0].activeMeaning(), enriched[0].meanings[0]);
    EXPECT_TRUE(enriched[1].isSaved);
    EXPECT_FALSE(enriched[2].isSaved);
    EXPECT_EQ(VocabPreviews::englishIm().components->at(1).surfaceForm, "am");
}

// A sample held inside another is written out again in the data, as the service sends it;
// every copy must be the sample itself.
TEST(VocabPreviews, NestedSamplesAreTheStandaloneOnes) {
    using namespace VocabPreviews;
    // Takes the term by value and sets the surface form on that copy. A component differs from its
    // standalone term only by the form it takes in the phrase, such as "am" for the verb be.
    auto component = [](VocabTerm term, std::string surfaceForm) {
        term.surfaceForm = std::move(surfaceForm);
        return term;
    };
    EXPECT_EQ(englishIm().components,
              (std::vector<VocabTerm>{component(englishI(), "I"), component(englishBe(), "am")}));
    EXPECT_EQ(fullMeaning().translation->exampleSentences, exampleSentences());

    // Fetched once and indexed below; the size is asserted first because the checks reach index 6.
    const auto u = uses();
    ASSERT_EQ(u.size(), 7u);
    // The first five uses share the Korean verb. Indices 5 and 6 are the English ones and are
    // checked separately.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(u[i].term, koreanVerb()) << u[i].id;
    EXPECT_EQ(u[0].meaning, fullMeaning());
    EXPECT_EQ(u[1].conjugation, pastPoliteSteps());
    EXPECT_EQ(u[1].tutorAnnotation, verbAnnotation());
    EXPECT_EQ(u[2].conjugation, promiseEndingSteps());
    EXPECT_EQ(u[2].meaning, secondMeaning());
    EXPECT_EQ(u[2].tutorAnnotation, verbAnnotation());
    EXPECT_EQ(u[3].conjugation, presentPoliteStep());
    EXPECT_EQ(u[3].meaning, basicMeaning());
    EXPECT_EQ(u[4].conjugation, pastPoliteComponents());
    EXPECT_EQ(u[4].conjugationComponentTerms, std::vector<VocabTerm>{koreanVerb()});
    EXPECT_EQ(u[5].term, englishGo());
    EXPECT_EQ(u[6].term, englishIm());
    EXPECT_EQ(u[6].conjugationComponentTerms, (std::vector<VocabTerm>{englishI(), englishBe()}));

    // Grammar uses and patterns correspond by position: use i must hold pattern i. The sizes are
    // asserted equal first so that the loop stays within both lists.
    const auto patterns = grammarPatterns();
    const auto grammarUsesOfThem = grammarUses();
    ASSERT_EQ(grammarUsesOfThem.size(), patterns.size());
    for (std::size_t i = 0; i < patterns.size(); ++i) EXPECT_EQ(grammarUsesOfThem[i].grammarPattern, patterns[i]);
    EXPECT_EQ(grammarUsesOfThem[0].componentPositions, (std::vector<std::int64_t>{0, 1}));

    const auto enriched = enrichedTerms();
    for (const auto& term : enriched) EXPECT_EQ(term.term, koreanVerb());
    EXPECT_EQ(enriched[0].meanings, (std::vector<VocabTermMeaning>{fullMeaning(), secondMeaning()}));
    EXPECT_EQ(enriched[0].tutorAnnotation, verbAnnotation());
    // The active id is compared with the sample's own id instead of a literal, so it must keep
    // naming a meaning that is in the list.
    EXPECT_EQ(enriched[0].activeMeaningId, fullMeaning().id);
    EXPECT_EQ(enriched[0].exposureCount, 3);
    EXPECT_EQ(enriched[1].meanings, std::vector<VocabTermMeaning>{basicMeaning()});
    EXPECT_EQ(enriched[2].meanings, std::vector<VocabTermMeaning>{secondMeaning()});
}

// The samples' identifiers are fixed: every call, and every launch, gives the same records.
TEST(VocabPreviews, SamplesAreTheSameOnEveryCall) {
    // A literal id catches what comparing two calls cannot: an id generated once per launch would
    // be equal within a single run.
    EXPECT_EQ(VocabPreviews::koreanVerb().id, "vt-preview-gada");
    EXPECT_EQ(VocabPreviews::uses(), VocabPreviews::uses());
    EXPECT_EQ(VocabPreviews::grammarPatterns()[0].id, "gp-topic-marker");
    const auto korean = VocabPreviews::koreanVerb();
    EXPECT_EQ(korean.lemma, "가다");
    EXPECT_EQ(korean.pronunciation, "ka-da");
    EXPECT_EQ(korean.proficiencyLevel, "A1");
}

}  // namespace
}  // namespace vocab_previews_tests
