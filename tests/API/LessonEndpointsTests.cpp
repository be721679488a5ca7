#include <gtest/gtest.h>

#include "API/APIClientFixture.hpp"
#include "API/Courses.hpp"
#include "API/EndpointCases.hpp"
#include "API/ExploreEndpoints.hpp"
#include "API/Lessons.hpp"
#include "support/Decoding.hpp"

namespace lesson_endpoints_tests {

using namespace api_testing;
using testing_support::edited;
using testing_support::fixture;
using testing_support::fixtureValue;

namespace {

// Adds nothing to its base; it exists so that the tests run under their own suite name. googletest
// builds a new fixture object for each TEST_F, so no test may count on what an earlier one left in
// it.
class LessonEndpoints : public APIClientTest {};

// A visible area around Seoul, in map points.
const MapRect seoulArea{{228899387.25546667, 103952244.04529089}, 1000000, 800000};

// Builds the expected value for an endpoint that unwraps its answer: it takes one member out of
// the fixture's top-level object and strips the nulls, so the comparison is with a result that
// holds none.
JSONValue answerPart(const std::string& fixturePath, const char* key) {
    return testing_support::withoutNulls(fixtureValue(fixturePath)[key]);
}

}  // namespace

// Ids go into a path as one percent-encoded segment: "lesson/1 x" becomes lesson%2F1%20x, and the
// β of "course 1/β" its two UTF-8 bytes, %CE%B2. An unescaped slash would add a segment, and an
// unescaped question mark, as in "l?2", would start the query.
TEST_F(LessonEndpoints, EveryEndpointSendsItsRequestAndDecodesItsAnswer) {
    const std::string feed = fixture("contracts/API.Lessons.LessonsFeedResponse.json");
    // "status" is a key the progress record does not read, so it cannot come back.
    const std::string progress = edited(fixtureValue("lessons/lesson_progress_full.json"), {"status"}, std::nullopt);
    // Serves twice in the case that gives everything: decoded, it is the payload passed in, and as
    // it stands it is the body expected on the wire. A field lost in decoding or encoding would
    // therefore show up as a difference.
    const std::string interaction = fixture("contracts/API.Lessons.UpdateLessonInteractionPayload.json");
    // One answer does for all the explore cases, since they differ only in the query. Only an
    // absent argument is left out of it: a limit of -1 and an empty region are still sent, as
    // limit=-1 and region_id= with nothing after it.
    const std::string pins = fixture("contracts/API.Lessons.ExploreLessonsResponse.json");
    // The length that map points are scaled by. Simple fractions of it fall on whole degrees,
    // which the Seoul area cannot offer.
    const double side = mapWorldSide;

    // A row gives a result only where the caller gets something other than the decoded answer: the
    // lesson without its envelope, nothing at all, or the raw text. Designated initializers must
    // follow the order in which the fields are declared, so result comes after answer, and
    // rawQuery after that.
    const EndpointCase cases[] = {
        {.name = "feed",
         .call = [] { return encoded(API::Lessons::feed()); },
         .method = "GET",
         .rawPath = "/lessons/feed",
         .answer = feed},
        {.name = "today's drop",
         .call = [] { return encoded(API::Lessons::todaysDrop()); },
         .method = "GET",
         .rawPath = "/lessons/drops/today",
         .answer = fixture("contracts/API.Lessons.TodaysDropResponse.json")},
        {.name = "nothing dropped today",
         .call = [] { return encoded(API::Lessons::todaysDrop()); },
         .method = "GET",
         .rawPath = "/lessons/drops/today",
         .answer = R"({"drop":null,"is_completed_today":false})"},
        {.name = "explore, nothing given",
         .call = [] { return encoded(API::Lessons::explore()); },
         .method = "GET",
         .rawPath = "/lessons/explore",
         .answer = pins},
        {.name = "explore, a limit",
         .call = [] { return encoded(API::Lessons::explore(20)); },
         .method = "GET",
         .rawPath = "/lessons/explore",
         .query = {{"limit", "20"}},
         .answer = pins},
        {.name = "explore, a region with a space",
         .call = [] { return encoded(API::Lessons::explore(std::nullopt, QString("seoul station"))); },
         .method = "GET",
         .rawPath = "/lessons/explore",
         .query = {{"region_id", "seoul station"}},
         .answer = pins,
         .rawQuery = QByteArray("region_id=seoul%20station")},
        {.name = "explore, an empty region and a negative limit",
         .call = [] { return encoded(API::Lessons::explore(-1, QString(""))); },
         .method = "GET",
         .rawPath = "/lessons/explore",
         .query = {{"limit", "-1"}, {"region_id", ""}},
         .answer = pins},
        {.name = "explore, everything",
         .call = [] { return encoded(API::Lessons::explore(5, QString("r1"), seoulArea)); },
         .method = "GET",
         .rawPath = "/lessons/explore",
         .query = {{"limit", "5"},
                   {"region_id", "r1"},
                   {"ne_lat", "37.566500000000005"},
                   {"ne_lng", "128.3191045074463"},
                   {"sw_lat", "36.71124158173966"},
                   {"sw_lng", "126.97800000000001"}},
         .answer = pins},
        // Whole degrees keep one decimal place; a western longitude its minus sign.
        {.name = "explore, an area of whole degrees",
         .call =
             [side] {
                 // Longitude is x / side * 360 - 180, so the left edge at side / 4 gives -90 and
                 // the right edge at side / 2 gives 0. Half way down the world is the equator, and
                 // with a height of 0 both corners have latitude 0.
                 return encoded(
                     API::Lessons::explore(std::nullopt, std::nullopt, MapRect{{side / 4, side / 2}, side / 4, 0}));
             },
         .method = "GET",
         .rawPath = "/lessons/explore",
         .query = {{"ne_lat", "0.0"}, {"ne_lng", "0.0"}, {"sw_lat", "0.0"}, {"sw_lng", "-90.0"}},
         .answer = pins},
        {.name = "favourites",
         .call = [] { return encoded(API::Lessons::favorites()); },
         .method = "GET",
         .rawPath = "/lessons/favorites",
         .answer = fixture("contracts/API.Lessons.FavoriteLessonsResponse.json")},
        {.name = "no favourites",
         .call = [] { return encoded(API::Lessons::favorites()); },
         .method = "GET",
         .rawPath = "/lessons/favorites",
         .answer = R"({"lessons":[]})"},
        {.name = "full lesson, out of its envelope",
         .call = [] { return encoded(API::Lessons::fullLesson("lesson/1 x")); },
         .method = "GET",
         .rawPath = "/lessons/lesson%2F1%20x/full",
         .answer = fixture("contracts/API.Lessons.Wrapper.json"),
         .result = answerPart("contracts/API.Lessons.Wrapper.json", "lesson")},
        {.name = "regions",
         .call = [] { return encoded(API::Explore::regions()); },
         .method = "GET",
         .rawPath = "/explore/regions",
         .answer = fixture("contracts/API.Explore.ExploreRegionsResponse.json")},
        {.name = "no regions",
         .call = [] { return encoded(API::Explore::regions()); },
         .method = "GET",
         .rawPath = "/explore/regions",
         .answer = R"({"regions":[]})"},
        {.name = "course detail",
         .call = [] { return encoded(API::Courses::courseDetail("course 1/β")); },
         .method = "GET",
         .rawPath = "/courses/course%201%2F%CE%B2",
         .answer = fixture("contracts/API.Courses.CourseDetailResponse.json")},
        {.name = "mark current",
         .call = [] { return dropped(API::Lessons::markCurrent("lesson-1")); },
         .method = "POST",
         .rawPath = "/lessons/lesson-1/mark-current",
         .answer = "",
         .result = JSONValue(nullptr)},
        // The answer is never read, so one that is not JSON succeeds all the same.
        {.name = "mark current, an answer that is not JSON",
         .call = [] { return dropped(API::Lessons::markCurrent("l?2")); },
         .method = "POST",
         .rawPath = "/lessons/l%3F2/mark-current",
         .answer = "OK",
         .result = JSONValue(nullptr)},
        {.name = "caption shadows",
         .call =
             [] {
                 // The slash in "seg/2" stays as it is, because ids in a JSON body are not
                 // percent-encoded as those in a path are.
                 return encoded(API::Lessons::registerCaptionShadows({"seg-1", "seg/2"}, "lesson-1"));
             },
         .method = "POST",
         .rawPath = "/shadowing/caption-shadows",
         .body = R"({"caption_segment_ids":["seg-1","seg/2"],"lesson_id":"lesson-1"})",
         .answer = R"({"shadows_created":2})"},
        {.name = "no caption shadows",
         .call = [] { return encoded(API::Lessons::registerCaptionShadows({}, "lesson-1")); },
         .method = "POST",
         .rawPath = "/shadowing/caption-shadows",
         .body = R"({"caption_segment_ids":[],"lesson_id":"lesson-1"})",
         .answer = R"({"shadows_created":0})"},
        {.name = "drill line views",
         .call = [] { return encoded(API::Lessons::registerDrillLineViews({"line-1"}, "lesson-1")); },
         .method = "POST",
         .rawPath = "/lessons/speaking-drill-line-views",
         .body = R"({"speaking_drill_line_ids":["line-1"],"lesson_id":"lesson-1"})",
         .answer = R"({"views_created":1})"},
        {.name = "unfavourite sends false",
         .call = [] { return bytes(API::Lessons::setFavorite("lesson-1", false)); },
         .method = "PATCH",
         .rawPath = "/lessons/lesson-1/favorite",
         .body = R"({"is_favorited":false})",
         .answer = R"({"is_favorited": false})",
         .result = JSONValue(R"({"is_favorited": false})")},
        {.name = "favourite, an empty answer",
         .call = [] { return bytes(API::Lessons::setFavorite("lesson-1", true)); },
         .method = "PATCH",
         .rawPath = "/lessons/lesson-1/favorite",
         .body = R"({"is_favorited":true})",
         .answer = "",
         .result = JSONValue("")},
        {.name = "progress, nothing given",
         .call = [] { return encoded(API::Lessons::updateProgress("lesson-1", {})); },
         .method = "PATCH",
         .rawPath = "/lessons/weekly/lesson-1/progress",
         .body = "{}",
         .answer = progress},
        {.name = "progress, everything given",
         .call =
             [interaction] {
                 // The payload comes from the fixture's text rather than from fields set here, so
                 // this row also depends on the payload type decoding every key it later encodes.
                 return encoded(API::Lessons::updateProgress(
                     "lesson-1", codec::decode<API::Lessons::UpdateLessonInteractionPayload>(interaction)));
             },
         .method = "PATCH",
         .rawPath = "/lessons/weekly/lesson-1/progress",
         .body = interaction,
         .answer = progress},
        {.name = "progress, a zero rating and no answers",
         .call =
             [] {
                 // Zero and an empty list are values, not absences, so both must be sent. The
                 // fields not named here stay unset and do not appear, just as the empty payload
                 // above sends "{}".
                 return encoded(API::Lessons::updateProgress(
                     "lesson-1", {.rating = 0, .comprehensionResponses = std::vector<ComprehensionResponse>{}}));
             },
         .method = "PATCH",
         .rawPath = "/lessons/weekly/lesson-1/progress",
         .body = R"({"rating":0,"comprehension_responses":[]})",
         .answer = progress},
    };
    // The rows run in turn against the same server, and several share a method and path while
    // expecting different answers, as the two for today's drop do. What one row sets up must not
    // decide the outcome of the next.
    for (const auto& c : cases) expectEndpoint(server, c);
}

// Checks the direction of the corners by comparison, apart from the exact digits in the table. Map
// points count y from the north downwards, so the area's origin is its north-west corner: ne_lat
// comes from y, about 37.57, and sw_lat from y plus the height, about 36.71.
TEST_F(LessonEndpoints, TheNorthEastCornerIsNorthOfTheSouthWest) {
    const auto query = API::Lessons::exploreQuery(std::nullopt, std::nullopt, seoulArea);
    // Numbers, not text, are compared: as strings "9.0" would sort above "10.0".
    std::map<QString, double> values;
    for (const auto& [name, value] : query) values[name] = value.toDouble();
    // at() throws for a missing key, where operator[] would quietly insert 0 and compare that.
    EXPECT_GT(values.at("ne_lat"), values.at("sw_lat"));
    EXPECT_GT(values.at("ne_lng"), values.at("sw_lng"));
    // With no argument given there is no query at all, as opposed to one that is present but
    // empty.
    EXPECT_FALSE(API::Lessons::exploreQuery(std::nullopt, std::nullopt, std::nullopt).isPresent());
}

TEST_F(LessonEndpoints, FailuresReachTheCallerUnchanged) {
    // A rejection is the service's error, never a decoding error.
    for (const int status : {401, 503}) {
        // The body is valid JSON but no feed, so decoding it before looking at the status would
        // surface as the wrong error type. The second pass has to replace the first route, or 503
        // would never be seen.
        server.setRoute("GET", "/lessons/feed", ServiceDouble::Response::json(R"({"message":"try later"})", status));
        EXPECT_EQ(failure<BackendError>(API::Lessons::feed()).statusCode, ErrorStatusCode(status));
    }
    server.setRoute("GET", "/courses/c1", ServiceDouble::Response::json(R"({"message":"no course"})", 404));
    EXPECT_EQ(failure<BackendError>(API::Courses::courseDetail("c1")).statusCode, ErrorStatusCode(404));
    // This call ignores the body of its answer, yet the status still counts: a 500 must not pass
    // for success.
    server.setRoute("POST", "/lessons/l1/mark-current", ServiceDouble::Response::json("{}", 500));
    EXPECT_EQ(failure<BackendError>(API::Lessons::markCurrent("l1")).statusCode, ErrorStatusCode(500));
    // The same holds for a call that returns the raw bytes: a 403 has to become an error, not be
    // handed back as an answer.
    server.setRoute("PATCH", "/lessons/l1/favorite", ServiceDouble::Response::json("{}", 403));
    EXPECT_EQ(failure<BackendError>(API::Lessons::setFavorite("l1", true)).statusCode, ErrorStatusCode(403));

    // An answer that does not decode fails with the decoder's error, the change applied or not.
    const UnreadableAnswer cases[] = {
        {"full lesson without its envelope", "GET", "/lessons/l1/full", fixture("contracts/TutorWeek.json"),
         [] { return encoded(API::Lessons::fullLesson("l1")); }, DecodingError::Kind::keyNotFound, "lesson"},
        {"drop without its flag", "GET", "/lessons/drops/today", R"({"drop":null})",
         [] { return encoded(API::Lessons::todaysDrop()); }, DecodingError::Kind::keyNotFound, "isCompletedToday"},
        {"feed without orderings", "GET", "/lessons/feed",
         edited(fixtureValue("contracts/API.Lessons.LessonsFeedResponse.json"), {"orderings"}, std::nullopt),
         [] { return encoded(API::Lessons::feed()); }, DecodingError::Kind::keyNotFound, "orderings"},
        {"detail without units", "GET", "/courses/c1", R"({"course":{"id":"c1","title":"t","position":1}})",
         [] { return encoded(API::Courses::courseDetail("c1")); }, DecodingError::Kind::keyNotFound, "units"},
        {"shadows without a count", "POST", "/shadowing/caption-shadows", "{}",
         [] { return encoded(API::Lessons::registerCaptionShadows({"s"}, "l1")); }, DecodingError::Kind::keyNotFound,
         "shadowsCreated"},
        {"progress without its lesson", "PATCH", "/lessons/weekly/l1/progress",
         edited(fixtureValue("lessons/lesson_progress_full.json"), {"id"}, std::nullopt),
         [] { return encoded(API::Lessons::updateProgress("l1", {.rating = 5})); }, DecodingError::Kind::keyNotFound,
         "id"},
    };
    // Each row lacks one required key, and the error must name it in the spelling of the code, not
    // of the wire: an answer without is_completed_today reports isCompletedToday. In that row the
    // null drop is acceptable, so the missing flag alone causes the failure.
    for (const auto& c : cases) expectUnreadable(server, c);
}

TEST_F(LessonEndpoints, NothingIsSentWithoutATokenOrForAnIdThatIsNoSegment) {
    // Without a token a call has to fail before it reaches the network. The message is compared as
    // well, because the type alone would not tell this failure from a rejection by the server.
    tokens.token.reset();
    EXPECT_EQ(failure<BackendError>(API::Lessons::feed()).localizedDescription(), "No auth token available");
    EXPECT_EQ(failure<BackendError>(API::Lessons::markCurrent("l1")).localizedDescription(), "No auth token available");
    EXPECT_EQ(failure<BackendError>(API::Explore::regions()).localizedDescription(), "No auth token available");
    // The token must be back before the loop. A missing token also throws BackendError, so without
    // this line the checks on ids would pass for the wrong reason.
    tokens.token = QString("id-token-abc123");
    // An empty id or a dot segment would name another resource: refused before anything is sent.
    for (const QString& id : {QString(""), QString("."), QString("..")}) {
        // With ".." the path would be /lessons/../full, which resolves to /full, and an empty id
        // would leave /lessons//full. Percent-encoding does not help here, since dots are not
        // escaped.
        EXPECT_THROW(await(API::Lessons::fullLesson(id)), BackendError);
        EXPECT_THROW(await(API::Courses::courseDetail(id)), BackendError);
        EXPECT_THROW(await(API::Lessons::updateProgress(id, {})), BackendError);
    }
    // Covers the whole test, the three calls without a token as well as the nine with a refused
    // id. An error raised only after sending would satisfy the checks above but fail here.
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace lesson_endpoints_tests
