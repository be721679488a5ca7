/*
 * Checks the section type enum against one table of expected values, then the places where its
 * parses and names depart from that table. There are two parses: a strict one, which decoding
 * follows, and a lenient one for server text that also takes a legacy name. Display names come
 * from a replaceable string provider with English as the fallback, and guided input changes its
 * name depending on the lesson passed in. The provider is shared state, so the test that installs
 * one must clear it again.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Foundation/Localization.hpp"
#include "Models/Lessons/LessonSectionType.hpp"
#include "Models/Lessons/TutorLesson.hpp"
#include "support/RecordTests.hpp"

namespace lesson_section_type_tests {
namespace {

// What one section must give in each direction. The wire text serves for both parses and for the
// encoded form, and title is also the expected label.
struct Row {
    LessonSectionType section;
    std::string wire;
    std::string title;
    std::string continueTitle;
    AssetImage icon;
};

const std::vector<Row>& rows() {
    using PhosphorIcons::Weight;
    // The order of rows matters: the table test compares them by index with
    // allLessonSectionTypes(). Being static, the table is built once and the returned reference
    // stays valid.
    static const std::vector<Row> table = {
        {LessonSectionType::guidedInput, "guided_input", "Watch", "Continue to Watch",
         AssetImage::glyph(PhosphorIcon::play, Weight::fill)},
        {LessonSectionType::shadowing, "shadowing", "Speak", "Continue to Speak",
         AssetImage::glyph(PhosphorIcon::microphone, Weight::fill)},
        {LessonSectionType::speaking, "speaking", "Practice", "Continue to Practice",
         AssetImage::glyph(PhosphorIcon::chatCircleText, Weight::fill)},
        {LessonSectionType::conversation, "conversation", "Talk", "Continue to Talk", AssetImage::named("talk")},
        {LessonSectionType::learn, "learn", "Learn", "Continue to Learn",
         AssetImage::glyph(PhosphorIcon::star, Weight::fill)},
        {LessonSectionType::listen, "listen", "Listen", "Continue to Listen",
         AssetImage::glyph(PhosphorIcon::headphones, Weight::fill)},
    };
    return table;
}

TEST(LessonSectionType, TableOfWireValuesNamesAndIcons) {
    // The loop indexes both lists by the same i, so the test stops here if their lengths differ.
    ASSERT_EQ(allLessonSectionTypes().size(), rows().size());
    for (std::size_t i = 0; i < rows().size(); ++i) {
        const Row& row = rows()[i];
        SCOPED_TRACE(row.wire);
        EXPECT_EQ(allLessonSectionTypes()[i], row.section);
        EXPECT_EQ(rawValue(row.section), row.wire);
        EXPECT_EQ(lessonSectionTypeFromRawValue(row.wire), row.section);
        EXPECT_EQ(lessonSectionTypeFromServerValue(row.wire), row.section);
        EXPECT_EQ(title(row.section), row.title);
        EXPECT_EQ(label(row.section), row.title);
        EXPECT_EQ(continueTitle(row.section), row.continueTitle);
        EXPECT_EQ(icon(row.section), row.icon);
        // A section encodes as a bare JSON string, hence the quotes added around the wire text.
        EXPECT_EQ(codec::encode(row.section), "\"" + row.wire + "\"");
        EXPECT_EQ(codec::decode<LessonSectionType>("\"" + row.wire + "\""), row.section);
    }
    // Only the conversation section shows a picture that is not an icon-set glyph.
    EXPECT_EQ(icon(LessonSectionType::conversation).interpolation, AssetImage::Interpolation::standard);
    EXPECT_EQ(icon(LessonSectionType::guidedInput).name, "play-fill");
}

// Of these texts, the two parses disagree on "ai_conversation" alone: the strict one rejects it
// and the lenient one reads it as conversation. Neither trims spaces, ignores case or accepts the
// enumerator's own name, so "speaking " and "guidedInput" fail in both.
TEST(LessonSectionType, StrictAndLenientParses) {
    struct Case {
        std::string text;
        std::optional<LessonSectionType> strict;
        std::optional<LessonSectionType> lenient;
    };
    for (const Case& c : std::vector<Case>{
             {"ai_conversation", std::nullopt, LessonSectionType::conversation},
             {"learn", LessonSectionType::learn, LessonSectionType::learn},
             {"Shadowing", std::nullopt, std::nullopt},
             {"GUIDED_INPUT", std::nullopt, std::nullopt},
             {"speaking ", std::nullopt, std::nullopt},
             {"guidedInput", std::nullopt, std::nullopt},
             {"AI_CONVERSATION", std::nullopt, std::nullopt},
             {"", std::nullopt, std::nullopt},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lessonSectionTypeFromRawValue(c.text), c.strict);
        EXPECT_EQ(lessonSectionTypeFromServerValue(c.text), c.lenient);
    }
}

TEST(LessonSectionType, DecodingIsStrict) {
    // The legacy name fails here although the lenient parse knows it. The expected path is empty
    // because the section is the root of the document, not a member of a record.
    expectDecodeFailure<LessonSectionType>({"legacy conversation", "\"ai_conversation\"", "dataCorrupted", ""});
    expectDecodeFailure<LessonSectionType>({"case name", "\"guidedInput\"", "dataCorrupted", ""});
    expectDecodeFailure<LessonSectionType>({"a number", "3", "typeMismatch", ""});
    EXPECT_EQ(codec::encode(LessonSectionType::conversation), "\"conversation\"");
}

TEST(LessonSectionType, HashesByCase) {
    std::unordered_set<LessonSectionType> sections{LessonSectionType::shadowing, LessonSectionType::shadowing,
                                                   LessonSectionType::listen};
    EXPECT_EQ(sections.size(), 2u);
}

TEST(LessonSectionType, DisplayNamesFollowTheStringTable) {
    // The keys are not uniform: shadowing is looked up under a dotted key, guided input under its
    // English text "Watch". The "Speak" entry is a trap that would surface in the title if
    // shadowing were looked up by its English text.
    Localization::setProvider([](std::string_view key, std::string_view table) -> std::optional<std::string> {
        if (table != "Localizable") return std::nullopt;
        if (key == "lesson.section.shadowing.label") return "따라 말하기";
        if (key == "Watch") return "보기";
        if (key == "Speak") return "wrong key";
        return std::nullopt;
    });
    EXPECT_EQ(title(LessonSectionType::shadowing), "따라 말하기");
    EXPECT_EQ(label(LessonSectionType::guidedInput), "보기");
    // The provider returns nothing for this section, so the English name is used.
    EXPECT_EQ(title(LessonSectionType::listen), "Listen");
    // The continue texts are keys the interface resolves, never looked up here.
    EXPECT_EQ(continueTitle(LessonSectionType::guidedInput), "Continue to Watch");
    // Without this reset, later tests in the same process would see the Korean names. The checks
    // above are EXPECTs, so a failed one still reaches this line.
    Localization::setProvider({});
}

// A lesson with sections of these types and explanations with these drills-only marks.
TutorLesson lessonWith(std::vector<std::string> sectionTypes, std::optional<std::vector<bool>> drillsOnly) {
    TutorLesson lesson;
    // The list is created before it is filled, so a lesson given no section types has an empty
    // list rather than an absent one.
    lesson.sections.emplace();
    for (auto& type : sectionTypes) lesson.sections->push_back(LessonSection{.type = std::move(type)});
    // With std::nullopt the explanations stay absent, which differs from an empty list.
    if (drillsOnly) {
        lesson.tutorLessonExplanations.emplace();
        for (bool mark : *drillsOnly) lesson.tutorLessonExplanations->push_back(TutorExplanation{.isDrillsOnly = mark});
    }
    return lesson;
}

// Guided input is called "Learn" when three things hold: the lesson lists guided_input, it has no
// learn section of its own, and at least one explanation is not drills-only. The marks true and
// false together are enough, while a single true is not. Otherwise the name stays "Watch".
TEST(LessonSectionType, GuidedInputIsNamedLearnWhereItStandsInForLearning) {
    struct Case {
        std::string name;
        std::optional<TutorLesson> lesson;
        std::string guidedInputName;
    };
    const std::vector<Case> cases = {
        {"no lesson", std::nullopt, "Watch"},
        {"the lesson has its own learn section", lessonWith({"guided_input", "learn"}, std::vector<bool>{false}),
         "Watch"},
        {"only drills-only explanations", lessonWith({"guided_input", "shadowing"}, std::vector<bool>{true}), "Watch"},
        {"one spoken explanation", lessonWith({"guided_input", "shadowing"}, std::vector<bool>{true, false}), "Learn"},
        {"no explanations", lessonWith({"guided_input"}, std::nullopt), "Watch"},
        {"no guided input listed", lessonWith({"shadowing"}, std::vector<bool>{false}), "Watch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null pointer stands for having no lesson. Otherwise it points into the case itself,
        // which outlives the calls below.
        const TutorLesson* lesson = c.lesson ? &*c.lesson : nullptr;
        EXPECT_EQ(title(LessonSectionType::guidedInput, lesson), c.guidedInputName);
        EXPECT_EQ(label(LessonSectionType::guidedInput, lesson), c.guidedInputName);
        // Every other section keeps its own name whatever the lesson.
        for (const Row& row : rows()) {
            // Guided input is skipped because its name is the one that depends on the lesson, and
            // it was checked just above.
            if (row.section == LessonSectionType::guidedInput) continue;
            EXPECT_EQ(title(row.section, lesson), row.title);
            EXPECT_EQ(label(row.section, lesson), row.title);
        }
    }
}

}  // namespace
}  // namespace lesson_section_type_tests
