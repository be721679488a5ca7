/*
 * Serves fixed sample records by decoding JSON compiled into the library. Each private struct
 * mirrors one embedded document, and its Boost.Describe list gives the decoder the members to
 * fill. A file-local accessor hands out the decoded struct by const reference, and the public
 * functions copy single members out of it. Callers therefore get their own values and can change
 * them without touching the shared samples.
 */
#include "Models/Vocabulary/VocabPreviews.hpp"

#include "Models/EmbeddedSamples.hpp"
#include "Models/RecordCodings.hpp"
#include "Embedded/VocabPreviewSamples.hpp"

// The samples are JSON in previews/, written as the service would send them and compiled into
// the library, so they need no file at run time and decode by the same rules as real answers.
// Their identifiers are fixed: every launch shows the same samples.

namespace {

struct TermSamples {
    VocabTerm koreanVerb;
    VocabTerm englishI;
    VocabTerm englishBe;
    VocabTerm englishGo;
    VocabTerm englishIm;
};
// Reflection sees just the members named here. A sample added to the struct also has to join this
// list, or it keeps its default value when the JSON is decoded.
BOOST_DESCRIBE_STRUCT(TermSamples, (), (koreanVerb, englishI, englishBe, englishGo, englishIm))

struct MeaningSamples {
    VocabTermMeaning basicMeaning;
    VocabTermMeaning fullMeaning;
    VocabTermMeaning secondMeaning;
    std::vector<ExampleSentence> exampleSentences;
};
BOOST_DESCRIBE_STRUCT(MeaningSamples, (), (basicMeaning, fullMeaning, secondMeaning, exampleSentences))

struct AnnotationSamples {
    TutorVocabAnnotation verbAnnotation;
    TutorVocabAnnotation placeAnnotation;
};
BOOST_DESCRIBE_STRUCT(AnnotationSamples, (), (verbAnnotation, placeAnnotation))

struct UseSamples {
    VocabUseConjugation pastPoliteSteps;
    VocabUseConjugation promiseEndingSteps;
    VocabUseConjugation presentPoliteStep;
    VocabUseConjugation pastPoliteComponents;
    // Holds whole uses, while the four members above are walk-throughs on their own, outside any
    // use.
    std::vector<VocabUse> uses;
};
BOOST_DESCRIBE_STRUCT(UseSamples, (),
                      (pastPoliteSteps, promiseEndingSteps, presentPoliteStep, pastPoliteComponents, uses))

struct GrammarSamples {
    std::vector<GrammarPattern> grammarPatterns;
    std::vector<GrammarUse> grammarUses;
};
BOOST_DESCRIBE_STRUCT(GrammarSamples, (), (grammarPatterns, grammarUses))

struct EnrichedSamples {
    std::vector<EnrichedVocabTerm> enrichedTerms;
};
BOOST_DESCRIBE_STRUCT(EnrichedSamples, (), (enrichedTerms))

const TermSamples& terms() { return EmbeddedSamples::decodedOnce<TermSamples>(Embedded::VocabPreviewSamples::terms); }
// Reads the document for senses alone, so asking for a sense does not involve the other sample
// groups.
const MeaningSamples& meanings() {
    return EmbeddedSamples::decodedOnce<MeaningSamples>(Embedded::VocabPreviewSamples::meanings);
}
const AnnotationSamples& annotations() {
    return EmbeddedSamples::decodedOnce<AnnotationSamples>(Embedded::VocabPreviewSamples::annotations);
}
// Not called uses, because VocabPreviews::uses below would hide that name: an unqualified call
// inside it would find the function itself and recurse.
const UseSamples& useSamples() { return EmbeddedSamples::decodedOnce<UseSamples>(Embedded::VocabPreviewSamples::uses); }
const GrammarSamples& grammar() {
    return EmbeddedSamples::decodedOnce<GrammarSamples>(Embedded::VocabPreviewSamples::grammar);
}
const EnrichedSamples& enriched() {
    return EmbeddedSamples::decodedOnce<EnrichedSamples>(Embedded::VocabPreviewSamples::enriched);
}

}  // namespace

namespace VocabPreviews {

// The accessor yields a const reference, so the return by value copies the term together with its
// nested components.
VocabTerm koreanVerb() { return terms().koreanVerb; }
VocabTerm englishI() { return terms().englishI; }
VocabTerm englishBe() { return terms().englishBe; }
VocabTerm englishGo() { return terms().englishGo; }
VocabTerm englishIm() { return terms().englishIm; }

VocabTermMeaning basicMeaning() { return meanings().basicMeaning; }
VocabTermMeaning fullMeaning() { return meanings().fullMeaning; }
VocabTermMeaning secondMeaning() { return meanings().secondMeaning; }
// Copies the whole vector, so a caller may reorder or trim the list and the next call still
// returns it complete.
std::vector<ExampleSentence> exampleSentences() { return meanings().exampleSentences; }

TutorVocabAnnotation verbAnnotation() { return annotations().verbAnnotation; }
TutorVocabAnnotation placeAnnotation() { return annotations().placeAnnotation; }

VocabUseConjugation pastPoliteSteps() { return useSamples().pastPoliteSteps; }
VocabUseConjugation promiseEndingSteps() { return useSamples().promiseEndingSteps; }
VocabUseConjugation presentPoliteStep() { return useSamples().presentPoliteStep; }
VocabUseConjugation pastPoliteComponents() { return useSamples().pastPoliteComponents; }
// Goes through useSamples(), the accessor that also backs the four walk-throughs above.
std::vector<VocabUse> uses() { return useSamples().uses; }

std::vector<GrammarPattern> grammarPatterns() { return grammar().grammarPatterns; }
std::vector<GrammarUse> grammarUses() { return grammar().grammarUses; }

std::vector<EnrichedVocabTerm> enrichedTerms() { return enriched().enrichedTerms; }

}  // namespace VocabPreviews
