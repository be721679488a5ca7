// The request pipeline against a deliberately broken server: every way an answer can go wrong
// after it began, redirect chains and loops, bodies too large to hold, small ones that would
// decode into more than an answer may take, and servers too slow to wait for. Each case must end
// in a clear error of the right kind, with the request sent once, or twice where the rule for
// sending again allows it (the double counts what it received), and no secret on the console or
// in a report.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <boost/describe/enum_to_string.hpp>

#include "API/APIClientFixture.hpp"
#include "API/Account.hpp"
#include "API/Lessons.hpp"
#include "Codec/Diagnostics.hpp"
#include "support/HostileBodies.hpp"
#include "support/WaitUntil.hpp"

namespace hostile_server_tests {

using namespace api_testing;
using namespace std::chrono_literals;
using Response = ServiceDouble::Response;

namespace {

constexpr std::int64_t MiB = 1024 * 1024;

enum class Outcome { answered, transportError, tooLarge, rejected };

struct Received {
    QByteArray method;
    QString path;
    int times;
};

struct HostileCase {
    const char* name;
    std::function<void(ServiceDouble&)> routes;  // what "/start" (and whatever it leads to) answers
    HTTPMethod method;
    bool withBody = false;
    Outcome outcome;
    // transportError: the network error and a text its description holds; rejected: the error's
    // description ("{port}" standing for the double's); answered: the body.
    QNetworkReply::NetworkError code = QNetworkReply::NoError;
    std::string says = {};
    std::vector<Received> received;  // everything the double received, each exactly so often
    std::optional<std::int64_t> announcedLength = std::nullopt;  // tooLarge: from Content-Length
    std::int64_t maxResponseBytes = MiB;
    std::function<void(const std::vector<ServiceDouble::Request>&)> alsoCheck = nullptr;
    // A GET to the same path sent (and answered) once before, so that the case's own request goes
    // out on the connection that one kept open.
    bool primed = false;
    // The pipeline's time limits: the application's own, which no case comes near on however slow
    // a machine (a request that hangs is caught by the test's own wait), but in a case about one
    // of them (timedOutAfterSilence, endedByTheDeadline), where that one is short.
    std::chrono::milliseconds inactivityTimeout = APIClient::Limits{}.inactivityTimeout;
    std::chrono::milliseconds deadline = APIClient::Limits{}.deadline;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

Response redirect(int status, const QByteArray& location) {
    return Response::empty(status).withHeader("Location", location);
}

const QByteArray kFeed = R"({"title":"a","items":[1,2,3,4,5,6,7,8]})";
const QByteArray kSentBody = R"({"name":"n","access_token":"body-secret-9","count":1})";

// The plain case: only "/start" answers, with what answer() makes when the case runs, and the
// double receives the request once. Every method but GET sends a body.
HostileCase single(const char* name, HTTPMethod method, std::function<Response()> answer, Outcome outcome,
                   QNetworkReply::NetworkError code = QNetworkReply::NoError, std::string says = "",
                   std::optional<std::int64_t> announcedLength = std::nullopt) {
    const QByteArray verb(boost::describe::enum_to_string(method, "?"));
    return {.name = name,
            .routes = [verb, answer](ServiceDouble& s) { s.setRoute(verb, "/start", answer()); },
            .method = method,
            .withBody = method != HTTPMethod::GET,
            .outcome = outcome,
            .code = code,
            .says = std::move(says),
            .received = {{verb, "/start", 1}},
            .announcedLength = announcedLength};
}

// A GET whose connection closed before a byte of answer goes once more, and no more.
HostileCase sentTwice(HostileCase c) {
    c.received.front().times = 2;
    return c;
}

// A case about the inactivity time-out: 0.3 s without a byte ends the request. A slow machine
// can only make the silence longer; the deadline, far past it, turns a time-out that never comes
// into a failure that says so before the test's own wait gives up.
HostileCase timedOutAfterSilence(HostileCase c) {
    c.inactivityTimeout = 300ms;
    c.deadline = 10s;
    return c;
}

// A case about the overall deadline: 1 s however steadily the bytes come, with no time-out for
// silence to end the request first on a slow machine.
HostileCase endedByTheDeadline(HostileCase c) {
    c.deadline = 1000ms;
    return c;
}

// A 500 whose body is the service's message beside padding of about bytes, sent as it is or
// gzipped, under a body limit of 16 MiB.
HostileCase paddedRejection(const char* name, qsizetype bytes, bool gzipped, std::string says) {
    HostileCase c = single(
        name, HTTPMethod::GET,
        [bytes, gzipped] {
            const QByteArray body = testing_support::rejectionWithPadding(bytes);
            return gzipped ? Response::gzipped(body, 500) : Response::json(body, 500);
        },
        Outcome::rejected, QNetworkReply::NoError, std::move(says));
    c.maxResponseBytes = 16 * MiB;
    return c;
}

// The first request on a connection is answered (kFeed) and the connection kept open; the second
// on it gets then() (the server closing it, say); a request on a new connection starts afresh.
// The case's request (times in all, the GET that primes the connection among them) carries its
// method; the connection is primed by a GET, never by a write: after the answer to a request
// whose body the network layer took from the application's thread, that layer now and then closes
// the connection itself at once (a read of the answer it had queued comes after the answer was
// taken, finds no request on the connection and closes it; about one run in ten on a busy
// machine), and the case's request would then go out on a new connection, no kept one at all.
HostileCase keptAlive(const char* name, HTTPMethod method, std::function<Response()> then, Outcome outcome,
                      QNetworkReply::NetworkError code, std::string says, int times, std::vector<int> connections) {
    const QByteArray verb(boost::describe::enum_to_string(method, "?"));
    const auto onAConnection = [then](ServiceDouble& s) {
        return [&s, then](const ServiceDouble::Request& request) {
            const auto onItsConnection =
                std::count_if(s.requests().begin(), s.requests().end(),
                              [&](const auto& earlier) { return earlier.connection == request.connection; });
            return onItsConnection == 2 ? then() : Response::json(kFeed);
        };
    };
    std::vector<Received> received{{"GET", "/start", verb == "GET" ? times : 1}};
    if (verb != "GET") received.push_back({verb, "/start", times - 1});
    HostileCase c{.name = name,
                  .routes =
                      [verb, onAConnection](ServiceDouble& s) {
                          s.setHandler("GET", "/start", onAConnection(s));
                          s.setHandler(verb, "/start", onAConnection(s));
                      },
                  .method = method,
                  .withBody = method != HTTPMethod::GET,
                  .outcome = outcome,
                  .code = code,
                  .says = std::move(says),
                  .received = std::move(received)};
    c.alsoCheck = [connections](const std::vector<ServiceDouble::Request>& requests) {
        std::vector<int> carried;
        for (const auto& request : requests) carried.push_back(request.connection);
        EXPECT_EQ(carried, connections);
    };
    c.primed = true;
    return c;
}

class HostileTest : public APIClientTest {
protected:
    // Nothing secret anywhere a person or a report could read it.
    void expectNoSecretLeft() {
        const auto clean = [](const std::string& text) {
            return text.find("id-token-abc123") == std::string::npos && text.find("body-secret-9") == std::string::npos;
        };
        for (const auto& line : console) {
            EXPECT_TRUE(clean(line)) << line;
        }
        for (const auto& event : crash->events) {
            EXPECT_TRUE(clean(event.text)) << event.text;
            for (const auto& [key, value] : event.scope.tags()) {
                EXPECT_TRUE(clean(value)) << key;
            }
            for (const auto& [key, value] : event.scope.extras()) {
                EXPECT_TRUE(clean(value.serialized())) << key;
            }
        }
        for (const auto& crumb : crash->breadcrumbs) {
            EXPECT_TRUE(clean(crumb.message));
            EXPECT_TRUE(clean(JSONValue(crumb.data).serialized()));
        }
    }
};

class HostileServer : public HostileTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileServer, EndsInAClearErrorSendingNoRequestMoreOftenThanAllowed) {
    const HostileCase& c = GetParam();
    APIClient::setLimits({.maxResponseBytes = c.maxResponseBytes,
                          .inactivityTimeout = c.inactivityTimeout,
                          .deadline = c.deadline,
                          .maxRedirects = 3});
    c.routes(server);
    APIClient::Request request{.method = c.method, .path = "/start"};
    if (c.withBody) request.body = APIClient::body(Payload{"n", "body-secret-9", 1});
    if (c.primed) {
        ASSERT_EQ(await(APIClient::request({.method = HTTPMethod::GET, .path = "/start"})), kFeed);
        console.clear();
        crash->breadcrumbs.clear();
    }

    switch (c.outcome) {
        case Outcome::answered: EXPECT_EQ(await(APIClient::request(request)), QByteArray::fromStdString(c.says)); break;
        case Outcome::transportError: {
            auto error = failure<TransportError>(APIClient::request(request));
            EXPECT_EQ(error.domain(), "QNetworkReply");
            EXPECT_EQ(error.code(), c.code) << error.description();
            EXPECT_NE(error.description().find(c.says), std::string::npos) << error.description();
            EXPECT_EQ(console.size(), c.withBody ? 7u : 1u);  // "➡️", and the block for a body; never "⬅️"
            if (c.withBody) {
                EXPECT_TRUE(printed("🔴 Transport error: " + error.description()));
            }
            EXPECT_TRUE(crash->events.empty());
            EXPECT_TRUE(crash->breadcrumbs.empty());
            break;
        }
        case Outcome::tooLarge: {
            auto error = failure<APIClient::ResponseTooLargeError>(APIClient::request(request));
            EXPECT_EQ(error.limit, c.maxResponseBytes);
            EXPECT_EQ(error.announcedLength, c.announcedLength);
            EXPECT_NE(error.description().find("larger than the limit of 1 MiB"), std::string::npos)
                << error.description();
            EXPECT_TRUE(crash->events.empty());
            break;
        }
        case Outcome::rejected: {
            auto error = failure<BackendError>(APIClient::request(request));
            QString says = QString::fromStdString(c.says);
            says.replace(QStringLiteral("{port}"), QString::number(server.port()));
            EXPECT_EQ(error.localizedDescription(), says.toStdString());
            break;
        }
    }

    // A late copy of the request would show up here.
    testing_support::settle(100);
    std::size_t expected = 0;
    for (const auto& sent : c.received) {
        const auto times = std::count_if(server.requests().begin(), server.requests().end(),
                                         [&](const auto& r) { return r.method == sent.method && r.path == sent.path; });
        EXPECT_EQ(times, sent.times) << sent.method.toStdString() << " " << sent.path.toStdString();
        expected += static_cast<std::size_t>(sent.times);
    }
    EXPECT_EQ(server.requests().size(), expected);
    if (c.alsoCheck) c.alsoCheck(server.requests());
    expectNoSecretLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileServer,
    ::testing::Values(
        // An answer that breaks off after its status line is no answer, whatever its status.
        single(
            "droppedMidBody", HTTPMethod::GET, [] { return Response::brokenOff(kFeed, 12); }, Outcome::transportError,
            QNetworkReply::RemoteHostClosedError, "broke off after 12 of " + std::to_string(kFeed.size()) + " bytes"),
        single(
            "droppedAfterAValidPrefix", HTTPMethod::GET,
            [] { return Response::brokenOff(R"({"title":"x"})" + QByteArray(4096, ' '), 13); }, Outcome::transportError,
            QNetworkReply::RemoteHostClosedError, "status 200, broke off after 13 of 4109 bytes"),
        single(
            "droppedRejection", HTTPMethod::GET,
            [] { return Response::brokenOff(R"({"message":"Lesson not found"})", 5, 404); }, Outcome::transportError,
            QNetworkReply::RemoteHostClosedError, "status 404, broke off after 5 of 30 bytes"),
        single(
            "droppedWithABody", HTTPMethod::POST, [] { return Response::brokenOff(kFeed, 3); }, Outcome::transportError,
            QNetworkReply::RemoteHostClosedError, "broke off after 3 of " + std::to_string(kFeed.size()) + " bytes"),
        single(
            "droppedBeforeAnyAnswer", HTTPMethod::POST, [] { return Response::dropped(); }, Outcome::transportError,
            QNetworkReply::RemoteHostClosedError, "the request is not sent again"),
        sentTwice(single(
            "droppedBeforeAnyAnswerToAGet", HTTPMethod::GET, [] { return Response::dropped(); },
            Outcome::transportError, QNetworkReply::RemoteHostClosedError,
            "Connection closed before the whole answer came, also when the request was sent a second time")),
        single(
            "shorterThanItsContentLength", HTTPMethod::GET,
            [] { return Response::shortBody(R"({"title":"x"})", 1000); }, Outcome::transportError,
            QNetworkReply::RemoteHostClosedError, "broke off after 13 of 1000 bytes"),
        // Framing the network layer lets pass is no whole answer: to a request whose answer is not
        // decoded, it would read as success.
        single(
            "chunkSizeNotANumber", HTTPMethod::POST,
            [] {
                return Response::raw(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                    "Transfer-Encoding: chunked\r\n\r\nzz\r\n" +
                    kFeed + "\r\n0\r\n\r\n");
            },
            Outcome::transportError, QNetworkReply::ProtocolFailure, "chunked"),
        single(
            "contentLengthsThatDisagree", HTTPMethod::POST,
            [] {
                return Response::raw(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
                    "Content-Length: 264\r\n\r\n" +
                    kFeed + QByteArray(264 - kFeed.size(), ' '));
            },
            Outcome::transportError, QNetworkReply::ProtocolFailure, "(Content-Length: 11, 264)"),
        single(
            "contentLengthTooLargeForANumber", HTTPMethod::PATCH,
            [] {
                return Response::raw(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                    "Content-Length: 184467440737095516150\r\n\r\n" +
                    kFeed.left(kFeed.size() / 2));
            },
            Outcome::transportError, QNetworkReply::ProtocolFailure, "(Content-Length: 184467440737095516150)"),
        // An answer without a length ends with the connection, and is whole when that closes cleanly.
        single(
            "framedByTheClose", HTTPMethod::GET,
            [] {
                Response response = Response::json(kFeed);
                response.framing = Response::Framing::untilClose;
                return response;
            },
            Outcome::answered, QNetworkReply::NoError, kFeed.toStdString()),
        single(
            "framedByTheCloseToAPost", HTTPMethod::POST,
            [] {
                Response response = Response::json(kFeed, 201);
                response.framing = Response::Framing::untilClose;
                return response;
            },
            Outcome::answered, QNetworkReply::NoError, kFeed.toStdString()),
        // A connection kept open from an earlier request, closed by the server as the next one goes
        // out (its idle time-out racing the client): before a byte of answer, a GET goes once more
        // on a new connection; a POST or PATCH never, and no request after a byte of answer.
        keptAlive("keptAliveClosedUnderAGet", HTTPMethod::GET, [] { return Response::closedUnanswered(); },
                  Outcome::answered, QNetworkReply::NoError, kFeed.toStdString(), 3, {1, 1, 2}),
        keptAlive("keptAliveResetUnderAGet", HTTPMethod::GET, [] { return Response::dropped(); }, Outcome::answered,
                  QNetworkReply::NoError, kFeed.toStdString(), 3, {1, 1, 2}),
        keptAlive("keptAliveClosedUnderAPost", HTTPMethod::POST, [] { return Response::closedUnanswered(); },
                  Outcome::transportError, QNetworkReply::RemoteHostClosedError, "the request is not sent again", 2,
                  {1, 1}),
        keptAlive("keptAliveClosedUnderAPatch", HTTPMethod::PATCH, [] { return Response::closedUnanswered(); },
                  Outcome::transportError, QNetworkReply::RemoteHostClosedError, "the request is not sent again", 2,
                  {1, 1}),
        keptAlive("keptAliveClosedAfterAByteOfAnswer", HTTPMethod::GET,
                  [] {
                      return Response::raw(
                          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 39\r\n\r\n" +
                          kFeed.left(4));
                  },
                  Outcome::transportError, QNetworkReply::RemoteHostClosedError,
                  "status 200, broke off after 4 of 39 bytes", 2, {1, 1}),
        // Silence ends in a time-out that says so, and after how long; an answer that keeps coming
        // a byte at a time (for 4 s: the deadline's timer is due first however slow the machine)
        // ends at the deadline, which its bytes do not put off as they put off the time-out.
        timedOutAfterSilence(single(
            "headersThenSilence", HTTPMethod::GET, [] { return Response::silentAfterHeaders(100); },
            Outcome::transportError, QNetworkReply::TimeoutError, "The request timed out after 0.3 s without data")),
        timedOutAfterSilence(single(
            "silenceBeforeAnyAnswer", HTTPMethod::POST, [] { return Response::json("{}").withDelay(3000); },
            Outcome::transportError, QNetworkReply::TimeoutError, "The request timed out after 0.3 s without data")),
        endedByTheDeadline(single(
            "tricklingOneByteAtATime", HTTPMethod::GET, [] { return Response::trickled(QByteArray(200, 'x'), 20); },
            Outcome::transportError, QNetworkReply::TimeoutError, "The request did not finish within 1 s")),
        // Bodies too large to hold are refused before they are held.
        // Headers only: the only way to know the size is to believe Content-Length.
        single(
            "contentLengthOverTheLimit", HTTPMethod::GET, [] { return Response::silentAfterHeaders(200 * MiB); },
            Outcome::tooLarge, QNetworkReply::NoError, "", 200 * MiB),
        single(
            "chunkedOverTheLimit", HTTPMethod::GET, [] { return Response::huge(4 * MiB, Response::Framing::chunked); },
            Outcome::tooLarge),
        single(
            "untilCloseOverTheLimit", HTTPMethod::GET,
            [] { return Response::huge(4 * MiB, Response::Framing::untilClose); }, Outcome::tooLarge),
        single(
            "gzipBombOverTheLimit", HTTPMethod::GET, [] { return Response::gzipBomb(64 * MiB); }, Outcome::tooLarge),
        // Compressed bodies are held to their own framing too.
        single(
            "gzipAnswer", HTTPMethod::GET, [] { return Response::gzipped(kFeed); }, Outcome::answered,
            QNetworkReply::NoError, kFeed.toStdString()),
        single(
            "gzipDroppedMidStream", HTTPMethod::GET,
            [] {
                Response response = Response::gzipped(QByteArray(64 * 1024, 'a') + kFeed);
                response.sentBytes = response.body.size() / 2;
                response.ending = Response::Ending::drop;
                return response;
            },
            Outcome::transportError, QNetworkReply::RemoteHostClosedError, "status 200, broke off after"),
        single(
            "gzipCutShortOfItsStream", HTTPMethod::GET,
            [] {
                // Framed honestly, the stream itself ends early.
                const QByteArray whole = Response::gzipped(kFeed).body;
                return Response::json(whole.left(whole.size() - 8)).withHeader("Content-Encoding", "gzip");
            },
            Outcome::transportError, QNetworkReply::RemoteHostClosedError,
            "Connection closed inside the compressed body"),
        single(
            "gzipThatIsNot", HTTPMethod::GET,
            [] { return Response::json(kFeed).withHeader("Content-Encoding", "gzip"); }, Outcome::transportError,
            QNetworkReply::ProtocolFailure, "The compressed body is corrupt"),
        single(
            "encodingNotAskedFor", HTTPMethod::GET,
            [] { return Response::json(kFeed).withHeader("Content-Encoding", "br"); }, Outcome::transportError,
            QNetworkReply::ProtocolFailure, "encoding that was not asked for (br)"),
        single(
            "bodyAtTheLimit", HTTPMethod::GET, [] { return Response::huge(MiB, Response::Framing::chunked); },
            Outcome::answered, QNetworkReply::NoError, std::string(MiB, 'x')),
        // A rejection is read for its message only when the diagnostics would inspect its body
        // (up to 4 MiB); a larger one fails by its status, however little it took on the wire.
        paddedRejection("rejectionPaddedWithinWhatIsRead", 2 * MiB, false, "m"),
        paddedRejection("gzippedRejectionPaddedWithinWhatIsRead", 2 * MiB, true, "m"),
        paddedRejection("rejectionPaddedPastWhatIsRead", 5 * MiB, false, "Request failed with status 500"),
        paddedRejection("gzippedRejectionPaddedPastWhatIsRead", 5 * MiB, true, "Request failed with status 500"),
        // Same-host redirects: one request per hop, method and body as the status says.
        HostileCase{.name = "twoSameHostHops",
                    .routes =
                        [](ServiceDouble& s) {
                            s.setRoute("GET", "/start", redirect(302, "/b"));
                            s.setRoute("GET", "/b", redirect(301, "/c"));
                            s.setRoute("GET", "/c", Response::json(kFeed));
                        },
                    .method = HTTPMethod::GET,
                    .outcome = Outcome::answered,
                    .says = kFeed.toStdString(),
                    .received = {{"GET", "/start", 1}, {"GET", "/b", 1}, {"GET", "/c", 1}},
                    .alsoCheck =
                        [](const auto& requests) {
                            for (const auto& r : requests) {
                                EXPECT_EQ(r.header("Authorization"), "Bearer id-token-abc123");
                            }
                        }},
        HostileCase{.name = "postThrough307And308",
                    .routes =
                        [](ServiceDouble& s) {
                            s.setRoute("POST", "/start", redirect(307, "/b"));
                            s.setRoute("POST", "/b", redirect(308, "/c"));
                            s.setRoute("POST", "/c", Response::json(kFeed, 201));
                        },
                    .method = HTTPMethod::POST,
                    .withBody = true,
                    .outcome = Outcome::answered,
                    .says = kFeed.toStdString(),
                    .received = {{"POST", "/start", 1}, {"POST", "/b", 1}, {"POST", "/c", 1}},
                    .alsoCheck =
                        [](const auto& requests) {
                            for (const auto& r : requests) {
                                EXPECT_EQ(r.body, kSentBody) << r.path.toStdString();
                            }
                        }},
        HostileCase{.name = "postThrough303BecomesAGet",
                    .routes =
                        [](ServiceDouble& s) {
                            s.setRoute("POST", "/start", redirect(303, "/b"));
                            s.setRoute("GET", "/b", Response::json(kFeed));
                        },
                    .method = HTTPMethod::POST,
                    .withBody = true,
                    .outcome = Outcome::answered,
                    .says = kFeed.toStdString(),
                    .received = {{"POST", "/start", 1}, {"GET", "/b", 1}},
                    .alsoCheck = [](const auto& requests) { EXPECT_TRUE(requests.back().body.isEmpty()); }},
        HostileCase{.name = "postThrough302BecomesAGet",
                    .routes =
                        [](ServiceDouble& s) {
                            s.setRoute("POST", "/start", redirect(302, "/b"));
                            s.setRoute("GET", "/b", Response::json(kFeed));
                        },
                    .method = HTTPMethod::POST,
                    .withBody = true,
                    .outcome = Outcome::answered,
                    .says = kFeed.toStdString(),
                    .received = {{"POST", "/start", 1}, {"GET", "/b", 1}}},
        HostileCase{.name = "patchThrough301StaysAPatch",
                    .routes =
                        [](ServiceDouble& s) {
                            s.setRoute("PATCH", "/start", redirect(301, "/b"));
                            s.setRoute("PATCH", "/b", Response::empty(204));
                        },
                    .method = HTTPMethod::PATCH,
                    .withBody = true,
                    .outcome = Outcome::answered,
                    .received = {{"PATCH", "/start", 1}, {"PATCH", "/b", 1}},
                    .alsoCheck = [](const auto& requests) { EXPECT_EQ(requests.back().body, kSentBody); }},
        HostileCase{.name = "redirectLoop",
                    .routes =
                        [](ServiceDouble& s) {
                            s.setRoute("GET", "/start", redirect(302, "/b"));
                            s.setRoute("GET", "/b", redirect(302, "/start"));
                        },
                    .method = HTTPMethod::GET,
                    .outcome = Outcome::transportError,
                    .code = QNetworkReply::TooManyRedirectsError,
                    .says = "redirected in a loop (back to /start)",
                    .received = {{"GET", "/start", 1}, {"GET", "/b", 1}}},
        HostileCase{.name = "redirectChainTooLong",
                    .routes =
                        [](ServiceDouble& s) {
                            s.setRoute("GET", "/start", redirect(307, "/r1"));
                            for (int i = 1; i <= 4; ++i)
                                s.setRoute("GET", "/r" + QString::number(i),
                                           redirect(307, "/r" + QByteArray::number(i + 1)));
                        },
                    .method = HTTPMethod::GET,
                    .outcome = Outcome::transportError,
                    .code = QNetworkReply::TooManyRedirectsError,
                    .says = "redirected more than 3 times",
                    .received = {{"GET", "/start", 1}, {"GET", "/r1", 1}, {"GET", "/r2", 1}, {"GET", "/r3", 1}}},
        // To https on the same host and port is followed (here, into a TLS handshake the plain
        // double cannot answer); the request is not sent again in the clear.
        HostileCase{.name = "redirectUpgradingToHttps",
                    .routes =
                        [](ServiceDouble& s) {
                            s.setRoute("GET", "/start",
                                       redirect(302, "https://127.0.0.1:" + QByteArray::number(s.port()) + "/b"));
                        },
                    .method = HTTPMethod::GET,
                    .outcome = Outcome::transportError,
                    .code = QNetworkReply::RemoteHostClosedError,
                    .received = {{"GET", "/start", 1}}},
        // Another host never gets the request, nor its token: the 3xx is the answer, and says so.
        HostileCase{.name = "redirectToAnotherHost",
                    .routes =
                        [](ServiceDouble& s) {
                            s.setRoute("POST", "/start",
                                       redirect(307, "http://localhost:" + QByteArray::number(s.port()) + "/b"));
                            s.setRoute("POST", "/b", Response::json(kFeed));
                        },
                    .method = HTTPMethod::POST,
                    .withBody = true,
                    .outcome = Outcome::rejected,
                    .says = "The server answered with status 307, a redirect to http://localhost:{port} that is not "
                            "followed",
                    .received = {{"POST", "/start", 1}}}),
    [](const auto& info) { return info.param.name; });

// Small answers whose decode would build far more than an answer may take: a list or a map of
// millions of empty records, each of which becomes a record of hundreds of bytes. Made as the
// test runs, under a body limit of 16 MiB (a budget of 128 MiB) that keeps them within a test's
// memory; the pipeline benchmark sends the same shapes under the service's own limit.
enum class Endpoint { account, lessonsFeed };

struct HostileBody {
    const char* name;
    Endpoint endpoint;
    std::function<QByteArray()> body;
    std::string refusedAt;  // the coding path of the refusal
};

void PrintTo(const HostileBody& c, std::ostream* os) { *os << c.name; }

class HostileBodies : public HostileTest, public ::testing::WithParamInterface<HostileBody> {};

TEST_P(HostileBodies, AreRefusedAsCorruptDataBeforeTheirRecordsTakeMoreThanTheBudget) {
    const HostileBody& c = GetParam();
    APIClient::setLimits({.maxResponseBytes = 16 * MiB});
    const QByteArray body = c.body();
    ASSERT_LT(body.size(), 16 * MiB);
    server.setRoute("GET", c.endpoint == Endpoint::account ? "/account" : "/lessons/feed", Response::json(body));

    const auto error = c.endpoint == Endpoint::account ? failure<DecodingError>(API::Account::fetch())
                                                       : failure<DecodingError>(API::Lessons::feed());
    expectRefusedForItsMemory(
        error, "the document parsed from its " + std::to_string(body.size()) + " bytes could hold up to", "128 MiB");
    EXPECT_EQ(codec::diagnostics::codingPathText(error), c.refusedAt);
    EXPECT_EQ(server.requests().size(), 1u);
    expectNoSecretLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileBodies,
    ::testing::Values(
        // 6 MB, 2 million weeks of 376 bytes each.
        HostileBody{"accountSnapshotOfEmptyAdditionalWeeks", Endpoint::account,
                    [] { return testing_support::accountSnapshotOfEmptyAdditionalWeeks(2'000'000); },
                    "currentWeek \u2192 additionalWeeks"},
        // 14 MB, one lesson with a million caption annotations of about 260 bytes each.
        HostileBody{"lessonsFeedOfOneLessonWithEmptyCaptionAnnotations", Endpoint::lessonsFeed,
                    [] { return testing_support::lessonsFeedOfOneLessonWithEmptyCaptionAnnotations(1'000'000); },
                    "lessons \u2192 Index 0 \u2192 captionAnnotations"}),
    [](const auto& info) { return info.param.name; });

}  // namespace

}  // namespace hostile_server_tests
