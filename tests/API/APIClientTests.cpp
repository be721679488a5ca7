/*
 * Drives the service client against a service double on loopback and compares both ends of the
 * exchange: what the double received, and what the caller, the console and the recording crash
 * reporter got. A test sets a route, awaits a request, then reads the recorders. These accumulate
 * within a test, so a count covers everything since the last clear. Path building, public paths
 * and error values are plain functions here and are tested without the fixture or a server.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "API/APIClientFixture.hpp"
#include "Foundation/Console.hpp"
#include "API/ClientEnvironment.hpp"
#include "API/RequestDiagnostics.hpp"
#include "Codec/Diagnostics.hpp"

namespace api_client_tests {

using namespace api_testing;

namespace {

// Follows one plain GET from its headers to its traces. Success leaves two console lines and one
// breadcrumb, and no event as long as the answer takes less than the 5000 ms threshold.
TEST_F(APIClientTest, SuccessfulGetSendsTheFixedHeadersInOrderAndReturnsTheBody) {
    server.setRoute("GET", "/lessons/feed", ServiceDouble::Response::json(R"({"title":"x"})"));
    auto body = await(APIClient::request({.path = "/lessons/feed"}));
    EXPECT_EQ(body, R"({"title":"x"})");

    ASSERT_EQ(server.requests().size(), 1u);
    const auto& request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/lessons/feed");
    EXPECT_TRUE(request.rawQuery.isEmpty());
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Platform"), "macos");
    EXPECT_FALSE(request.header("Version").isEmpty());
    EXPECT_EQ(request.header("App-Language"), "english");
    // Compared with the machine's own zone, so the test does not depend on where it runs.
    EXPECT_EQ(request.header("Timezone"), QTimeZone::systemTimeZoneId());
    EXPECT_EQ(request.header("Authorization"), "Bearer id-token-abc123");

    // Walks the received headers in arrival order and notes those the client sets itself, under
    // the spelling used here. Headers added by the network library are passed over, and a header
    // sent twice would be noted twice and fail the comparison.
    std::vector<QByteArray> ours;
    for (const auto& [name, value] : request.headers)
        for (const char* wanted : {"Content-Type", "Platform", "Version", "App-Language", "Timezone", "Authorization"})
            if (name.compare(wanted, Qt::CaseInsensitive) == 0) ours.push_back(wanted);
    EXPECT_EQ(ours, (std::vector<QByteArray>{"Content-Type", "Platform", "Version", "App-Language", "Timezone",
                                             "Authorization"}));

    // The whole console is compared, so one additional line printed for a successful request fails
    // here.
    EXPECT_EQ(console, (std::vector<std::string>{"➡️ GET /lessons/feed", "⬅️ GET /lessons/feed"}));
    ASSERT_EQ(crash->breadcrumbs.size(), 1u);
    const auto& crumb = crash->breadcrumbs[0];
    EXPECT_EQ(crumb.category, "perf");
    // rfind with position 0 is a prefix test. The elapsed time that follows differs from run to
    // run and cannot be compared.
    EXPECT_EQ(crumb.message.rfind("api_request elapsedMs=", 0), 0u);
    for (const char* key : {"path", "method", "status_code", "elapsed_ms", "threshold_ms"})
        EXPECT_TRUE(crumb.data.contains(key)) << key;
    EXPECT_EQ(crumb.data.at("path"), JSONValue("/lessons/feed"));
    EXPECT_EQ(crumb.data.at("status_code"), JSONValue(200));
    EXPECT_EQ(crumb.data.at("threshold_ms"), JSONValue(5000));
    EXPECT_TRUE(crash->events.empty());
}

TEST_F(APIClientTest, BodyIsEncodedWithSnakeCaseKeysAndAbsentOptionalsLeftOut) {
    server.setRoute("POST", "/things", ServiceDouble::Response::empty(204));
    auto body = await(APIClient::request(
        {.method = HTTPMethod::POST, .path = "/things", .body = APIClient::body(Payload{"n", "t", std::nullopt})}));
    // A 204 is a success with nothing in it: the caller gets an empty body, not an error.
    EXPECT_TRUE(body.isEmpty());
    ASSERT_EQ(server.requests().size(), 1u);
    // Parsed before comparing, so key order and spacing do not matter. The count left at nullopt
    // must be missing altogether; a null in its place would make the objects differ.
    auto sent = codec::parseJSON(server.requests()[0].body.toStdString());
    EXPECT_EQ(sent, JSONValue::object({{"name", "n"}, {"access_token", "t"}}));
}

TEST_F(APIClientTest, QueryAndPathEncoding) {
    server.setRoute("GET", "/search", ServiceDouble::Response::json("{}"));
    // The value holds the characters that would break a query if sent raw: "&" would start a new
    // item, "=" would split a name from its value, and the space and "é" need encoding. The double
    // must read back the same text.
    await(APIClient::request({.path = "/search", .query = {{"q", "a b&c=d/é"}, {"page", "2"}}}));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].queryItem("q"), "a b&c=d/é");
    EXPECT_EQ(server.requests()[0].queryItem("page"), "2");

    // Present but empty: an empty query; absent: none at all.
    server.clearRequests();
    await(APIClient::request({.path = "/search", .query = APIClient::Query::empty()}));
    EXPECT_TRUE(server.requests()[0].queryItems.isEmpty());

    // A "?" inside the path stays in the path: the service receives no query from it.
    server.setRoute("GET", "/content/a?b=1", ServiceDouble::Response::json("{}"));
    server.clearRequests();
    await(APIClient::request({.path = "/content/a?b=1"}));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/content/a?b=1");
    EXPECT_TRUE(server.requests()[0].rawQuery.isEmpty());

    // An id with a slash is one segment.
    server.setRoute("GET", "/content/a/b/lexicon", ServiceDouble::Response::json("{}"));
    server.setRoute("GET", "/content/evil/lexicon", ServiceDouble::Response::json("{}"));
    server.clearRequests();
    await(APIClient::request({.path = APIClient::path("/content/", QString("a/b"), "/lexicon")}));
    EXPECT_EQ(server.requests()[0].path, "/content/a/b/lexicon");  // decoded by the server as one segment
    // The decoded path looks the same whether "a/b" was sent as one segment or two. Only the raw
    // path, with the slash as %2F, tells them apart.
    EXPECT_EQ(server.requests()[0].rawPath, "/content/a%2Fb/lexicon");
    EXPECT_NE(server.requests()[0].path, "/content/evil/lexicon");
}

// Percent-encoding cannot defuse these three. Dots are unreserved characters and stay as they are,
// so "." and ".." would still be resolved as path steps, and an empty segment would leave two
// slashes in a row. They are refused with a BackendError instead.
TEST(APIClientSegments, RejectEmptyAndDotSegments) {
    EXPECT_EQ(APIClient::segment("a/b c"), "a%2Fb%20c");
    EXPECT_EQ(APIClient::segment("abc-1_2.~"), "abc-1_2.~");
    for (const char* bad : {"", ".", ".."}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(APIClient::segment(bad), BackendError);
    }
}

TEST(APIClientPaths, EveryArgumentButALiteralIsOneEncodedSegment) {
    const QString lessonId = "a/b c";
    // Text that would leave its segment if pasted in raw. Encoding the slash keeps ".." from
    // standing as a segment of its own, and encoding "?" and "#" keeps the rest from becoming a
    // query or a fragment.
    const std::string userId = "../admin?x=1#top";
    EXPECT_EQ(APIClient::path("/lessons/", lessonId, "/completions").text(), "/lessons/a%2Fb%20c/completions");
    EXPECT_EQ(APIClient::path("/users/", userId).text(), "/users/..%2Fadmin%3Fx%3D1%23top");
    // Non-ASCII text is encoded byte by byte from its UTF-8 form: "é" is C3 A9, hence %C3%A9.
    EXPECT_EQ(APIClient::path("/content/", std::string_view("é"), "/lexicon").text(), "/content/%C3%A9/lexicon");
    EXPECT_EQ(APIClient::path("/pages/", 42, "/items/", QString("x")).text(), "/pages/42/items/x");
    EXPECT_EQ(APIClient::path("/users").text(), "/users");
    EXPECT_EQ(APIClient::Path("/account/impersonate").text(), "/account/impersonate");
    for (const QString& bad : {QString(""), QString("."), QString("..")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(APIClient::path("/lessons/", bad, "/completions"), BackendError);
        EXPECT_THROW(APIClient::path("/lessons/", bad.toStdString()), BackendError);
    }
    // Three dots have no special meaning in a URL, so the refusal must compare whole segments and
    // not look for leading dots.
    EXPECT_NO_THROW(APIClient::path("/lessons/", QString("...")));
    // Text that is not a literal becomes a path only through path().
    static_assert(!std::is_constructible_v<APIClient::Path, QString>);
    static_assert(!std::is_constructible_v<APIClient::Path, std::string>);
    // A literal is accepted a few lines up, but a pointer's type no longer shows that it came from
    // one. These checks stop the build, so run-time text cannot skip the encoding unnoticed.
    static_assert(!std::is_constructible_v<APIClient::Path, const char*>);
}

TEST(APIClientPaths, PublicPaths) {
    // "/public/" counts as a prefix, with its slash, so "/public" alone is private.
    // "/account/impersonate" counts only as a whole, so anything below it is private again.
    const std::pair<const char*, bool> cases[] = {
        {"/public/x", true},
        {"/public/", true},
        {"/public", false},
        {"/account/impersonate", true},
        {"/account/impersonate/x", false},
        {"/users", false},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(APIClient::isPublicPath(path), expected);
    }
}

// An endpoint function as every endpoint group writes them: one statement.
QCoro::Task<Completions> lessonCompletions(QString lessonId) {
    // Not a coroutine: path() runs during the call itself, so a bad id throws here, before there
    // is a task to await.
    return APIClient::fetch<Completions>(
        {.path = APIClient::path("/lessons/", lessonId, "/completions"), .query = {{"limit", "20"}}});
}

// A request with what the double should have received from it. The optional answer also chooses
// the call and the route: with one, the double answers JSON and the test uses fetch; without one,
// it answers 204 and the test uses send.
struct PipelineCase {
    const char* name;
    APIClient::Request request;
    QByteArray method;
    QByteArray rawPath;  // as it reached the service
    QList<QPair<QString, QString>> query;
    QByteArray body;
    QByteArray contentType;
    std::optional<Completions> answer;  // fetch<Completions>; nothing: send
};

TEST_F(APIClientTest, FetchAndSendCarryTheRequestAndDecodeTheAnswer) {
    const QByteArray completions = R"({"lesson_id":"l/1","names":["Ana","Bo"]})";
    const Completions decoded{"l/1", {"Ana", "Bo"}};
    // Contains the control bytes 1 and 2 to show that the body passes through untouched. It is
    // built from a C string, so a zero byte would cut it short.
    const QByteArray multipart = "--b\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\n\x01\x02\r\n--b--\r\n";
    const PipelineCase cases[] = {
        {"get with an id and a query",
         {.path = APIClient::path("/lessons/", QString("l/1"), "/completions"),
          .query = {{"limit", "20"}, {"cursor", "a&b=c"}}},
         "GET",
         "/lessons/l%2F1/completions",
         {{"limit", "20"}, {"cursor", "a&b=c"}},
         "",
         "application/json",
         decoded},
        {"post with a record and a header",
         {.method = HTTPMethod::POST,
          .path = APIClient::path("/lessons/", std::string("l1"), "/attempts"),
          .body = APIClient::body(Payload{"n", "t", 2}),
          .headers = {{"Idempotency-Key", "k-1"}}},
         "POST",
         "/lessons/l1/attempts",
         {},
         R"({"name":"n","access_token":"t","count":2})",
         "application/json",
         decoded},
        {"patch without an answer",
         {.method = HTTPMethod::PATCH, .path = "/users/username", .body = APIClient::body(Payload{"n", "t", {}})},
         "PATCH",
         "/users/username",
         {},
         R"({"name":"n","access_token":"t"})",
         "application/json",
         std::nullopt},
        {"delete without an answer",
         {.method = HTTPMethod::DELETE, .path = APIClient::path("/vocab/", 7)},
         "DELETE",
         "/vocab/7",
         {},
         "",
         "application/json",
         std::nullopt},
        {"multipart upload",
         {.method = HTTPMethod::POST,
          .path = "/users/picture",
          .body = APIClient::rawBody(multipart, "multipart/form-data; boundary=b", "ProfilePicture")},
         "POST",
         "/users/picture",
         {},
         multipart,
         "multipart/form-data; boundary=b",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The route is set under the decoded path while the check below uses the raw one:
        // "/lessons/l%2F1/completions" is registered as "/lessons/l/1/completions".
        const QString path = QUrl::fromPercentEncoding(c.rawPath);
        server.setRoute(c.method, path,
                        c.answer ? ServiceDouble::Response::json(completions) : ServiceDouble::Response::empty(204));
        // The cases are const, so a request is still whole after its turn; the multipart one is
        // sent again at the end of the test.
        if (c.answer) EXPECT_EQ(await(APIClient::fetch<Completions>(c.request)), *c.answer);
        else await(APIClient::send(c.request));
        ASSERT_EQ(server.requests().size(), 1u);
        const auto& sent = server.requests()[0];
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.rawPath, c.rawPath);
        EXPECT_EQ(sent.queryItems, c.query);
        EXPECT_EQ(sent.body, c.body);
        EXPECT_EQ(sent.header("Content-Type"), c.contentType);
        EXPECT_EQ(sent.header("Platform"), "macos");
        EXPECT_EQ(sent.header("Authorization"), "Bearer id-token-abc123");
        // The request's own headers must arrive beside the fixed ones checked above, not in place
        // of them.
        for (const auto& [name, value] : c.request.headers) EXPECT_EQ(sent.header(name), value);
    }

    // The endpoint function itself, and an id that cannot be a segment: nothing is sent.
    server.clearRequests();
    server.setRoute("GET", "/lessons/l/1/completions", ServiceDouble::Response::json(completions));
    EXPECT_EQ(await(lessonCompletions("l/1")), decoded);
    // Wraps the call in a coroutine so that the exception from path() ends up in the task. Called
    // directly, lessonCompletions would throw while the argument of failure() is being evaluated,
    // outside the try block in there.
    const auto caller = [](QString lessonId) -> QCoro::Task<Completions> {
        co_return co_await lessonCompletions(std::move(lessonId));
    };
    for (const QString& bad : {QString(""), QString("."), QString("..")}) {
        auto error = failure<BackendError>(caller(bad));
        EXPECT_EQ(error.localizedDescription(), "Invalid path segment \"" + bad.toStdString() + "\"");
    }
    // A header value cannot smuggle in another header.
    auto error = failure<BackendError>(
        APIClient::send({.path = "/users", .headers = {{"X-Note", "a\r\nAuthorization: Bearer stolen"}}}));
    EXPECT_EQ(error.localizedDescription(), "Invalid header \"X-Note\"");
    // Still the one request of lessonCompletions("l/1"). The three bad ids and the bad header were
    // refused before anything reached the service.
    EXPECT_EQ(server.requests().size(), 1u);

    // A multipart body is named, never printed, when the service rejects it.
    server.setRoute("POST", "/users/picture", ServiceDouble::Response::json(R"({"message":"too big"})", 413));
    // cases[4] is the multipart upload, so a case inserted before it shifts this index. The
    // printed line gives the body's size and its media type, without the boundary parameter.
    failure<BackendError>(APIClient::send(cases[4].request));
    EXPECT_TRUE(printed("🔴 Request body sent: <" + std::to_string(multipart.size()) + " bytes, multipart/form-data>"));
}

// The steps share one token source and one list of requests, so the counts go on from step to
// step: none after the refused call, then one, then two.
TEST_F(APIClientTest, TokenRules) {
    server.setRoute("GET", "/users", ServiceDouble::Response::json("{}"));
    server.setRoute("GET", "/public/info", ServiceDouble::Response::json("{}"));

    // No token on a private path: nothing is sent.
    tokens.token.reset();
    auto error = failure<BackendError>(APIClient::request({.path = "/users"}));
    EXPECT_EQ(error.localizedDescription(), "No auth token available");
    // The client makes up this 401 itself, with the URL it would have called; the double saw no
    // request.
    EXPECT_EQ(error.statusCode, ErrorStatusCode(401));
    ASSERT_TRUE(error.url);
    EXPECT_EQ(error.url->path(), "/users");
    EXPECT_TRUE(server.requests().empty());

    // A failing token call on a public path: sent without Authorization.
    tokens.fail = true;
    // The source now throws instead of answering with no token. On a public path neither may stop
    // the request.
    await(APIClient::request({.path = "/public/info"}));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(server.requests()[0].hasHeader("Authorization"));

    // A token on a public path is still sent; an empty token is "Bearer " and nothing.
    tokens.fail = false;
    // An empty string is a token that is present, unlike the reset optional above, so the header
    // is sent.
    tokens.token = QString("");
    await(APIClient::request({.path = "/public/info"}));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_TRUE(server.requests()[1].hasHeader("Authorization"));
    // Trimmed because blanks at the end of a header value carry no meaning in HTTP and may be lost
    // on the way.
    EXPECT_EQ(server.requests()[1].header("Authorization").trimmed(), "Bearer");
}

// Plants three secrets with different origins: the token from the token source, the access token
// in the request body and a token in the service's answer. The 400 to a request with a body makes
// the client print both bodies, which gives each of them a chance to show up.
TEST_F(APIClientTest, TokensNeverReachTheConsole) {
    server.setRoute("POST", "/things",
                    ServiceDouble::Response::json(R"({"message":"bad","token":"srv-secret-1"})", 400));
    failure(APIClient::request(
        {.method = HTTPMethod::POST, .path = "/things", .body = APIClient::body(Payload{"n", "body-secret-9", 1})}));
    for (const auto& line : console) {
        EXPECT_EQ(line.find("id-token-abc123"), std::string::npos) << line;
        EXPECT_EQ(line.find("body-secret-9"), std::string::npos) << line;
        EXPECT_EQ(line.find("srv-secret-1"), std::string::npos) << line;
    }
    // Proves that the block was printed. Without this check the loop above would also pass on a
    // console that showed nothing.
    EXPECT_TRUE(printed("🔴 Request body sent:"));
}

// One rejected answer and the error it must become. message is the expected description, which is
// either the body's own text or the client's wording, and reported says whether a crash event must
// follow.
struct RejectionCase {
    const char* name;
    int status;
    QByteArray body;
    std::string message;
    std::optional<std::string> displayMessage;
    ErrorStatusCode code;
    bool reported;
};

// A suite type of its own, so the parameter table applies to the TEST_P below and the plain
// fixture tests stay without parameters.
class APIClientRejections : public APIClientTest, public ::testing::WithParamInterface<RejectionCase> {};

// Every row goes through the same GET without a request body, so a difference in the outcome comes
// from the status and the answer's body alone.
TEST_P(APIClientRejections, MapEveryStatus) {
    const auto& c = GetParam();
    server.setRoute("GET", "/lessons/feed", ServiceDouble::Response::json(c.body, c.status));
    auto error = failure<BackendError>(APIClient::request({.path = "/lessons/feed"}));
    // Compared as a truth, not printed whole: a long message would fill the log.
    const std::string& description = error.localizedDescription();
    EXPECT_TRUE(description == c.message) << description.size() << " bytes: " << description.substr(0, 160);
    // Holds for the longest bodies in the table too: a description is cut to an excerpt before it
    // goes into the error.
    EXPECT_LE(description.size(), codec::diagnostics::kExcerptBytes);
    EXPECT_EQ(error.displayMessage, c.displayMessage);
    EXPECT_EQ(error.statusCode, c.code);
    ASSERT_TRUE(error.additionalData);  // present even for an empty body
    // The error keeps the whole body in its printed form, whether or not a message could be read
    // from it; the report's response_body extra below must be the same text.
    EXPECT_EQ(*error.additionalData, APIClient::prettyPrintedBody(c.body).toStdString());
    ASSERT_TRUE(error.url);
    EXPECT_EQ(error.url->path(), "/lessons/feed");
    EXPECT_EQ(crash->events.size(), c.reported ? 1u : 0u);
    if (c.reported) {
        const auto& scope = crash->events[0].scope;
        // The sizes are asserted before indexing, and the positions are part of the check: a tag
        // added or reordered in the client needs a change here.
        ASSERT_EQ(scope.tags().size(), 3u);
        EXPECT_EQ(scope.tags()[0], (std::pair<std::string, std::string>{"error_kind", "backend_status"}));
        EXPECT_EQ(scope.tags()[1], (std::pair<std::string, std::string>{"status_code", std::to_string(c.status)}));
        EXPECT_EQ(scope.tags()[2], (std::pair<std::string, std::string>{"url_path", "/lessons/feed"}));
        ASSERT_EQ(scope.extras().size(), 2u);
        EXPECT_EQ(scope.extras()[0].first, "response_body");
        EXPECT_EQ(scope.extras()[0].second, JSONValue(*error.additionalData));
        EXPECT_EQ(scope.extras()[1].first, "backend_message");
        // The body's "message" text, or empty text when there is none (the words are the client's).
        const bool ownMessage = c.message.rfind("Request failed with status ", 0) != 0 &&
                                c.message.rfind("The server answered with status ", 0) != 0;
        // For "Lesson not found" the extra repeats that text. For the array body the description
        // is "Request failed with status 403", the client's own wording, so the extra must be
        // empty.
        EXPECT_EQ(scope.extras()[1].second, JSONValue(ownMessage ? c.message : std::string()));
    }
    EXPECT_TRUE(crash->breadcrumbs.empty());  // rejected requests are not measured
    // No request body: no diagnostics block, whatever the status.
    EXPECT_FALSE(printedStartingWith("🔴 ====="));
}

// A rejection whose body, {"message":"MMM…"}, is bytes long. Its message is the error's
// description, quoted as its excerpt when it is longer than one.
RejectionCase messageOfMs(const char* name, std::size_t bytes) {
    // The empty frame is 14 bytes, so a body of 20 bytes gets a message of 6 Ms. bytes must be at
    // least 14, or the unsigned subtraction wraps round.
    const std::string message(bytes - std::string_view(R"({"message":""})").size(), 'M');
    return {name,
            500,
            QByteArray::fromStdString(R"({"message":")" + message + R"("})"),
            codec::diagnostics::excerpt(message),
            std::nullopt,
            ErrorStatusCode::other(500),
            true};
}

// The rows cover the ways a body can fail to give a message: empty, not JSON, an array, a number
// as message, or no such key. In the number row display_message is dropped as well. The last two
// rows sit on the size limits: a message of exactly kExcerptBytes, and a whole body of exactly
// kMaxInspectedBytes. The row names become test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, APIClientRejections,
    ::testing::Values(RejectionCase{"notFoundWithMessage", 404, R"({"message":"Lesson not found"})", "Lesson not found",
                                    std::nullopt, ErrorStatusCode(404), true},
                      RejectionCase{"displayMessage", 422,
                                    R"({"message":"bad","display_message":"Try again","error_code":"x"})", "bad",
                                    "Try again", ErrorStatusCode(422), true},
                      RejectionCase{"serverErrorNoBody", 500, "", "Request failed with status 500", std::nullopt,
                                    ErrorStatusCode::other(500), true},
                      RejectionCase{"serviceUnavailable", 503, "Service Unavailable", "Request failed with status 503",
                                    std::nullopt, ErrorStatusCode(503), true},
                      RejectionCase{"messageNotText", 400, R"({"message":42,"display_message":"ignored"})",
                                    "Request failed with status 400", std::nullopt, ErrorStatusCode(400), true},
                      RejectionCase{"arrayBody", 403, R"([{"message":"x"}])", "Request failed with status 403",
                                    std::nullopt, ErrorStatusCode(403), true},
                      RejectionCase{"unauthorizedNotReported", 401, R"({"message":"expired"})", "expired", std::nullopt,
                                    ErrorStatusCode(401), false},
                      RejectionCase{"usernameCodeWithoutMessage", 409, R"({"error_code":"username_taken"})",
                                    "Request failed with status 409", std::nullopt, ErrorStatusCode(409), true},
                      RejectionCase{"redirectReachingThePipeline", 302, "",
                                    "The server answered with status 302, a redirect without a Location",
                                    std::nullopt, ErrorStatusCode::other(302), true},
                      RejectionCase{"upgradeRequired", 426, R"({"message":"update"})", "update", std::nullopt,
                                    ErrorStatusCode(426), true},
                      messageOfMs("messageAsLongAsAnExcerpt",
                                  codec::diagnostics::kExcerptBytes + std::string_view(R"({"message":""})").size()),
                      messageOfMs("messageOfTheLargestBodyRead", codec::diagnostics::kMaxInspectedBytes)),
    [](const auto& info) { return info.param.name; });

// The table above holds the same status and error_code without a message, sent to another path,
// and expects an ordinary reported BackendError. Here the caller gets a typed error with the
// client's own wording in place of the service's "taken".
TEST_F(APIClientTest, UsernameTakenIsItsOwnErrorAndNotReported) {
    server.setRoute("PATCH", "/users/username",
                    ServiceDouble::Response::json(R"({"message":"taken","error_code":"username_taken"})", 409));
    auto error = failure<UsernameError>(APIClient::request({.method = HTTPMethod::PATCH, .path = "/users/username"}));
    EXPECT_EQ(error.kind(), UsernameError::Case::taken);
    EXPECT_EQ(error.description(), "That username is already taken. Please choose a different one.");
    EXPECT_TRUE(crash->events.empty());
}

TEST_F(APIClientTest, NotFoundOnUsersSignsOutFirst) {
    server.setRoute("GET", "/users", ServiceDouble::Response::json(R"({"message":"no user"})", 404));
    server.setRoute("GET", "/users/journey", ServiceDouble::Response::json(R"({"message":"no journey"})", 404));
    auto error = failure<BackendError>(APIClient::request({.path = "/users"}));
    EXPECT_EQ(error.statusCode, ErrorStatusCode(404));
    // The reason is already recorded when the error reaches the caller, so the sign-out was not
    // left for later.
    EXPECT_EQ(signOut.reasons, (std::vector<QString>{"users_404"}));
    failure<BackendError>(APIClient::request({.path = "/users/journey"}));
    // Still one: a 404 below "/users" is about a missing resource, not a missing user, and must
    // not sign anyone out.
    EXPECT_EQ(signOut.reasons.size(), 1u);
}

TEST_F(APIClientTest, RejectedRequestWithABodyPrintsTheDiagnosticsBlock) {
    server.setRoute("POST", "/things", ServiceDouble::Response::json(R"({"message":"nope"})", 422));
    failure(APIClient::request(
        {.method = HTTPMethod::POST, .path = "/things", .body = APIClient::body(Payload{"n", "t", 3})}));
    EXPECT_TRUE(printed("🔴 ===== BACKEND REJECTED REQUEST ====="));
    EXPECT_TRUE(printed("🔴 POST /things → 422"));
    EXPECT_TRUE(printed("🔴 Backend response:"));
    // The answer is printed again in the client's own layout, with two spaces of indent and a
    // space on both sides of the colon, not as the compact text the service sent.
    EXPECT_TRUE(printed("{\n  \"message\" : \"nope\"\n}"));
    EXPECT_TRUE(printed("🔴 ===== END BACKEND REJECTED REQUEST ====="));

    // A 5xx never prints it.
    console.clear();
    // The same request as before, so the status alone decides whether the block appears.
    server.setRoute("POST", "/things", ServiceDouble::Response::json(R"({"message":"down"})", 500));
    failure(APIClient::request(
        {.method = HTTPMethod::POST, .path = "/things", .body = APIClient::body(Payload{"n", "t", 3})}));
    EXPECT_FALSE(printedStartingWith("🔴 ====="));
}

// The double drops the connection without an answer. The caller gets the network error as a
// TransportError, not a BackendError, since there is no status to map.
TEST_F(APIClientTest, TransportFailurePassesTheNetworkErrorOn) {
    server.setRoute("GET", "/lessons/feed", ServiceDouble::Response::dropped());
    auto error = failure<TransportError>(APIClient::request({.path = "/lessons/feed"}));
    EXPECT_EQ(error.domain(), "QNetworkReply");
    // Just the outgoing line: the incoming one is printed for an answer, and none came. Nor is
    // there a duration worth a breadcrumb.
    EXPECT_EQ(console, (std::vector<std::string>{"➡️ GET /lessons/feed"}));
    EXPECT_TRUE(crash->events.empty());
    EXPECT_TRUE(crash->breadcrumbs.empty());

    // With a body, the diagnostics block names the transport error.
    console.clear();
    server.setRoute("POST", "/things", ServiceDouble::Response::dropped());
    failure<TransportError>(APIClient::request(
        {.method = HTTPMethod::POST, .path = "/things", .body = APIClient::body(Payload{"n", "t", 1})}));
    EXPECT_TRUE(printed("🔴 ===== URLSESSION FAILED ====="));
    EXPECT_TRUE(printed("🔴 POST /things → (no response)"));
    // Compared by prefix, since the rest of the line is the network library's own wording.
    EXPECT_TRUE(printedStartingWith("🔴 Transport error: "));
}

// Covers a relative redirect, which is followed with the token, and one to another host name,
// which is not followed at all.
TEST_F(APIClientTest, RedirectsStayOnTheSameHost) {
    const QByteArray port = QByteArray::number(server.port());
    server.setRoute("GET", "/old", ServiceDouble::Response::empty(302).withHeader("Location", "/new"));
    server.setRoute("GET", "/new", ServiceDouble::Response::json(R"({"ok":true})"));
    EXPECT_EQ(await(APIClient::request({.path = "/old"})), R"({"ok":true})");
    // One request per hop, the token on each.
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].path, "/old");
    EXPECT_EQ(server.requests()[1].path, "/new");
    EXPECT_EQ(server.requests()[1].header("Authorization"), "Bearer id-token-abc123");

    // "localhost" is another host than "127.0.0.1": the token must not follow, and the refused
    // redirect reaches the caller as the 3xx it was.
    server.clearRequests();
    // The target uses the double's own port, so a redirect followed by mistake could arrive there
    // and show up as a second request.
    server.setRoute("GET", "/away",
                    ServiceDouble::Response::empty(302).withHeader("Location", "http://localhost:" + port + "/new"));
    auto error = failure<BackendError>(APIClient::request({.path = "/away"}));
    EXPECT_EQ(error.statusCode, ErrorStatusCode::other(302));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/away");
}

// In previews a request ends at once with an empty body, before a token is asked for or a line is
// printed. The fixture's TearDown puts the runtime back for the tests that follow.
TEST_F(APIClientTest, PreviewsNeverTouchTheNetwork) {
    Process::setRuntime(Process::Runtime::previews);
    auto body = await(APIClient::request({.path = "/lessons/feed"}));
    EXPECT_TRUE(body.isEmpty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(tokens.calls, 0);
    EXPECT_TRUE(console.empty());
    // 9000 ms against a threshold of 5000 would leave a breadcrumb and an event in any other
    // runtime tested here.
    APIClient::reportPerformance("api_request", 5000, 9000, {});
    EXPECT_TRUE(crash->breadcrumbs.empty());
    EXPECT_TRUE(crash->events.empty());
}

TEST_F(APIClientTest, LocalServerOverrideAcceptsOnlyHttpsOrLoopback) {
    // https is accepted for any host, plain http just for this machine under its name, its IPv4 or
    // its IPv6 address. An address in a private network is not loopback and is refused.
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8080", true}, {"http://localhost:9", true},  {"https://dev.example.org", true},
        {"http://[::1]:8080", true},     {"http://example.org", false}, {"ftp://127.0.0.1", false},
        {"file:///etc/passwd", false},   {"not a url", false},          {"http://10.0.0.1", false},
    };
    for (const auto& [url, ok] : cases) {
        SCOPED_TRACE(url);
        APIClient::setLocalServerUrl(url);
        // The URL is judged when serverUrl() reads it, not when it is set: the setter above runs
        // outside the try block, even for the bad ones.
        if (ok) EXPECT_NO_THROW(APIClient::serverUrl());
        else {
            try {
                APIClient::serverUrl();
                ADD_FAILURE();
            } catch (const BackendError& e) {
                EXPECT_EQ(e.localizedDescription(), "bad local server url");
                // No service was asked, so the error carries no status code.
                EXPECT_FALSE(e.statusCode);
            }
        }
    }
    // An empty override means the default local server, not an invalid URL.
    APIClient::setLocalServerUrl("");
    EXPECT_EQ(APIClient::localServerUrlOrDefault(), "http://127.0.0.1:8080");
    // SetUp switches the local server on and sets its URL again before each test of the fixture,
    // so neither change needs undoing here.
    APIClient::setShouldUseLocalServer(false);
    EXPECT_EQ(APIClient::serverUrl().scheme(), "https");
    EXPECT_TRUE(APIClient::appleAuthCallbackUrl().endsWith("/auth/apple/callback"));
}

TEST_F(APIClientTest, DecodeSuccessAndFailureReport) {
    auto feed = APIClient::decode<Feed>(R"({"title":"t","updated_at":"2024-01-02"})");
    EXPECT_EQ(feed.title, "t");

    // "soon" is text but not a date, so decoding fails on the value, not on its type. api_key is
    // in the body to be searched for in the report.
    const QByteArray bad = R"({"title":"t","updated_at":"soon","api_key":"k-123456"})";
    EXPECT_THROW(APIClient::decode<Feed>(bad), DecodingError);
    EXPECT_TRUE(printed("🔴 ===== DECODING ERROR DETAILS ====="));
    EXPECT_TRUE(printed("🔴 Type being decoded: Feed"));
    EXPECT_TRUE(printed("🔴   updated_at = \"soon\""));
    ASSERT_EQ(crash->events.size(), 1u);
    const auto& scope = crash->events[0].scope;
    EXPECT_EQ(*scope.tag("error_kind"), "decode");
    EXPECT_EQ(*scope.tag("decoded_type"), "Feed");
    EXPECT_EQ(*scope.tag("decode_error_type"), "dataCorrupted");
    // The coding path uses the decoded name updatedAt, while the console line above shows the key
    // as it stood in the body, updated_at.
    EXPECT_EQ(*scope.extra("coding_path"), JSONValue("updatedAt"));
    const auto& body = scope.extra("response_body")->asString();
    EXPECT_NE(body.find("\"title\" : \"t\""), std::string::npos);
    EXPECT_EQ(body.find("k-123456"), std::string::npos);  // secrets never leave in a report

    // A key-not-found at the top level reports an empty coding path.
    crash->events.clear();
    EXPECT_THROW(APIClient::decode<Feed>(R"({"updated_at":"2024-01-02"})"), DecodingError);
    // The path leads to the object that lacks the key, here the outermost one, so it is empty and
    // does not name title.
    EXPECT_EQ(*crash->events.at(0).scope.extra("coding_path"), JSONValue(""));
}

// What parsing an answer may take is bounded by the body limit: eight times it, by the worst case
// the body's bytes allow, checked before the parse. A dense body well under the limit is refused
// so, in either way of decoding; a body as large of ordinary text decodes.
TEST_F(APIClientTest, AnAnswerWhoseParseCouldTakeMoreThanEightTimesTheBodyLimitIsRefused) {
    // 64 KiB is 65,536 bytes, and eight times that is 524,288, the 512 KiB expected in the refusal
    // below. TearDown restores the default limits.
    APIClient::setLimits({.maxResponseBytes = 64 * 1024});
    const auto body = [](const QByteArray& name) {
        QByteArray text = R"({"lesson_id":"l","names":[)";
        while (text.size() < 60'000) text += '"' + name + "\",";
        // Closes the list with one empty name, since the loop leaves a comma at the end. The dense
        // body comes to 60,006 bytes and the plain one to 60,030, both under the limit, so size
        // alone cannot explain a refusal.
        return text + R"(""]})";
    };
    const QByteArray dense = body("");  // a string every three bytes
    // 97 letters, two quotes and a comma make 100 bytes a name, so 600 rounds fill the body,
    // against 19,992 rounds for the dense one.
    const QByteArray plain = body(QByteArray(97, 'n'));
    server.setRoute("GET", "/dense", ServiceDouble::Response::json(dense));
    server.setRoute("GET", "/plain", ServiceDouble::Response::json(plain));

    // Counting commas gives the number of names: the one after lesson_id makes up for the last
    // name, which has none after it. Here that is 601.
    const auto names = static_cast<std::size_t>(plain.count(','));
    EXPECT_EQ(await(APIClient::fetch<Completions>({.path = "/plain"})).names.size(), names);
    EXPECT_EQ(await(APIClient::fetchDecodedAside<Completions>({.path = "/plain"})).names.size(), names);
    EXPECT_TRUE(crash->events.empty());

    for (const bool aside : {false, true}) {
        SCOPED_TRACE(aside ? "decoded aside" : "decoded in place");
        // The helper below expects exactly one event, so the report of the first round must be
        // gone before the second.
        crash->events.clear();
        const auto error = aside ? failure<DecodingError>(APIClient::fetchDecodedAside<Completions>({.path = "/dense"}))
                                 : failure<DecodingError>(APIClient::fetch<Completions>({.path = "/dense"}));
        expectRefusedForItsMemory(error, "parsing its " + std::to_string(dense.size()) + " bytes could take up to",
                                  "512 KiB");
    }
}

// The threshold itself counts as slow: 4999 ms leaves just a breadcrumb, 5000 ms a breadcrumb and
// an event.
TEST_F(APIClientTest, SlowRequestThreshold) {
    APIClient::reportPerformance("api_request", 5000, 4999, {{"path", JSONValue("/a")}});
    EXPECT_EQ(crash->breadcrumbs.size(), 1u);
    EXPECT_TRUE(crash->events.empty());
    // Passes its own elapsed_ms of 1, which must not replace the measured 5000.
    APIClient::reportPerformance("api_request", 5000, 5000, {{"path", JSONValue("/a")}, {"elapsed_ms", JSONValue(1)}});
    EXPECT_EQ(crash->breadcrumbs.size(), 2u);
    EXPECT_EQ(crash->breadcrumbs[1].data.at("elapsed_ms"), JSONValue(5000));  // measured value wins
    ASSERT_EQ(crash->events.size(), 1u);
    // The text names the threshold and not the measured time, so it stays the same for slow
    // requests of one kind.
    EXPECT_EQ(crash->events[0].text, "Slow api_request (>5000ms)");
    EXPECT_EQ(*crash->events[0].scope.tag("perf_kind"), "api_request");
    EXPECT_EQ(*crash->events[0].scope.extra("path"), JSONValue("/a"));
}

TEST(BackendErrors, StatusCodesAndDescriptions) {
    // A number without a named case, such as 500 or 410, becomes other and keeps its value; 503
    // has a name of its own.
    EXPECT_EQ(ErrorStatusCode(500), ErrorStatusCode::other(500));
    EXPECT_EQ(ErrorStatusCode(503), ErrorStatusCode::make(ErrorStatusCode::Case::serviceUnavailable));
    EXPECT_EQ(ErrorStatusCode(410), ErrorStatusCode::other(410));
    // Equality looks at the case as well as the number: other(404) is not notFound, although both
    // stand for 404. Two others are told apart by their numbers.
    EXPECT_NE(ErrorStatusCode::other(404), ErrorStatusCode(404));
    EXPECT_NE(ErrorStatusCode::other(500), ErrorStatusCode::other(502));
    const std::pair<int, ErrorStatusCode::Case> named[] = {
        {400, ErrorStatusCode::Case::badRequest},     {401, ErrorStatusCode::Case::unauthorized},
        {403, ErrorStatusCode::Case::forbidden},      {404, ErrorStatusCode::Case::notFound},
        {409, ErrorStatusCode::Case::conflict},       {422, ErrorStatusCode::Case::unprocessableContent},
        {426, ErrorStatusCode::Case::updateRequired}, {503, ErrorStatusCode::Case::serviceUnavailable},
        {200, ErrorStatusCode::Case::other},
    };
    for (const auto& [status, kind] : named) EXPECT_EQ(ErrorStatusCode(status).kind(), kind) << status;

    BackendError plain("oops");
    // An absent status is written out as nil, while an absent URL and absent additional data are
    // left out of the text.
    EXPECT_EQ(plain.debugDescription(), "BackendError(localizedDescription: \"oops\", statusCode: nil)");
    BackendError full("m", "shown", ErrorStatusCode(404), "{}", QUrl("https://h/p?q=1"));
    // The display message "shown" does not appear in the debug text, and the status is given by
    // its case name, not its number.
    EXPECT_EQ(full.debugDescription(),
              "BackendError(localizedDescription: \"m\", statusCode: Optional(notFound), url: \"https://h/p?q=1\", "
              "additionalData: {})");
    // Code that catches a plain std::exception sees the description alone.
    EXPECT_EQ(std::string(full.what()), "m");
}

}  // namespace

}  // namespace api_client_tests
