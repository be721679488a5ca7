#include "Models/Vocabulary/VocabPreviews.hpp"

namespace VocabPreviews {

VocabTerm koreanVerb() {
    return {"vt-preview-gada", "korean", "가다", "verb", "go", VocabTermType::term, "ka-da", "A1", {}, {}};
}

VocabTerm englishI() {
    return {"vt-preview-i", "english", "I", "PRON", "", VocabTermType::term, {}, {}, {}, {}};
}

VocabTerm englishBe() {
    return {"vt-preview-be", "english", "be", "AUX", "", VocabTermType::term, {}, {}, {}, {}};
}

VocabTerm englishGo() {
    return {"vt-preview-go", "english", "go", "VERB", "", VocabTermType::term, {}, {}, {}, {}};
}

VocabTerm englishIm() {
    auto i = englishI();
    i.surfaceForm = "I";
    auto be = englishBe();
    be.surfaceForm = "am";
    return {"vt-preview-im", "english", "I'm", "PRON", "", VocabTermType::pattern, {}, {}, {},
            std::vector<VocabTerm>{i, be}};
}

std::vector<ExampleSentence> exampleSentences() {
    return {{"학교에 가요.", "I go to school."}, {"지금 가야 돼요.", "I have to leave now."}};
}

namespace {

VocabTermMeaningLocalized gloss(std::string meaningId, std::vector<std::string> translations,
                                std::optional<std::string> description,
                                std::optional<std::vector<ExampleSentence>> examples) {
    return {meaningId + "-en", meaningId, "en", std::move(translations), std::move(description), std::move(examples)};
}

}  // namespace

VocabTermMeaning basicMeaning() {
    return {"vm-preview-gada-basic", "vt-preview-gada", 0, {}, {}, {}, {},
            gloss("vm-preview-gada-basic", {"to go"}, {}, {}), {}};
}

VocabTermMeaning fullMeaning() {
    return {"vm-preview-gada-full", "vt-preview-gada", 0, "gada.move", 3, "neutral", {},
            gloss("vm-preview-gada-full", {"to go", "to leave"}, "To move from one place towards another.",
                  exampleSentences()),
            {}};
}

VocabTermMeaning secondMeaning() {
    return {"vm-preview-gada-leave", "vt-preview-gada", 1, {}, 1, {}, {},
            gloss("vm-preview-gada-leave", {"to leave", "to depart"}, "To set off from where one is.", {}), {}};
}

TutorVocabAnnotation verbAnnotation() {
    return {"tva-preview-gada", "tutor-preview", "vt-preview-gada", "vm-preview-gada-full", {}, "en",
            "The everyday verb for going anywhere; the past form is 갔어요.", "가 sounds like \"go\".", {}, {}};
}

TutorVocabAnnotation placeAnnotation() {
    return {"tva-preview-place", "tutor-preview", "vt-preview-hongdae", {}, {}, "en",
            "A neighbourhood in Seoul known for music and street life.", {}, {}, {}};
}

VocabUseConjugation pastPoliteSteps() {
    return {"past", "polite",
            std::vector<VocabUseConjugationStep>{{"가다 → 가", "Drop 다 to find the stem."},
                                                 {"가 + 았 = 갔", "Add the past marker; the vowels merge."},
                                                 {"갔 + 어요 = 갔어요", "Add the polite ending."}},
            {}};
}

VocabUseConjugation promiseEndingSteps() {
    return {{}, "polite",
            std::vector<VocabUseConjugationStep>{{"가다 → 가", "Drop 다 to find the stem."},
                                                 {"가 + ㄹ게요 = 갈게요", "Add the promise ending."}},
            {}};
}

VocabUseConjugation presentPoliteStep() {
    return {"present", "polite", std::vector<VocabUseConjugationStep>{{"가 + 아요 = 가요", "Add the polite ending."}},
            {}};
}

VocabUseConjugation pastPoliteComponents() {
    return {"past", "polite", {},
            std::vector<VocabUseConjugationComponent>{
                {"vt-preview-gada", "가다", "VERB", "가", 0, "The stem of the verb.", "stem"},
                {{}, "았", "EP", "ㅆ", 1, "Marks the past.", "past marker"}}};
}

std::vector<VocabUse> uses() {
    auto use = [](std::string id, std::string text, std::string pos) {
        VocabUse u{};
        u.id = std::move(id);
        u.text = std::move(text);
        u.pos = std::move(pos);
        u.totalMeaningsCount = 2;
        return u;
    };
    auto dictionary = use("vu-preview-gada", "가다", "VERB");
    dictionary.role = "main verb";
    dictionary.term = koreanVerb();
    dictionary.meaning = fullMeaning();

    auto past = use("vu-preview-gasseoyo", "갔어요", "VERB");
    past.role = "main verb";
    past.features = std::map<std::string, std::string>{{"tense", "past"}, {"formality", "polite"}};
    past.conjugation = pastPoliteSteps();
    past.term = koreanVerb();
    past.meaning = fullMeaning();
    past.tutorAnnotation = verbAnnotation();
    past.contextualTranslation = "went";

    auto promise = use("vu-preview-galgeyo", "갈게요", "VERB");
    promise.role = "main verb";
    promise.features = std::map<std::string, std::string>{{"formality", "polite"}, {"register", "spoken"}};
    promise.conjugation = promiseEndingSteps();
    promise.term = koreanVerb();
    promise.meaning = secondMeaning();
    promise.tutorAnnotation = verbAnnotation();
    promise.contextualTranslation = "I'll go";

    auto present = use("vu-preview-gayo", "가요", "VERB");
    present.conjugation = presentPoliteStep();
    present.term = koreanVerb();
    present.meaning = basicMeaning();

    auto components = use("vu-preview-gasseoyo-parts", "갔어요", "VERB");
    components.conjugation = pastPoliteComponents();
    components.term = koreanVerb();
    components.conjugationComponentTerms = std::vector<VocabTerm>{koreanVerb()};

    auto gonna = use("vu-preview-gonna", "gonna", "VERB");
    gonna.term = englishGo();
    gonna.contextualTranslation = "going to";

    auto im = use("vu-preview-im", "I'm", "PRON");
    im.role = "subject";
    im.term = englishIm();
    im.conjugationComponentTerms = std::vector<VocabTerm>{englishI(), englishBe()};

    return {dictionary, past, promise, present, components, gonna, im};
}

std::vector<GrammarPattern> grammarPatterns() {
    GrammarPattern topic{"gp-topic-marker", "korean", "Topic marker 은/는", 5, "A1",
                         GrammarPatternLocalized{"gpl-topic-marker-en", "gp-topic-marker", "en",
                                                 {"topic marker", "as for"},
                                                 "Marks what the sentence is about.",
                                                 std::vector<ExampleSentence>{{"저는 학생이에요.", "I am a student."}}}};
    GrammarPattern negation{"gp-negation-marker", "english", "negation_not", 3, "A2",
                            GrammarPatternLocalized{"gpl-negation-marker-ko", "gp-negation-marker", "ko", {"부정"},
                                                    "동사 앞에 not을 붙여 부정해요.",
                                                    std::vector<ExampleSentence>{{"안 가요.", "I am not going."}}}};
    GrammarPattern pastPerfect{"gp-past-perfect", "english", "past_perfect", 1, "CEFR B1",
                               GrammarPatternLocalized{"gpl-past-perfect-ko", "gp-past-perfect", "ko",
                                                       {"과거완료"}, {},
                                                       std::vector<ExampleSentence>{
                                                           {"이미 떠났었어요.", "They had already left."}}}};
    GrammarPattern unlocalized{"gp-unlocalized", "english", "Present continuous", {}, {}, {}};
    return {topic, negation, pastPerfect, unlocalized};
}

std::vector<GrammarUse> grammarUses() {
    auto patterns = grammarPatterns();
    return {{"gu-preview-topic", {0, 1}, patterns[0]},
            {"gu-preview-negation", {0}, patterns[1]},
            {"gu-preview-past-perfect", {0}, patterns[2]},
            {"gu-preview-unlocalized", {0}, patterns[3]}};
}

std::vector<EnrichedVocabTerm> enrichedTerms() {
    EnrichedVocabTerm annotated{koreanVerb(), {fullMeaning(), secondMeaning()}, {}, verbAnnotation(), {}, {}, 3, {},
                                {}, true, {}, fullMeaning().id};
    EnrichedVocabTerm saved{koreanVerb(), {basicMeaning()}, {}, {}, {}, {}, 1, {}, {}, true, {}, {}};
    EnrichedVocabTerm unsaved{koreanVerb(), {secondMeaning()}, {}, {}, {}, {}, 1, {}, {}, false, {}, {}};
    return {annotated, saved, unsaved};
}

}  // namespace VocabPreviews
