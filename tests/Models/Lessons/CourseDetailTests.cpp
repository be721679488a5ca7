/*
 * Checks how a course header and the detail response around it decode, encode and compare. Most
 * bodies come from a JSON fixture with one value changed through edited(), where std::nullopt
 * removes the key and nullptr leaves it in place holding null. A body is then either decoded and
 * inspected, or passed to expectDecodeFailure with the error kind and path it must give. Bodies
 * use snake_case keys, while the expected paths use names such as currentLessonId.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Codec/Codec.hpp"
#include "Models/Lessons/CourseDetail.hpp"
#include "support/RecordTests.hpp"

namespace course_detail_tests {

using namespace API::Courses;

namespace {

// The text is compared whole, so absent optionals must be left out rather than written as null,
// and the é must come back unescaped. A negative position is accepted as it is.
TEST(CourseDetail, TheSmallestHeaderWritesItsThreeKeys) {
    const auto header = codec::decode<CourseHeader>(R"({"id":"c1","title":"Café","position":-3})");
    EXPECT_FALSE(header.titleByLocale || header.difficulty || header.thumbnailImageUrl);
    EXPECT_EQ(header.position, -3);
    EXPECT_EQ(codec::encode(header), R"({"id":"c1","title":"Café","position":-3})");
}

TEST(CourseDetail, MissingOrMistypedPartsFailTheWholeDetail) {
    const JSONValue detail = fixtureValue("contracts/API.Courses.CourseDetailResponse.json");
    // Removing a required key gives keyNotFound, while a null in its place gives valueNotFound.
    // Errors inside nested parts carry the whole path, with list positions shown as "Index 0".
    const std::vector<DecodeFailure> cases = {
        {"header without position", edited(detail, {"course", "position"}, std::nullopt), "keyNotFound",
         "course \u2192 position"},
        {"position as text", edited(detail, {"course", "position"}, "2"), "typeMismatch", "course \u2192 position"},
        {"header without title", edited(detail, {"course", "title"}, nullptr), "valueNotFound", "course \u2192 title"},
        {"no course", edited(detail, {"course"}, std::nullopt), "keyNotFound", "course"},
        {"no units", edited(detail, {"units"}, std::nullopt), "keyNotFound", "units"},
        {"a unit without its lessons", edited(detail, {"units", "0", "lessons"}, std::nullopt), "keyNotFound",
         "units \u2192 Index 0 \u2192 lessons"},
        {"current lesson as a number", edited(detail, {"current_lesson_id"}, 7), "typeMismatch", "currentLessonId"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<CourseDetailResponse>(failure);
}

TEST(CourseDetail, NoCurrentLessonAndNoUnitsDecode) {
    const JSONValue detail = fixtureValue("contracts/API.Courses.CourseDetailResponse.json");
    for (const auto& body :
         {edited(detail, {"current_lesson_id"}, std::nullopt), edited(detail, {"current_lesson_id"}, nullptr)}) {
        EXPECT_FALSE(codec::decode<CourseDetailResponse>(body).currentLessonId);
    }
    const auto empty = codec::decode<CourseDetailResponse>(edited(detail, {"units"}, JSONValue::array()));
    EXPECT_TRUE(empty.units.empty());
    // An empty list is written as [] and not dropped, which matters because a body without units
    // fails to decode.
    EXPECT_EQ(codec::encodeToValue(empty)["units"], JSONValue::array());
}

TEST(CourseDetail, HeadersCompareByEveryMember) {
    const auto base = codec::decode<CourseHeader>(fixture("contracts/API.Courses.CourseHeader.json"));
    // This has to stop the test when it fails, because some changes below go through titleByLocale
    // without checking that it holds a map.
    ASSERT_TRUE(base.titleByLocale && base.titleByLocale->size() == 2);
    const auto reordered =
        codec::decode<CourseHeader>(edited(fixtureValue("contracts/API.Courses.CourseHeader.json"), {"title_by_locale"},
                                           codec::parseJSON(R"({"zh_Hans":"咖啡馆韩语","en":"Café Korean"})")));
    EXPECT_EQ(base, reordered);

    // Each change is applied to a fresh copy of base, so one member differs at a time. A member
    // added to CourseHeader needs a row here, or equality could ignore it unnoticed.
    struct Change {
        const char* name;
        std::function<void(CourseHeader&)> apply;
    };
    const Change changes[] = {
        {"id", [](CourseHeader& h) { h.id = "course-2"; }},
        {"title", [](CourseHeader& h) { h.title = "Cafe Korean"; }},
        {"absent titles", [](CourseHeader& h) { h.titleByLocale.reset(); }},
        {"empty titles", [](CourseHeader& h) { h.titleByLocale->clear(); }},
        {"one title", [](CourseHeader& h) { (*h.titleByLocale)["en"] = "Cafe"; }},
        {"difficulty", [](CourseHeader& h) { h.difficulty.reset(); }},
        {"thumbnail", [](CourseHeader& h) { h.thumbnailImageUrl = "https://cdn.tavlio.app/courses/other.jpg"; }},
        {"position", [](CourseHeader& h) { h.position += 1; }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        CourseHeader other = base;
        change.apply(other);
        EXPECT_NE(base, other);
        EXPECT_FALSE(base == other);
    }
    // Absent and empty title maps differ from each other too.
    CourseHeader absent = base, empty = base;
    absent.titleByLocale.reset();
    // emplace() leaves the optional holding a map with no entries, whereas reset() leaves it
    // holding nothing.
    empty.titleByLocale.emplace();
    EXPECT_NE(absent, empty);
}

}  // namespace

}  // namespace course_detail_tests
