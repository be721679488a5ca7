/*
 * Exercises the term, meaning and use records from JSON to value and back, then the text rules
 * built on them. Fixtures supply full records, short inline JSON supplies minimal ones, and the
 * failure tables break one path at a time and check the error kind and coding path. Three rules
 * recur throughout: an absent value differs from an empty one, lists compare in order, and text
 * compares by canonical equivalence instead of by bytes. Wherever equality is loosened in this
 * way, hashing is checked alongside it, since unordered sets depend on the two agreeing.
 */
#include <unordered_set>

#include <gtest/gtest.h>

#include "Models/Vocabulary/Vocabulary.hpp"
#include "support/RecordTests.hpp"

namespace vocabulary_tests {

using Kind = DecodingError::Kind;

namespace {

// "가" precomposed, and the same syllable as two conjoining jamo.
const std::string kGaComposed = "\xEA\xB0\x80";
// Three bytes above against six here, so a plain byte comparison would call them different. The
// equality and hash tests below rely on that.
const std::string kGaDecomposed = "\xE1\x84\x80\xE1\x85\xA1";

// ---------------------------------------------------------------------------------------------
// Terms

TEST(VocabTerm, DecodesEveryLabelAsSent) {
    // Labels such as the language and the part of speech are compared as sent, without any
    // mapping; the type is the one decoded into an enumeration.
    auto term = codec::decode<VocabTerm>(fixture("vocab/vocab_term_korean.json"));
    EXPECT_EQ(term.id, "vt-gada");
    EXPECT_EQ(term.language, "korean");
    EXPECT_EQ(term.lemma, "가다");
    EXPECT_EQ(term.pos, "verb");
    EXPECT_EQ(term.disambiguator, "go");
    EXPECT_EQ(term.type, VocabTermType::term);
    EXPECT_EQ(term.pronunciation, "ka-da");
    EXPECT_EQ(term.proficiencyLevel, "A1");
    EXPECT_FALSE(term.surfaceForm);
    EXPECT_FALSE(term.components);
}

TEST(VocabTerm, DecodesAPatternWithItsComponentsAndIgnoresUnknownKeys) {
    auto term = codec::decode<VocabTerm>(fixture("vocab/vocab_term_pattern.json"));
    EXPECT_EQ(term.type, VocabTermType::pattern);
    // Present but empty, which the equality test further down relies on.
    EXPECT_EQ(term.disambiguator, "");
    // The two fatal checks protect the element accesses that follow: first that the list is there,
    // then that it is long enough.
    ASSERT_TRUE(term.components);
    ASSERT_EQ(term.components->size(), 2u);
    EXPECT_EQ((*term.components)[0].surfaceForm, "I");
    EXPECT_EQ((*term.components)[1].lemma, "be");
    EXPECT_EQ((*term.components)[1].surfaceForm, "am");
    EXPECT_EQ((*term.components)[1].pos, "AUX");
}

TEST(VocabTerm, MinimalTermEncodesExactlyItsThreeRequiredKeys) {
    // A null for an optional key decodes as absent, and an absent value is not written, so the
    // five keys read here become three. The expected names are listed alphabetically, not in the
    // order written.
    auto term = codec::decode<VocabTerm>(R"({"id":"t","lemma":"go","pos":"VERB","type":null,"language":null})");
    EXPECT_FALSE(term.type);
    EXPECT_FALSE(term.language);
    auto encoded = codec::encodeToValue(term);
    EXPECT_EQ(testing_support::keysOf(encoded), (std::vector<std::string>{"id", "lemma", "pos"}));
}

TEST(VocabTerm, TypeAcceptsOnlyItsTwoRawValuesExactly) {
    expectEnumRoundTrips<VocabTermType>({{VocabTermType::term, "term"}, {VocabTermType::pattern, "pattern"}});
    // Raw values match by exact case, and an empty string is not a value; both give no result
    // instead of a default.
    EXPECT_FALSE(codec::enumFromRawValue<VocabTermType>("Pattern"));
    EXPECT_FALSE(codec::enumFromRawValue<VocabTermType>(""));
}

TEST(VocabTerm, MalformedTermsFailWithTheKeyThatBroke) {
    const JSONValue base = fixtureValue("vocab/vocab_term_pattern.json");
    // Though the type is optional, an unknown one is an error and is not treated as absent.
    // Components are terms themselves, so the decoder recurses: the row with a nested component
    // puts a list inside component 0, and the reported path runs through both levels. When the
    // top-level value is not an object there is no key to name, so the path is empty.
    const std::vector<DecodeFailure> cases = {
        {"lemma missing", edited(base, {"lemma"}, std::nullopt), "keyNotFound", "lemma"},
        {"id missing", edited(base, {"id"}, std::nullopt), "keyNotFound", "id"},
        {"pos null", edited(base, {"pos"}, nullptr), "valueNotFound", "pos"},
        {"type in another case", edited(base, {"type"}, "Pattern"), "dataCorrupted", "type"},
        {"type unknown", edited(base, {"type"}, "phrase"), "dataCorrupted", "type"},
        {"language a number", edited(base, {"language"}, 1), "typeMismatch", "language"},
        {"surface form a number", edited(base, {"surface_form"}, 2), "typeMismatch", "surfaceForm"},
        {"components an object", edited(base, {"components"}, JSONValue::object()), "typeMismatch", "components"},
        {"component without pos", edited(base, {"components", "1", "pos"}, std::nullopt), "keyNotFound",
         "components \u2192 Index 1 \u2192 pos"},
        {"component of a component without pos",
         edited(base, {"components", "0", "components"},
                JSONValue::array({JSONValue::object({{"id", "x"}, {"lemma", "x"}})})),
         "keyNotFound", "components \u2192 Index 0 \u2192 components \u2192 Index 0 \u2192 pos"},
        {"not an object", "[]", "typeMismatch", ""},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<VocabTerm>(failure);
}

TEST(VocabTerm, EmptyComponentsArePresentAndDifferFromAbsent) {
    auto empty = codec::decode<VocabTerm>(R"({"id":"t","lemma":"go","pos":"VERB","components":[]})");
    auto absent = codec::decode<VocabTerm>(R"({"id":"t","lemma":"go","pos":"VERB"})");
    ASSERT_TRUE(empty.components);
    EXPECT_TRUE(empty.components->empty());
    EXPECT_NE(empty, absent);
    // The exact text shows that the empty list is written, after the three required keys.
    EXPECT_EQ(codec::encode(empty), R"({"id":"t","lemma":"go","pos":"VERB","components":[]})");
}

TEST(VocabTerm, EqualityFollowsEveryFieldAndCanonicalEquivalence) {
    const VocabTerm pattern = codec::decode<VocabTerm>(fixture("vocab/vocab_term_pattern.json"));

    // Both copies differ from the fixture in the lemma alone, so their equality depends entirely
    // on how the two forms of the syllable compare.
    VocabTerm decomposed = pattern;
    decomposed.lemma = kGaDecomposed;
    VocabTerm composed = pattern;
    composed.lemma = kGaComposed;
    EXPECT_EQ(decomposed, composed);
    EXPECT_EQ(std::hash<VocabTerm>{}(decomposed), std::hash<VocabTerm>{}(composed));

    // Copying a term copies its components too; changing the copy leaves the fixture value as it
    // was, and the difference in a nested component reaches the outer comparison.
    VocabTerm otherSurface = pattern;
    (*otherSurface.components)[1].surfaceForm = "'m";
    EXPECT_NE(otherSurface, pattern);

    // The order of components carries meaning, so the same two in reverse make a different term.
    VocabTerm reordered = pattern;
    std::swap((*reordered.components)[0], (*reordered.components)[1]);
    EXPECT_NE(reordered, pattern);

    // The fixture has an empty disambiguator. Removing it gives a different term, while setting it
    // to an empty string again changes nothing.
    VocabTerm noDisambiguator = pattern;
    noDisambiguator.disambiguator.reset();
    EXPECT_NE(noDisambiguator, pattern);
    VocabTerm alsoEmpty = pattern;
    alsoEmpty.disambiguator = "";
    EXPECT_EQ(alsoEmpty, pattern);

    VocabTerm untyped = pattern;
    untyped.type.reset();
    EXPECT_NE(untyped, pattern);

    // Two of the three are equal through canonical equivalence, which leaves one for that pair and
    // one for the fixture.
    std::unordered_set<VocabTerm> set{composed, decomposed, pattern};
    EXPECT_EQ(set.size(), 2u);
}

TEST(VocabTerm, LanguageOutsideTheLearningLanguagesRoundTrips) {
    // The language is free text, not an enumeration, so a name the program has no use for still
    // decodes and is written back unchanged.
    auto term = codec::decode<VocabTerm>(R"({"id":"t","language":"klingon","lemma":"Qapla'","pos":"INTJ"})");
    EXPECT_EQ(term.language, "klingon");
    EXPECT_EQ(testing_support::roundTripped(term), term);
    for (const char* name : {"vocab/vocab_term_korean.json", "vocab/vocab_term_pattern.json"}) {
        SCOPED_TRACE(name);
        auto decoded = codec::decode<VocabTerm>(fixture(name));
        EXPECT_EQ(testing_support::roundTripped(decoded), decoded);
    }
}

// ---------------------------------------------------------------------------------------------
// Senses, glosses, example sentences

TEST(VocabTermMeaning, DecodesTheSenseWithItsGlossAndExamples) {
    auto meaning = codec::decode<VocabTermMeaning>(fixture("vocab/vocab_term_meaning.json"));
    EXPECT_EQ(meaning.id, "vm-gada-1");
    EXPECT_EQ(meaning.vocabTermId, "vt-gada");
    EXPECT_EQ(meaning.senseOrder, 0);
    EXPECT_EQ(meaning.senseKey, "gada.move");
    EXPECT_EQ(meaning.frequency, 3);
    // The field has a trailing underscore because register is a reserved word in C++. The JSON key
    // has none, which is why the encoded object is looked up by key below.
    EXPECT_EQ(meaning.register_, "neutral");
    EXPECT_EQ(meaning.domain, "everyday");
    ASSERT_TRUE(meaning.translation);
    EXPECT_EQ(meaning.translation->translations, (std::vector<std::string>{"to go", "to leave"}));
    ASSERT_TRUE(meaning.translation->exampleSentences);
    EXPECT_EQ(meaning.translation->exampleSentences->at(1), (ExampleSentence{"어디 가요?", "Where are you going?"}));
    EXPECT_FALSE(meaning.translationInTargetLanguage);

    auto encoded = codec::encodeToValue(meaning);
    // Fatal, because the next line dereferences the pointer that find returned.
    ASSERT_NE(encoded.find("register"), nullptr);
    EXPECT_EQ(encoded.find("register")->asString(), "neutral");
    EXPECT_EQ(testing_support::roundTripped(meaning), meaning);
}

TEST(VocabTermMeaning, MinimalSenseEncodesExactlyItsRequiredKeys) {
    auto meaning =
        codec::decode<VocabTermMeaning>(R"({"id":"m","vocab_term_id":"t","sense_order":1,"frequency":null})");
    EXPECT_FALSE(meaning.frequency);
    EXPECT_EQ(testing_support::keysOf(codec::encodeToValue(meaning)),
              (std::vector<std::string>{"id", "sense_order", "vocab_term_id"}));

    // Zero is a real frequency: it is written out, and it makes the meaning differ from one whose
    // frequency is absent.
    auto zero = codec::decode<VocabTermMeaning>(R"({"id":"m","vocab_term_id":"t","sense_order":1,"frequency":0})");
    EXPECT_EQ(zero.frequency, 0);
    EXPECT_EQ(codec::encodeToValue(zero).find("frequency")->asInt64(), 0);
    EXPECT_NE(zero, meaning);
}

TEST(VocabTermMeaning, MalformedSensesFailWithTheKeyThatBroke) {
    const JSONValue base = fixtureValue("vocab/vocab_term_meaning.json");
    // The two ways a number can be wrong give different kinds: the text "3" is a typeMismatch,
    // while 1.5 is a number that does not fit a whole-number field and gives dataCorrupted. A
    // single string is not wrapped into a one-element list of translations. Failures in an example
    // sentence report the whole route, including the index of the sentence.
    const std::vector<DecodeFailure> cases = {
        {"sense order missing", edited(base, {"sense_order"}, std::nullopt), "keyNotFound", "senseOrder"},
        {"vocab term id null", edited(base, {"vocab_term_id"}, nullptr), "valueNotFound", "vocabTermId"},
        {"frequency a string", edited(base, {"frequency"}, "3"), "typeMismatch", "frequency"},
        {"sense order fractional", edited(base, {"sense_order"}, 1.5), "dataCorrupted", "senseOrder"},
        {"gloss without translations", edited(base, {"translation", "translations"}, std::nullopt), "keyNotFound",
         "translation \u2192 translations"},
        {"gloss translations a single string", edited(base, {"translation", "translations"}, "to go"), "typeMismatch",
         "translation \u2192 translations"},
        {"gloss without locale", edited(base, {"translation", "locale"}, std::nullopt), "keyNotFound",
         "translation \u2192 locale"},
        {"example without translation",
         edited(base, {"translation", "example_sentences", "1", "translation"}, std::nullopt), "keyNotFound",
         "translation \u2192 exampleSentences \u2192 Index 1 \u2192 translation"},
        {"example original null", edited(base, {"translation", "example_sentences", "0", "original"}, nullptr),
         "valueNotFound", "translation \u2192 exampleSentences \u2192 Index 0 \u2192 original"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<VocabTermMeaning>(failure);
}

TEST(VocabTermMeaning, ListsCompareInOrderAndEmptyDiffersFromAbsent) {
    const auto meaning = codec::decode<VocabTermMeaning>(fixture("vocab/vocab_term_meaning.json"));

    // Translations are an ordered list, so the same two glosses swapped make a different meaning.
    auto swapped = meaning;
    std::swap(swapped.translation->translations[0], swapped.translation->translations[1]);
    EXPECT_NE(swapped, meaning);

    auto noExamples = meaning;
    noExamples.translation->exampleSentences.reset();
    auto emptyExamples = meaning;
    // Calling emplace without arguments makes the optional hold an empty list, in contrast to the
    // reset above. The two compare unequal and encode differently, as [] and as no key.
    emptyExamples.translation->exampleSentences.emplace();
    EXPECT_NE(noExamples, emptyExamples);
    EXPECT_NE(codec::encode(emptyExamples).find(R"("example_sentences":[])"), std::string::npos);
    EXPECT_EQ(codec::encode(noExamples).find("example_sentences"), std::string::npos);

    // The gloss has its own copy of the meaning's id. Decoding does not compare the two, so a
    // gloss that names another meaning is accepted and survives the round trip.
    auto otherOwner = meaning;
    otherOwner.translation->vocabTermMeaningId = "vm-someone-else";
    EXPECT_EQ(testing_support::roundTripped(otherOwner), otherOwner);
}

// ---------------------------------------------------------------------------------------------
// Uses and conjugation walk-throughs

TEST(VocabUse, DecodesAFullUse) {
    auto use = codec::decode<VocabUse>(fixture("contracts/VocabUse.json"));
    EXPECT_EQ(use.id, "vu-gasseoyo");
    EXPECT_EQ(use.text, "갔어요");
    EXPECT_EQ(use.role, "main verb");
    EXPECT_EQ(use.features, (std::map<std::string, std::string>{{"tense", "past"}, {"formality", "polite"}}));
    // Presence is asserted level by level, as both the walk-through and its lists are optional and
    // are dereferenced right after.
    ASSERT_TRUE(use.conjugation);
    ASSERT_TRUE(use.conjugation->steps);
    EXPECT_EQ(use.conjugation->steps->size(), 3u);
    EXPECT_EQ(use.conjugation->steps->at(1).explanation, "Add the past marker.");
    ASSERT_TRUE(use.conjugation->components);
    EXPECT_EQ(use.conjugation->components->at(1).name, "past marker");
    ASSERT_TRUE(use.term);
    EXPECT_EQ(use.term->lemma, "가다");
    ASSERT_TRUE(use.meaning);
    // The count is a field of its own and is not derived: it says 2 while the use carries a single
    // meaning.
    EXPECT_EQ(use.totalMeaningsCount, 2);
    ASSERT_TRUE(use.tutorAnnotation);
    EXPECT_EQ(use.tutorAnnotation->note, "Past polite.");
    EXPECT_EQ(use.contextualTranslation, "went");
    ASSERT_TRUE(use.conjugationComponentTerms);
    EXPECT_EQ(use.conjugationComponentTerms->size(), 1u);
    EXPECT_EQ(use.thumbnailUrl, "https://img.example/gada.jpg");
    EXPECT_EQ(testing_support::roundTripped(use), use);
}

TEST(VocabUse, MinimalUseEncodesExactlyItsFourRequiredKeys) {
    auto use = codec::decode<VocabUse>(R"({"id":"u","text":"go","pos":"VERB","total_meanings_count":0,"role":null})");
    EXPECT_FALSE(use.role);
    EXPECT_FALSE(use.term);
    // The role was given as null and is missing here, so four of the five keys read are written.
    // The zero count stays, because it is a required value.
    EXPECT_EQ(testing_support::keysOf(codec::encodeToValue(use)),
              (std::vector<std::string>{"id", "pos", "text", "total_meanings_count"}));
}

TEST(VocabUse, MalformedUsesFailWithTheKeyThatBroke) {
    const JSONValue base = fixtureValue("contracts/VocabUse.json");
    // Feature names are data and not fields, so they appear in the path as they are: a number
    // under "tense" is reported at features, then tense. The nested term, meaning and annotation
    // keep their own required keys even though the use itself may leave them out; once such an
    // object is present it has to be complete.
    const std::vector<DecodeFailure> cases = {
        {"count missing", edited(base, {"total_meanings_count"}, std::nullopt), "keyNotFound", "totalMeaningsCount"},
        {"text null", edited(base, {"text"}, nullptr), "valueNotFound", "text"},
        {"role a number", edited(base, {"role"}, 4), "typeMismatch", "role"},
        {"features with a number", edited(base, {"features", "tense"}, 1), "typeMismatch", "features \u2192 tense"},
        {"step without explanation", edited(base, {"conjugation", "steps", "0", "explanation"}, std::nullopt),
         "keyNotFound", "conjugation \u2192 steps \u2192 Index 0 \u2192 explanation"},
        {"component without position", edited(base, {"conjugation", "components", "1", "position"}, std::nullopt),
         "keyNotFound", "conjugation \u2192 components \u2192 Index 1 \u2192 position"},
        {"term without lemma", edited(base, {"term", "lemma"}, std::nullopt), "keyNotFound", "term \u2192 lemma"},
        {"meaning without sense order", edited(base, {"meaning", "sense_order"}, std::nullopt), "keyNotFound",
         "meaning \u2192 senseOrder"},
        {"annotation without locale", edited(base, {"tutor_annotation", "locale"}, std::nullopt), "keyNotFound",
         "tutorAnnotation \u2192 locale"},
        {"component term with unknown type", edited(base, {"conjugation_component_terms", "0", "type"}, "word"),
         "dataCorrupted", "conjugationComponentTerms \u2192 Index 0 \u2192 type"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<VocabUse>(failure);
}

// Nothing in a walk-through is required, so an empty object is valid input, equals a default-built
// value and is written as an empty object again.
TEST(VocabUseConjugation, EmptyObjectDecodesToAnEmptyWalkThrough) {
    auto empty = codec::decode<VocabUseConjugation>("{}");
    EXPECT_EQ(empty, (VocabUseConjugation{}));
    EXPECT_EQ(codec::encode(empty), "{}");

    // An empty list of steps is not the same as no steps, and the difference survives encoding.
    auto emptySteps = codec::decode<VocabUseConjugation>(R"({"steps":[]})");
    EXPECT_NE(emptySteps, empty);
    EXPECT_EQ(codec::encode(emptySteps), R"({"steps":[]})");

    // A component needs no term id, explanation or name; the four keys given here are enough.
    auto component =
        codec::decode<VocabUseConjugationComponent>(R"({"lemma":"다","pos":"EF","surface_form":"다","position":2})");
    EXPECT_FALSE(component.vocabTermId);
    EXPECT_FALSE(component.explanation);
    EXPECT_FALSE(component.name);
}

TEST(VocabUseConjugationComponent, IdIsTermIdOrLemmaThenHashThenPosition) {
    struct Case {
        std::optional<std::string> vocabTermId;
        std::string lemma;
        std::int64_t position;
        std::string id;
    };
    // The lemma stands in for the term id only when that id is absent. An empty id is used as it
    // is, so position 1 gives "#1" and not the lemma before the hash. Negative and two-digit
    // positions are written out in full, as in "x#-3" and "vt#12".
    const std::vector<Case> cases = {
        {"vt-gada", "가다", 0, "vt-gada#0"}, {std::nullopt, "았", 1, "았#1"}, {"", "았", 1, "#1"},
        {std::nullopt, "x", -3, "x#-3"},     {"vt", "", 12, "vt#12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The surface form "s" and the part of speech are filled in to show that neither enters
        // the id.
        VocabUseConjugationComponent component{c.vocabTermId, c.lemma, "POS", "s", c.position, {}, {}};
        EXPECT_EQ(component.id(), c.id);
    }
}

TEST(VocabUse, TrimmedTextDropsPunctuationAtTheEndsOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"¿Qué?", "Qué"},          {"I'm", "I'm"},  {" ¡hola! ", " ¡hola! "},
        {"\"quoted,\"", "quoted"}, {"...", ""},     {"", ""},
        {"「行く」", "行く"},      {"e.g.", "e.g"}, {"$5", "$5"},  // a currency sign is a symbol, not punctuation
    };
    for (const auto& [text, trimmed] : cases) {
        SCOPED_TRACE(text);
        VocabUse use{};
        use.text = text;
        EXPECT_EQ(use.trimmedText(), trimmed);
    }
}

TEST(VocabUse, LemmaIfDifferentIgnoresCasePunctuationAndOuterSpace) {
    struct Case {
        std::string name;
        // Absence stands for a use without a term, not for a term without a lemma.
        std::optional<std::string> lemma;  // no term when absent
        std::string text;
        std::optional<std::string> expected;
    };
    // Both sides are reduced before they are compared: punctuation comes off the ends first, then
    // outer space, and case is ignored. The order matters. In " . " the spaces shield the full
    // stop from the first step, so "." remains and counts as a lemma, whereas "?!" is reduced to
    // nothing and gives no result. Likewise "go! " keeps its mark, becomes "go!" and differs from
    // "go". The value returned is the stored lemma with its own case and spaces, not the reduced
    // form.
    const std::vector<Case> cases = {
        {"no term", std::nullopt, "went", std::nullopt},
        {"capital and trailing comma", "go", "Go,", std::nullopt},
        {"empty lemma", "", "went", std::nullopt},
        {"whitespace lemma", "  \n", "went", std::nullopt},
        {"punctuation lemma", "?!", "went", std::nullopt},
        {"full stop between spaces", " . ", "went", " . "},
        {"full stop between spaces against the same", " . ", "\t. ", std::nullopt},
        {"a lone full stop trims to nothing", " . ", ".", " . "},
        {"conjugated", "가다", "갔어요", "가다"},
        {"lemma kept as stored", "Be", "am", "Be"},
        {"punctuation before a trailing space stays", "go", "go! ", "go"},
        {"canonically equivalent", kGaDecomposed, kGaComposed, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VocabUse use{};
        use.text = c.text;
        // The lemma is the third positional member, and the term is set only for the rows that
        // have one.
        if (c.lemma) use.term = VocabTerm{"t", {}, *c.lemma, "VERB", {}, {}, {}, {}, {}, {}};
        EXPECT_EQ(use.lemmaIfDifferent(), c.expected);
    }
}

TEST(VocabUse, FeatureOrderDoesNotCountButEveryOtherFieldDoes) {
    // The same two features are given in opposite order. They land in a map sorted by key, so the
    // order in the JSON is gone after decoding, and both equality and hash agree.
    auto a = codec::decode<VocabUse>(
        R"({"id":"u","text":"went","pos":"VERB","total_meanings_count":1,"features":{"tense":"past","register":"x"}})");
    auto b = codec::decode<VocabUse>(
        R"({"id":"u","text":"went","pos":"VERB","total_meanings_count":1,"features":{"register":"x","tense":"past"}})");
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<VocabUse>{}(a), std::hash<VocabUse>{}(b));

    auto otherCount = a;
    otherCount.totalMeaningsCount = 2;
    EXPECT_NE(otherCount, a);
    auto otherFeature = a;
    (*otherFeature.features)["tense"] = "present";
    EXPECT_NE(otherFeature, a);
    auto noFeatures = a;
    noFeatures.features.reset();
    EXPECT_NE(noFeatures, a);
    auto emptyFeatures = a;
    // A present but empty map, compared with the absent one above.
    emptyFeatures.features.emplace();
    EXPECT_NE(emptyFeatures, noFeatures);
}

// A decoded map can hold two keys that are the same text in two forms; equality must still be
// symmetric and agree with hashing, whichever side holds them.
TEST(VocabUse, FeatureKeysInTwoFormsCompareSymmetrically) {
    const std::string composedKey = "\xC3\xA9";     // é
    const std::string decomposedKey = "e\xCC\x81";  // e + combining acute
    // Splices the features object into an otherwise fixed use, so two results can differ in their
    // features alone.
    auto withFeatures = [](std::string json) {
        return codec::decode<VocabUse>(R"({"id":"u","text":"t","pos":"X","total_meanings_count":1,"features":)" + json +
                                       "}");
    };
    // The map orders its keys by bytes, so both spellings of é stay as separate entries; the size
    // check below confirms it before the comparisons rely on it.
    auto twoForms = withFeatures("{\"" + composedKey + "\":\"x\",\"" + decomposedKey + "\":\"x\"}");
    auto otherKey = withFeatures("{\"" + composedKey + "\":\"x\",\"z\":\"x\"}");
    ASSERT_EQ(twoForms.features->size(), 2u);
    // Both maps have two entries. Looking up each left key on the right would succeed from this
    // side, as both forms of é match the single é there, yet fail from the other side, where z has
    // no partner. Comparing in both directions catches such a one-way check.
    EXPECT_NE(twoForms, otherKey);
    EXPECT_NE(otherKey, twoForms);

    auto oneForm = withFeatures("{\"" + decomposedKey + "\":\"x\"}");
    // Whether two spellings equal one is left open; what is required is the same answer from both
    // sides and, if that answer is yes, the same hash.
    EXPECT_EQ(twoForms == oneForm, oneForm == twoForms);
    if (twoForms == oneForm) {
        EXPECT_EQ(std::hash<VocabUse>{}(twoForms), std::hash<VocabUse>{}(oneForm));
    }

    // Three keys each, where a key of one side merely resembles a key of the other.
    auto a = withFeatures("{\"" + composedKey + "\":\"x\",\"" + decomposedKey + "\":\"x\",\"z\":\"x\"}");
    auto b = withFeatures("{\"" + composedKey + "\":\"x\",\"z\":\"x\",\"z\\u0301\":\"x\"}");
    EXPECT_NE(a, b);
    EXPECT_NE(b, a);
}

TEST(VocabUse, TextComparesByCanonicalEquivalence) {
    // Value-initialised uses with only the text set, so nothing else can influence the result.
    VocabUse composed{};
    composed.text = kGaComposed;
    VocabUse decomposed{};
    decomposed.text = kGaDecomposed;
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<VocabUse>{}(composed), std::hash<VocabUse>{}(decomposed));
    VocabUse other{};
    // A different syllable that differs in the last byte: equivalence joins spellings of the same
    // text, not text that merely looks similar.
    other.text = "\xEA\xB0\x81";  // 각
    EXPECT_NE(composed, other);
}

}  // namespace

}  // namespace vocabulary_tests
