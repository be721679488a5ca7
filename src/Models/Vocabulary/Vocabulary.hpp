#pragma once

// Dictionary terms of a learnt language, their senses and localised glosses, and the uses of a
// term in a caption segment or drill line with the walk-through from dictionary form to the
// form in the text. Content items' key terms and speaking drills hold these records, so they
// decode with every account snapshot and lessons feed.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/OptionalBox.hpp"
#include "Models/RecordEquality.hpp"
#include "Models/Vocabulary/VocabAnnotations.hpp"

// ---------------------------------------------------------------------------------------------
// Terms

// A single entry, or a pattern made of other entries ("I'm" from "I" and "be").
BOOST_DEFINE_FIXED_ENUM_CLASS(VocabTermType, std::uint8_t, term, pattern)

// One entry of the service's dictionary. Every label is kept exactly as the service sent it.
struct VocabTerm {
    std::string id;
    std::optional<std::string> language;  // the service's language name; any text is kept
    std::string lemma;
    std::string pos;
    std::optional<std::string> disambiguator;  // an empty text is a value, not an absence
    std::optional<VocabTermType> type;
    std::optional<std::string> pronunciation;
    std::optional<std::string> proficiencyLevel;
    std::optional<std::string> surfaceForm;  // the form inside the entry that lists this one
    std::optional<std::vector<VocabTerm>> components;
};
BOOST_DESCRIBE_STRUCT(VocabTerm, (),
                      (id, language, lemma, pos, disambiguator, type, pronunciation, proficiencyLevel, surfaceForm,
                       components))
TAVLIO_EQUATABLE(VocabTerm)

// ---------------------------------------------------------------------------------------------
// Senses and glosses

// One example sentence in the learnt language with its translation.
struct ExampleSentence {
    std::string original;
    std::string translation;
};
BOOST_DESCRIBE_STRUCT(ExampleSentence, (), (original, translation))
TAVLIO_EQUATABLE(ExampleSentence)

// The gloss of one sense in one locale.
struct VocabTermMeaningLocalized {
    std::string id;
    std::string vocabTermMeaningId;  // not checked against the sense that holds it
    std::string locale;
    std::vector<std::string> translations;
    std::optional<std::string> description;
    std::optional<std::vector<ExampleSentence>> exampleSentences;
};
BOOST_DESCRIBE_STRUCT(VocabTermMeaningLocalized, (),
                      (id, vocabTermMeaningId, locale, translations, description, exampleSentences))
TAVLIO_EQUATABLE(VocabTermMeaningLocalized)

// One sense of a term, pointing to its term by id.
struct VocabTermMeaning {
    std::string id;
    std::string vocabTermId;
    std::int64_t senseOrder = 0;
    std::optional<std::string> senseKey;
    std::optional<std::int64_t> frequency;
    std::optional<std::string> register_;  // "register" is a reserved word
    std::optional<std::string> domain;
    std::optional<VocabTermMeaningLocalized> translation;  // in the learner's language
    OptionalBox<VocabTermMeaningLocalized> translationInTargetLanguage;
};
BOOST_DESCRIBE_STRUCT(VocabTermMeaning, (),
                      (id, vocabTermId, senseOrder, senseKey, frequency, register_, domain, translation,
                       translationInTargetLanguage))
TAVLIO_EQUATABLE(VocabTermMeaning)

template <>
struct codec::CodingTraits<VocabTermMeaning> {
    static constexpr auto renamed = codec::members(codec::rename(&VocabTermMeaning::register_, "register"));
};

// ---------------------------------------------------------------------------------------------
// Uses and conjugation walk-throughs

// One step from the dictionary form towards the form in the text.
struct VocabUseConjugationStep {
    std::string step;
    std::string explanation;
};
BOOST_DESCRIBE_STRUCT(VocabUseConjugationStep, (), (step, explanation))
TAVLIO_EQUATABLE(VocabUseConjugationStep)

// One part of a conjugated form: a stem, an ending.
struct VocabUseConjugationComponent {
    std::optional<std::string> vocabTermId;
    std::string lemma;
    std::string pos;
    std::string surfaceForm;
    std::int64_t position = 0;
    std::optional<std::string> explanation;
    std::optional<std::string> name;

    // The term id (or, without one, the lemma), "#" and the position in decimal.
    std::string id() const;
};
BOOST_DESCRIBE_STRUCT(VocabUseConjugationComponent, (),
                      (vocabTermId, lemma, pos, surfaceForm, position, explanation, name))
TAVLIO_EQUATABLE(VocabUseConjugationComponent)

// The walk-through of one conjugated form, as steps, as parts, or both. The service supplies it
// whole; nothing here derives it.
struct VocabUseConjugation {
    std::optional<std::string> tense;
    std::optional<std::string> formality;
    std::optional<std::vector<VocabUseConjugationStep>> steps;
    std::optional<std::vector<VocabUseConjugationComponent>> components;
};
BOOST_DESCRIBE_STRUCT(VocabUseConjugation, (), (tense, formality, steps, components))
TAVLIO_EQUATABLE(VocabUseConjugation)

// One occurrence of a term in a caption segment or drill line.
struct VocabUse {
    std::string id;
    std::string text;  // the words as they stand in the text
    std::string pos;
    std::optional<std::string> role;
    std::optional<std::map<std::string, std::string>> features;
    OptionalBox<VocabUseConjugation> conjugation;
    std::optional<VocabTerm> term;
    OptionalBox<VocabTermMeaning> meaning;
    std::int64_t totalMeaningsCount = 0;
    OptionalBox<TutorVocabAnnotation> tutorAnnotation;
    std::optional<std::string> contextualTranslation;
    std::optional<std::vector<VocabTerm>> conjugationComponentTerms;
    std::optional<std::string> thumbnailUrl;  // held as text, never parsed

    // text without punctuation at either end; spaces, case and inner punctuation stay.
    std::string trimmedText() const;

    // The term's lemma as stored, when it differs from text once both are trimmed of punctuation
    // and normalised for matching; absent without a term or with a lemma that normalises empty.
    std::optional<std::string> lemmaIfDifferent() const;
};
BOOST_DESCRIBE_STRUCT(VocabUse, (),
                      (id, text, pos, role, features, conjugation, term, meaning, totalMeaningsCount, tutorAnnotation,
                       contextualTranslation, conjugationComponentTerms, thumbnailUrl))
TAVLIO_EQUATABLE(VocabUse)

// text without the characters of the Unicode punctuation categories at both ends, scalar by
// scalar, stopping at the first character outside them. Shared by the vocabulary helpers.
std::string trimmingPunctuation(std::string_view text);
