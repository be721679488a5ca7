/*
 * Pins down how a LessonProgress record is read and written: which keys are required, how the
 * current section is chosen between a newer and a legacy key, which completed sections survive,
 * and which fault is reported when a record has several. Lenient cases start from a three-key
 * record and add members through minimalWith. Failure cases mostly start from the full fixture and
 * damage it through edited. The last tests of the first group cover encoding back and the
 * incompleteCurrentSection query.
 */
#include <gtest/gtest.h>

#include "Models/Lessons/LessonProgress.hpp"
#include "support/RecordTests.hpp"

namespace lesson_progress_tests {

using S = LessonSectionType;

namespace {

// These three ids are enough for a record to decode. A case built on them adds the member under
// test, so the outcome can be put down to that member.
constexpr const char* kMinimal = R"({"id":"p","user_id":"u","tutor_lesson_id":"l"})";

LessonProgress decoded(std::string_view json) { return codec::decode<LessonProgress>(json); }

// The minimal record with the given members added.
std::string minimalWith(std::initializer_list<std::pair<const std::string, JSONValue>> members) {
    // The text is parsed afresh on each call, so cases share no state. The result goes back to
    // text so that decoding starts from JSON, as it does for the fixtures.
    JSONValue value = codec::parseJSON(kMinimal);
    // A key that is already there is replaced, so a case may also override one of the three ids.
    for (const auto& [key, member] : members) value.asObject().insert_or_assign(key, member);
    return value.serialized();
}

TEST(LessonProgress, DecodesTheFullFixture) {
    const auto progress = decoded(fixture("lessons/lesson_progress_full.json"));
    EXPECT_EQ(progress.currentSection, S::conversation);  // "status" is not read beside it
    EXPECT_EQ(progress.updatedAt, DateFormat::makeDate(2025, 3, 7, 8, 2, 11));
    // ASSERT rather than EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(progress.comprehensionResponses);
    EXPECT_EQ((*progress.comprehensionResponses)[1].questionId, "cq-6");
    ASSERT_TRUE(progress.user);
    EXPECT_EQ(progress.user->id, progress.userId);
    EXPECT_EQ(progress.completedSections, (std::vector<S>{S::guidedInput, S::shadowing, S::speaking}));
}

// The presence of current_section, not its value, decides which key is read. With current_section
// null and status "speaking" the result is no section; status is consulted when the newer key is
// absent. Both keys accept "ai_conversation" as conversation, and unknown text under either gives
// no section.
TEST(LessonProgress, CurrentSectionAndItsLegacyKey) {
    struct Case {
        std::string name;
        std::string json;
        std::optional<S> section;
    };
    const std::vector<Case> cases = {
        {"null current section hides the legacy key",
         minimalWith({{"current_section", nullptr}, {"status", "speaking"}}), std::nullopt},
        {"a number counts as no section", minimalWith({{"current_section", 3}}), std::nullopt},
        {"an object counts as no section", minimalWith({{"current_section", JSONValue::object()}}), std::nullopt},
        {"a list counts as no section", minimalWith({{"current_section", JSONValue::array({"learn"})}}), std::nullopt},
        {"legacy conversation", minimalWith({{"current_section", "ai_conversation"}}), S::conversation},
        {"unknown text", minimalWith({{"current_section", "natural_input"}}), std::nullopt},
        {"current wins over legacy", minimalWith({{"current_section", "learn"}, {"status", "listen"}}), S::learn},
        {"legacy key alone", minimalWith({{"status", "ai_conversation"}}), S::conversation},
        {"legacy key null", minimalWith({{"status", nullptr}}), std::nullopt},
        {"legacy key unknown", minimalWith({{"status", "completed"}}), std::nullopt},
        {"neither", kMinimal, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoded(c.json).currentSection, c.section);
    }
    // Tolerance for odd types belongs to the newer key: current_section 3 reads as no section,
    // while status 7 fails the whole record.
    expectDecodeFailure<LessonProgress>(
        {"legacy key a number", minimalWith({{"status", 7}}), "typeMismatch", "status"});
}

// Completed sections are matched strictly, entry by entry. Of the five entries, "ai_conversation"
// and "reading" are dropped, though the first would be accepted as a current section. Order and
// duplicates are kept, which leaves guidedInput, shadowing, shadowing.
TEST(LessonProgress, CompletedSectionsKeepOnlyWireValues) {
    const auto progress = decoded(
        minimalWith({{"completed_sections",
                      JSONValue::array({"guided_input", "ai_conversation", "reading", "shadowing", "shadowing"})}}));
    EXPECT_EQ(progress.completedSections, (std::vector<S>{S::guidedInput, S::shadowing, S::shadowing}));
    EXPECT_TRUE(decoded(kMinimal).completedSections.empty());
    EXPECT_TRUE(decoded(minimalWith({{"completed_sections", nullptr}})).completedSections.empty());
    // Unknown text is skipped, but an entry that is not text fails the record. The index is the
    // zero-based position in the input, so the 2 after "learn" is reported at Index 1.
    expectDecodeFailure<LessonProgress>({"a number among them",
                                         minimalWith({{"completed_sections", JSONValue::array({"learn", 2})}}),
                                         "typeMismatch", "completedSections \u2192 Index 1"});
    expectDecodeFailure<LessonProgress>(
        {"not a list", minimalWith({{"completed_sections", "learn"}}), "typeMismatch", "completedSections"});
}

TEST(LessonProgress, StrictKeysFailInOrder) {
    const JSONValue base = fixtureValue("lessons/lesson_progress_full.json");
    // The error kind separates a wrong type from an unreadable value: "yesterday" is text that
    // does not parse as a date, so it is dataCorrupted, while the number 1 in a date is a
    // typeMismatch. The optional fifth field is the expected message.
    const std::vector<DecodeFailure> cases = {
        {"no lesson id", edited(base, {"tutor_lesson_id"}, std::nullopt), "keyNotFound", "tutorLessonId"},
        {"unreadable creation date", edited(base, {"created_at"}, "yesterday"), "dataCorrupted", "createdAt",
         "Unable to parse date string: yesterday"},
        {"answer without its choice",
         edited(base, {"comprehension_responses", "0", "selected_option_index"}, std::nullopt), "keyNotFound",
         "comprehensionResponses \u2192 Index 0 \u2192 selectedOptionIndex"},
        {"user without an id", edited(base, {"user", "id"}, std::nullopt), "keyNotFound", "user \u2192 id"},
        {"conversation id a number", edited(base, {"conversation_id"}, 5), "typeMismatch", "conversationId"},
        // The date comes before the section, so a bad date wins over a bad section.
        {"bad date and odd section", edited(codec::parseJSON(edited(base, {"updated_at"}, 1)), {"current_section"}, 4),
         "typeMismatch", "updatedAt"},
    };
    for (const auto& failure : cases) expectDecodeFailure<LessonProgress>(failure);
}

TEST(LessonProgress, WritesTheCurrentFormBack) {
    // Reading and writing turns the old form into the new one: status comes back as
    // current_section "conversation", and the unknown member extra is lost. completed_sections is
    // written even when empty, unlike the absent optional members.
    const auto legacy = decoded(minimalWith({{"status", "ai_conversation"}, {"extra", 1}}));
    EXPECT_EQ(
        codec::encode(legacy),
        R"({"id":"p","user_id":"u","tutor_lesson_id":"l","current_section":"conversation","completed_sections":[]})");
    const auto bare = decoded(kMinimal);
    // The keys are expected in alphabetical order here, whereas the text comparison above fixes
    // the order in which members are written.
    EXPECT_EQ(keysOf(codec::encodeToValue(bare)),
              (std::vector<std::string>{"completed_sections", "id", "tutor_lesson_id", "user_id"}));
    const auto full = decoded(fixture("lessons/lesson_progress_full.json"));
    const auto again = testing_support::roundTripped(full);
    EXPECT_EQ(again.completedSections, full.completedSections);
    EXPECT_EQ(again.createdAt, full.createdAt);
    // Comparing the encoded trees also covers the written members that are not compared one by one
    // above.
    EXPECT_EQ(codec::encodeToValue(again), codec::encodeToValue(full));
}

// The current section counts as incomplete until it appears among the completed ones. Speaking is
// returned while the list holds guidedInput and shadowing, and nothing is returned once speaking
// is added or when no section is current.
TEST(LessonProgress, IncompleteCurrentSection) {
    LessonProgress progress{.id = "p", .userId = "u", .tutorLessonId = "l"};
    EXPECT_EQ(progress.incompleteCurrentSection(), std::nullopt);
    progress.currentSection = S::speaking;
    progress.completedSections = {S::guidedInput, S::shadowing};
    EXPECT_EQ(progress.incompleteCurrentSection(), S::speaking);
    progress.completedSections.push_back(S::speaking);
    EXPECT_EQ(progress.incompleteCurrentSection(), std::nullopt);
}

}  // namespace

namespace {

// Of several faults the dates' come first, before the caption segment and the legacy section
// that precede them in the record.
TEST(LessonProgress, DatesAreReadBeforeTheSection) {
    const JSONValue base = fixtureValue("lessons/lesson_progress_full.json");
    // The newer key has to go first, since status is not read while current_section is present and
    // its fault would never show.
    const std::string noSection = edited(base, {"current_section"}, std::nullopt);
    // Each non-date fault appears once alone, to show that it fails by itself, and once beside a
    // bad date, where the date's path must be the one reported. The edits are parsed again between
    // steps because edited takes a value but returns text.
    const std::vector<DecodeFailure> cases = {
        {"bad legacy section alone", edited(codec::parseJSON(noSection), {"status"}, 7), "typeMismatch", "status"},
        {"bad date and bad legacy section",
         edited(codec::parseJSON(edited(codec::parseJSON(noSection), {"status"}, 7)), {"updated_at"}, 1),
         "typeMismatch", "updatedAt"},
        {"bad caption segment alone", edited(base, {"current_caption_segment_id"}, 5), "typeMismatch",
         "currentCaptionSegmentId"},
        {"bad date and bad caption segment",
         edited(codec::parseJSON(edited(base, {"current_caption_segment_id"}, 5)), {"created_at"}, "yesterday"),
         "dataCorrupted", "createdAt"},
    };
    for (const auto& failure : cases) expectDecodeFailure<LessonProgress>(failure);
}

}  // namespace

}  // namespace lesson_progress_tests
