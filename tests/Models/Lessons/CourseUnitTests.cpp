/*
 * Covers which parts of a unit are required and how its display title is chosen from its own
 * title, its first lesson and the learner's intro language.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Lessons/CourseUnit.hpp"
#include "support/RecordTests.hpp"

namespace course_unit_tests {
namespace {

TEST(CourseUnit, DecodingRules) {
    const JSONValue base = fixtureValue("contracts/CourseUnit.json");
    testing_support::expectDecodeFailure<CourseUnit>(
        {"no position", edited(base, {"position"}, std::nullopt), "keyNotFound", "position"});
    testing_support::expectDecodeFailure<CourseUnit>(
        {"no lessons", edited(base, {"lessons"}, std::nullopt), "keyNotFound", "lessons"});
    testing_support::expectDecodeFailure<CourseUnit>(
        {"title a number", edited(base, {"title"}, 2), "typeMismatch", "title"});
    // The lessons key must be there, but its list may be empty.
    EXPECT_TRUE(codec::decode<CourseUnit>(edited(base, {"lessons"}, JSONValue::array())).lessons.empty());
    auto untitled = codec::decode<CourseUnit>(edited(base, {"title"}, nullptr));
    EXPECT_FALSE(untitled.title);
    EXPECT_FALSE(codec::encodeToValue(untitled).asObject().contains("title"));
}

// The unit's own title wins if it is not empty, even when it is just spaces, and keeps its line
// breaks. Otherwise the first lesson's title is used with line breaks turned into spaces:
// "Day\none" gives "Day one", and a "ko" entry replaces it for Korean. With neither title nor
// lessons there is no result.
TEST(CourseUnit, DisplayTitle) {
    AppPreferences korean;
    korean.lessonIntroLanguage = Language::korean();
    CourseUnit unit = codec::decode<CourseUnit>(fixture("contracts/CourseUnit.json"));
    EXPECT_EQ(unit.displayTitle(korean), "Ordering\nfood");
    unit.title = "   ";
    EXPECT_EQ(unit.displayTitle(korean), "   ");
    unit.title = "";
    unit.lessons[0].displayTitleWithNewlines = "Day\none";
    EXPECT_EQ(unit.displayTitle(korean), "Day one");
    unit.lessons[0].titleByLocale = std::map<std::string, std::string>{{"ko", "첫\n날"}};
    EXPECT_EQ(unit.displayTitle(korean), "첫 날");
    unit.title.reset();
    EXPECT_EQ(unit.displayTitle(AppPreferences{}), "Day one");
    unit.lessons.clear();
    EXPECT_FALSE(unit.displayTitle(korean));
}

}  // namespace
}  // namespace course_unit_tests
