#pragma once

// Sample vocabulary and grammar records for design-time previews. Nothing outside previews
// reads them.

#include <vector>

#include "Models/Vocabulary/EnrichedVocab.hpp"
#include "Models/Vocabulary/Grammar.hpp"
#include "Models/Vocabulary/VocabAnnotations.hpp"
#include "Models/Vocabulary/Vocabulary.hpp"

namespace VocabPreviews {

// Terms: the Korean verb of motion with every label, the English singles "I", "be", "go" and the
// pattern "I'm" made of "I" and "be" (as "am").
VocabTerm koreanVerb();
VocabTerm englishI();
VocabTerm englishBe();
VocabTerm englishGo();
VocabTerm englishIm();

// Senses of the Korean verb: a basic one, a fuller one of the same order, and a second sense.
VocabTermMeaning basicMeaning();
VocabTermMeaning fullMeaning();
VocabTermMeaning secondMeaning();
std::vector<ExampleSentence> exampleSentences();

// A note on the Korean verb with a sense and a mnemonic, and a note on a place-name term.
TutorVocabAnnotation verbAnnotation();
TutorVocabAnnotation placeAnnotation();

// Walk-throughs of three, two and one steps, and one of two components.
VocabUseConjugation pastPoliteSteps();
VocabUseConjugation promiseEndingSteps();
VocabUseConjugation presentPoliteStep();
VocabUseConjugation pastPoliteComponents();

// Seven uses: five Korean verb forms and the English contractions "gonna" and "I'm".
std::vector<VocabUse> uses();

// Patterns "gp-topic-marker", "gp-negation-marker", "gp-past-perfect", "gp-unlocalized", their
// three localisations, and one use of each.
std::vector<GrammarPattern> grammarPatterns();
std::vector<GrammarUse> grammarUses();

// Three enriched views of the Korean verb.
std::vector<EnrichedVocabTerm> enrichedTerms();

}  // namespace VocabPreviews
