/*
 * Checks two records found within lessons: LessonSection, whose type is kept as free text, and
 * TutorAnnotation, in which each member may be absent. For sections the tests follow the text from
 * decoding to the parsed section type and on to the display name, which falls back to the text
 * itself when the type is unknown. For both records they check that absent members are not written
 * back, and that a member of the wrong type fails the whole record.
 */
#include <gtest/gtest.h>

#include "Models/Lessons/LessonSections.hpp"
#include "Models/Lessons/TutorLesson.hpp"
#include "support/RecordTests.hpp"

namespace lesson_sections_tests {
namespace {

LessonSection section(std::string type) { return LessonSection{.type = std::move(type)}; }

TEST(LessonSection, DecodesTheFullFixture) {
    const auto decoded = codec::decode<LessonSection>(fixture("contracts/LessonSection.json"));
    EXPECT_EQ(decoded.type, "shadowing");
    EXPECT_EQ(decoded.introVideoMuxPlaybackId, "Qm3vT8intro01");
    EXPECT_EQ(decoded.outroVideoUrl, "https://media.tavlio.app/lessons/l-301/shadowing-outro.mp4");
    EXPECT_EQ(decoded.sectionType(), LessonSectionType::shadowing);
}

// An unknown type is not an error: the text is kept and written back unchanged, and sectionType()
// gives nothing for it. A null intro_audio_url reads as absent, so it disappears from the encoded
// form.
TEST(LessonSection, TypeAloneDecodesAndEncodesBackAlone) {
    const auto decoded = codec::decode<LessonSection>(R"({"type":"natural_input","intro_audio_url":null})");
    EXPECT_EQ(decoded.type, "natural_input");
    EXPECT_FALSE(decoded.introAudioUrl || decoded.introVideoUrl || decoded.introVideoMuxPlaybackId ||
                 decoded.outroAudioUrl || decoded.outroVideoUrl || decoded.outroVideoMuxPlaybackId);
    EXPECT_EQ(codec::encode(decoded), R"({"type":"natural_input"})");
    EXPECT_EQ(decoded.sectionType(), std::nullopt);
}

TEST(LessonSection, MalformedSectionsFail) {
    const JSONValue base = fixtureValue("contracts/LessonSection.json");
    // A missing type and a null type are told apart, as keyNotFound and valueNotFound. The
    // optional members may be left out, but a value of the wrong type in them still fails the
    // section.
    const std::vector<DecodeFailure> cases = {
        {"no type", edited(base, {"type"}, std::nullopt), "keyNotFound", "type"},
        {"null type", edited(base, {"type"}, nullptr), "valueNotFound", "type"},
        {"type a number", edited(base, {"type"}, 2), "typeMismatch", "type"},
        {"intro video a number", edited(base, {"intro_video_url"}, 1), "typeMismatch", "introVideoUrl"},
        {"outro playback id an object", edited(base, {"outro_video_mux_playback_id"}, JSONValue::object()),
         "typeMismatch", "outroVideoMuxPlaybackId"},
    };
    for (const auto& failure : cases) expectDecodeFailure<LessonSection>(failure);
}

// When the strict parse fails, the name is made from the wire text: underscores become spaces, and
// each word gets a capital with the rest in lower case. So "SHADOWING" becomes "Shadowing", not
// "Speak", and "ai_conversation" becomes "Ai Conversation", not "Talk". Each underscore gives its
// own space, so "free__response" keeps two.
TEST(LessonSection, DisplayNamesUseTheStrictParseAndFallBackToTheWireText) {
    struct Case {
        std::string type;
        std::string name;
    };
    for (const Case& c : std::vector<Case>{{"guided_input", "Watch"},
                                           {"shadowing", "Speak"},
                                           {"conversation", "Talk"},
                                           {"ai_conversation", "Ai Conversation"},
                                           {"natural_input", "Natural Input"},
                                           {"SHADOWING", "Shadowing"},
                                           {"free__response", "Free  Response"},
                                           {"", ""}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(title(section(c.type)), c.name);
        EXPECT_EQ(label(section(c.type)), c.name);
    }
}

TEST(LessonSection, NamesWithinALesson) {
    TutorLesson lesson;
    // This lesson meets the conditions for calling guided input "Learn": it lists guided_input,
    // has no learn section, and its one explanation is not drills-only.
    lesson.sections = std::vector<LessonSection>{section("guided_input"), section("natural_input")};
    lesson.tutorLessonExplanations = std::vector<TutorExplanation>{TutorExplanation{.isDrillsOnly = false}};
    EXPECT_EQ(title(section("guided_input"), &lesson), "Learn");
    EXPECT_EQ(label(section("guided_input"), &lesson), "Learn");
    EXPECT_EQ(title(section("guided_input")), "Watch");
    // A null lesson gives the same name as leaving the argument out.
    EXPECT_EQ(title(section("guided_input"), nullptr), "Watch");
    EXPECT_EQ(title(section("natural_input"), &lesson), "Natural Input");
    // The lesson does not list this section. The name still comes from the wire text, so a lesson
    // does not bring in the lenient parse.
    EXPECT_EQ(label(section("ai_conversation"), &lesson), "Ai Conversation");
}

TEST(TutorAnnotation, DecodesTheFullFixtureInOrder) {
    const auto annotation = codec::decode<TutorAnnotation>(fixture("contracts/TutorAnnotation.json"));
    EXPECT_EQ(annotation.id, "ann-77");
    EXPECT_EQ(annotation.vocabAnnotationId, "tva-12");
    ASSERT_TRUE(annotation.reactions);
    // The vectors compare element by element, so this also checks that reactions keep the order of
    // the fixture.
    EXPECT_EQ(*annotation.reactions, (std::vector<ReactionSummary>{{"👍", 4, true}, {"🔥", 1, false}}));
}

TEST(TutorAnnotation, EmptyObjectDecodesWithNothingAndEncodesToAnEmptyObject) {
    const auto annotation = codec::decode<TutorAnnotation>("{}");
    EXPECT_FALSE(annotation.id || annotation.note || annotation.audioUrl || annotation.reactions ||
                 annotation.vocabAnnotationId);
    EXPECT_EQ(codec::encode(annotation), "{}");
    // An empty list of reactions is a value, not an absence.
    const auto empty = codec::decode<TutorAnnotation>(R"({"reactions":[]})");
    ASSERT_TRUE(empty.reactions);
    EXPECT_EQ(codec::encode(empty), R"({"reactions":[]})");
}

// Reactions are optional as a list, but each one present must be complete. Removing count from the
// second reaction fails the whole annotation, and the path gives its zero-based position, Index 1.
TEST(TutorAnnotation, ABadReactionFailsTheNote) {
    const JSONValue base = fixtureValue("contracts/TutorAnnotation.json");
    const std::vector<DecodeFailure> cases = {
        {"reaction without count", edited(base, {"reactions", "1", "count"}, std::nullopt), "keyNotFound",
         "reactions \u2192 Index 1 \u2192 count"},
        {"reactions an object", edited(base, {"reactions"}, JSONValue::object()), "typeMismatch", "reactions"},
        {"note a number", edited(base, {"note"}, 5), "typeMismatch", "note"},
    };
    for (const auto& failure : cases) expectDecodeFailure<TutorAnnotation>(failure);
}

}  // namespace
}  // namespace lesson_sections_tests
