/*
 * Checks the weekly content and daily assignment answers, above all the line between a part that
 * is absent, one that is empty and one that is malformed. In a weekly answer every part may be
 * missing, so {} is a valid week, while a daily answer must carry its assignments list. The shared
 * empty values are checked against the decoded form and for independence between reads.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Lessons/WeeklyContent.hpp"
#include "support/RecordTests.hpp"

namespace weekly_content_tests {

using namespace API::Content;

namespace {

TEST(WeeklyContent, AnEmptyObjectIsTheEmptyWeek) {
    const auto decoded = codec::decode<WeeklyContentResponse>("{}");
    // The decoded {} and the built-in empty value go through the same checks, so the two cannot
    // drift apart unnoticed.
    for (const WeeklyContentResponse& week : {decoded, WeeklyContentResponse::empty()}) {
        EXPECT_FALSE(week.week || week.lessons || week.welcomeLesson || week.welcomeSectionIntros ||
                     week.additionalWeeks);
        EXPECT_EQ(codec::encode(week), "{}");
    }
    const auto further = codec::decode<AdditionalWeek>("{}");
    EXPECT_FALSE(further.week || further.lessons);
    EXPECT_EQ(codec::encode(further), "{}");
}

// A null list means nothing was said about lessons, while [] says there are none. Both answer
// types must keep that difference when written back.
TEST(WeeklyContent, NoLessonsAndAnEmptyListStayApart) {
    struct Case {
        const char* name;
        JSONValue lessons;  // what "lessons" holds in the answer
        // An absent count stands for an absent list, whereas 0 stands for a list without elements;
        // comparing sizes alone would merge the two.
        std::optional<std::size_t> count;
        const char* written;  // the answer written back
    };
    const Case cases[] = {
        {"null", nullptr, std::nullopt, "{}"},
        {"empty list", JSONValue::array(), 0u, R"({"lessons":[]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JSONValue::Object answer;
        // The object is built by hand so that the null really is sent as "lessons":null instead of
        // the key being left out.
        answer.emplace("lessons", c.lessons);
        const auto week = codec::decode<WeeklyContentResponse>(JSONValue(answer).serialized());
        EXPECT_EQ(week.lessons ? std::optional(week.lessons->size()) : std::nullopt, c.count);
        EXPECT_EQ(codec::encode(week), c.written);
        const auto further = codec::decode<AdditionalWeek>(JSONValue(answer).serialized());
        EXPECT_EQ(codec::encode(further), c.written);
    }
}

// Being optional excuses a missing part, not a broken one. An error deep inside a part must
// surface with its full path, down to the content of the first lesson in the first further week,
// instead of turning that part into an absent one.
TEST(WeeklyContent, MalformedPartsFailAndAreNotTakenForAbsent) {
    const JSONValue week = fixtureValue("contracts/API.Content.WeeklyContentResponse.json");
    const std::vector<DecodeFailure> cases = {
        {"week as text", R"({"week":"week-12"})", "typeMismatch", "week"},
        {"lessons as an object", R"({"lessons":{}})", "typeMismatch", "lessons"},
        {"week without its number", edited(week, {"week", "week_number"}, std::nullopt), "keyNotFound",
         "week \u2192 weekNumber"},
        {"a further week's lesson without content",
         edited(week, {"additional_weeks", "0", "lessons", "0", "content"}, std::nullopt), "keyNotFound",
         "additionalWeeks \u2192 Index 0 \u2192 lessons \u2192 Index 0 \u2192 content"},
        {"welcome lesson as a list", edited(week, {"welcome_lesson"}, JSONValue::array()), "typeMismatch",
         "welcomeLesson"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<WeeklyContentResponse>(failure);
}

// Unlike the weekly parts, this list is required: a missing key and a null both fail, with
// different error kinds, while [] is accepted and is also what the empty value encodes to.
TEST(DailyAssignments, AssignmentsAreRequiredAndMayBeEmpty) {
    const JSONValue answer = fixtureValue("contracts/API.Content.DailyAssignmentsResponse.json");
    const std::vector<DecodeFailure> cases = {
        {"empty object", "{}", "keyNotFound", "assignments"},
        {"null", R"({"assignments":null})", "valueNotFound", "assignments"},
        {"an assignment without its day", edited(answer, {"assignments", "0", "date"}, std::nullopt), "keyNotFound",
         "assignments \u2192 Index 0 \u2192 date"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<DailyAssignmentsResponse>(failure);

    EXPECT_TRUE(codec::decode<DailyAssignmentsResponse>(R"({"assignments":[]})").assignments.empty());
    EXPECT_TRUE(DailyAssignmentsResponse::empty().assignments.empty());
    EXPECT_EQ(codec::encode(DailyAssignmentsResponse::empty()), R"({"assignments":[]})");
}

// If empty() handed out a shared object, a caller filling in its result would change the empty
// value for everyone. Both results are therefore modified first, and a second read must still be
// empty.
TEST(WeeklyContent, EveryReadOfAnEmptyValueIsAFreshCopy) {
    auto week = WeeklyContentResponse::empty();
    // Even an empty list counts as a change here, because the check below looks for presence, not
    // size.
    week.lessons.emplace();
    auto assignments = DailyAssignmentsResponse::empty();
    // An assignment from the fixture is enough to make the list non-empty; front() relies on the
    // fixture holding at least one.
    assignments.assignments.push_back(
        codec::decode<DailyAssignmentsResponse>(testing_support::fixture("contracts/API.Content.DailyAssignmentsResponse.json"))
            .assignments.front());
    EXPECT_FALSE(WeeklyContentResponse::empty().lessons);
    EXPECT_TRUE(DailyAssignmentsResponse::empty().assignments.empty());
}

}  // namespace

}  // namespace weekly_content_tests
