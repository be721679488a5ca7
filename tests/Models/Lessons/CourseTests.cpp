/*
 * Exercises Course on its own: the default for the new-lessons flag, the step from thumbnail text
 * to URL, equality, and the errors for malformed bodies. Bodies are made by editing one fixture,
 * so a failure can be traced to the single value that changed. The thumbnail is stored as plain
 * text and parsed when thumbnailImageURL() is called, so a bad address does not stop a course from
 * decoding.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Lessons/Course.hpp"
#include "support/RecordTests.hpp"

namespace course_tests {
namespace {

TEST(Course, MissingOrNullNewLessonsFlagIsFalseAndWrittenBack) {
    const JSONValue base = fixtureValue("lessons/course_full.json");
    for (const auto& body :
         {edited(base, {"has_new_lessons"}, std::nullopt), edited(base, {"has_new_lessons"}, nullptr)}) {
        auto course = codec::decode<Course>(body);
        EXPECT_FALSE(course.hasNewLessons);
        // The default becomes an explicit false in the output, so a body that came without the key
        // does not go back out in the same form.
        EXPECT_EQ(codec::encodeToValue(course)["has_new_lessons"], JSONValue(false));
    }
}

TEST(Course, ThumbnailURL) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> url;
    };
    // Absent, empty and unparsable texts give no URL, and a good address comes back unchanged.
    for (const Case& c : std::vector<Case>{{std::nullopt, std::nullopt},
                                           {"", std::nullopt},
                                           {"http://[bad", std::nullopt},
                                           {"https://cdn.tavlio.app/a.jpg", "https://cdn.tavlio.app/a.jpg"}}) {
        Course course;
        course.thumbnailImageUrl = c.text;
        auto url = course.thumbnailImageURL();
        // The URL is turned into an optional string so that both sides compare directly, and the
        // input text is printed when they differ.
        EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, c.url) << c.text.value_or("(absent)");
    }
    // The field keeps a text the parser rejects.
    auto course =
        codec::decode<Course>(edited(fixtureValue("lessons/course_full.json"), {"thumbnail_image_url"}, "http://[bad"));
    EXPECT_EQ(course.thumbnailImageUrl, "http://[bad");
    EXPECT_FALSE(course.thumbnailImageURL());
}

TEST(Course, EqualityCountsAbsenceAndMapEntriesButNotMapOrder) {
    auto base = codec::decode<Course>(testing_support::fixture("lessons/course_full.json"));
    // The next checks need a count that is present and zero. Only then does reset() show that 0
    // and absent are told apart, both in equality and in the output.
    ASSERT_EQ(base.completedSections, 0);
    Course absent = base;
    absent.completedSections.reset();
    EXPECT_NE(base, absent);
    EXPECT_EQ(codec::encodeToValue(base)["completed_sections"], JSONValue(0));
    EXPECT_FALSE(codec::encodeToValue(absent).asObject().contains("completed_sections"));

    Course reordered =
        codec::decode<Course>(edited(fixtureValue("lessons/course_full.json"), {"title_by_locale"},
                                     codec::parseJSON(R"({"zh_Hans":"咖啡馆韩语","en":"Café Korean"})")));
    EXPECT_EQ(base, reordered);
    Course changed = base;
    (*changed.titleByLocale)["en"] = "Cafe Korean";
    EXPECT_NE(base, changed);
    // Locale keys are data: they come back exactly as sent.
    EXPECT_TRUE(base.titleByLocale->contains("zh_Hans"));
}

TEST(Course, MalformedCoursesFailWithTheKeyThatBroke) {
    const JSONValue base = fixtureValue("lessons/course_full.json");
    // Values are not converted between JSON types: "2" is no position and 1 is no Boolean. For a
    // bad map entry the path ends in the locale key as sent, here "en".
    const std::vector<DecodeFailure> cases = {
        {"no position", edited(base, {"position"}, std::nullopt), "keyNotFound", "position"},
        {"position as text", edited(base, {"position"}, "2"), "typeMismatch", "position"},
        {"title a number", edited(base, {"title"}, 3), "typeMismatch", "title"},
        {"new lessons not a Boolean", edited(base, {"has_new_lessons"}, 1), "typeMismatch", "hasNewLessons"},
        {"locale title a number", edited(base, {"title_by_locale", "en"}, 1), "typeMismatch",
         "titleByLocale \u2192 en"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<Course>(failure);
}

}  // namespace
}  // namespace course_tests
