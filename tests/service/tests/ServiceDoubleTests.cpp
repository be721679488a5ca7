/*
 * Exercises ServiceDouble from the outside, over real loopback connections: routing, recording,
 * delays, framing, malformed input and fixture loading. The test class gives each test its own
 * listening double and a network manager; send() starts a request, collect() waits for replies and
 * turns them into plain values, and fetch() joins the two for a single request. Where the exact
 * bytes or the closing of a connection matter, a raw socket is used instead. The double answers on
 * the test's own thread, so a wait for an answer has to run the event loop, as a blocking wait
 * would stall both sides.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <vector>

#include "service/ServiceDouble.hpp"

namespace service_double_tests {
namespace {

using Response = ServiceDouble::Response;

// A copy of what a reply held, usable after the reply is gone. When finished is false the time ran
// out and error comes from the abort; status stays 0 if no HTTP answer arrived.
struct Fetched {
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    // Returns the first match regardless of case, so "content-type" finds "Content-Type". A
    // missing header and an empty one both give an empty array.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        }
        return {};
    }
};

// Spins the event loop until every reply finished or the time is up; unfinished replies are
// aborted and reported as not finished.
std::vector<Fetched> collect(const std::vector<QNetworkReply*>& replies, int timeoutMs = 10000) {
    QEventLoop loop;
    int remaining = 0;
    for (QNetworkReply* reply : replies) {
        // A reply that has already finished won't signal again, so counting it would keep the loop
        // running until the timeout.
        if (reply->isFinished()) continue;
        ++remaining;
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
            if (--remaining == 0) loop.quit();
        });
    }
    // The loop is the timer's context, so a timer still pending when this function returns goes
    // away with the loop instead of firing on a dead object.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // With nothing left to wait for, no reply would end the loop and it would run for the whole
    // timeout.
    if (remaining > 0) loop.exec();

    std::vector<Fetched> results;
    for (QNetworkReply* reply : replies) {
        Fetched fetched;
        // Must be read before abort(), which itself finishes the reply and would hide that the
        // time ran out.
        fetched.finished = reply->isFinished();
        // abort() emits finished, which still runs the lambda connected above, so loop and
        // remaining have to be alive at this point.
        if (!fetched.finished) reply->abort();
        fetched.error = reply->error();
        fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        fetched.body = reply->readAll();
        fetched.headers = reply->rawHeaderPairs();
        results.push_back(fetched);
        // Everything needed is copied by now. Callers must not use the reply after collect(),
        // which takes over releasing it.
        reply->deleteLater();
    }
    return results;
}

// GoogleTest creates a new object of this class for each test, so routes and recorded requests
// don't carry over from one test to the next.
class ServiceDoubleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs against
        // a double that isn't listening.
        ASSERT_TRUE(service.listen());
        // A proxy from the environment must never see loopback test traffic.
        network.setProxy(QNetworkProxy::NoProxy);
    }

    // Starts a request and returns at once; nothing is sent or answered until an event loop runs.
    // The caller passes the reply to collect() or releases it.
    QNetworkReply* send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                        const ServiceDouble::HeaderList& headers = {}) {
        QNetworkRequest request(service.url(pathAndQuery));
        for (const auto& [name, value] : headers) request.setRawHeader(name, value);
        // HEAD has its own call, which takes no body, so a body given with it is ignored.
        if (method == "HEAD") return network.head(request);
        // get() is used without a body as well; a GET that carries one goes through
        // sendCustomRequest() below, like the other methods.
        if (method == "GET" && body.isEmpty()) return network.get(request);
        return network.sendCustomRequest(request, method, body);
    }

    // Waits up to collect()'s default of ten seconds. front() is valid because collect() returns
    // one result per reply, in the same order.
    Fetched fetch(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                  const ServiceDouble::HeaderList& headers = {}) {
        return collect({send(method, pathAndQuery, body, headers)}).front();
    }

    // Declared before the network manager and therefore destroyed after it, so the client side is
    // torn down while the double still exists.
    ServiceDouble service;
    QNetworkAccessManager network;
};

// Writes raw bytes on a fresh connection and returns whatever comes back until the server
// closes the connection or the time is up.
QByteArray exchangeRaw(quint16 port, const QByteArray& bytes, int timeoutMs = 1500) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Blocking works for this step alone: the operating system completes the connection to a
    // listening socket before the double's event loop gets to accept it.
    if (!socket.waitForConnected(3000)) return "<no connection>";
    socket.write(bytes);
    QByteArray received;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] { received += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    // If the server keeps the connection open, this timer is what ends the wait, so such a call
    // takes the full timeoutMs.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Takes any bytes still buffered when the loop was told to quit.
    received += socket.readAll();
    return received;
}

// Also covers the two ways listen() is refused: on a double that already listens, and on a port
// another double holds.
TEST_F(ServiceDoubleTest, BaseUrlIsLoopbackOnTheBoundPort) {
    EXPECT_NE(service.port(), 0);
    EXPECT_EQ(service.baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:%1").arg(service.port())));
    EXPECT_FALSE(service.listen()) << "a second listen must be refused";

    ServiceDouble other;
    EXPECT_FALSE(other.listen(service.port())) << "a port in use cannot be bound";
}

// The filled-in body is made once per route, and a route given a new body answers with it.
TEST_F(ServiceDoubleTest, BaseUrlIsFilledInTheRouteBodyItHasNow) {
    const QByteArray base = service.baseUrl().toString().toUtf8();
    for (const QByteArray& body : {QByteArray(R"({"a":"{{baseUrl}}/one"})"), QByteArray(R"({"b":"{{baseUrl}}/two"})")}) {
        ServiceDouble::Response response = ServiceDouble::Response::json(body);
        response.expandBaseUrl = true;
        service.setRoute("GET", QStringLiteral("/filled"), response);
        // The second request shows that a repeated answer is still filled in correctly. The outer
        // loop then puts another body on the same path, where a filled-in text kept from the first
        // would show up as "/one" instead of "/two".
        for (int time = 0; time < 2; ++time) {
            const Fetched fetched = fetch("GET", QStringLiteral("/filled"));
            ASSERT_TRUE(fetched.finished);
            EXPECT_EQ(fetched.body, QByteArray(body).replace("{{baseUrl}}", base));
        }
    }
}

// Runs a table of routes, each set and then requested with its own method, and compares what a
// real client receives with what the route was given.
TEST_F(ServiceDoubleTest, RouteAnswersWithItsStatusBodyAndHeaders) {
    struct Case {
        const char* name;
        QByteArray method;
        Response response;
        int status;
        QByteArray body;
        QByteArray contentType;
    };
    // Two entries are easy to misread. A Content-Type among the headers wins over the type given
    // to bytes(), so "text/plain" arrives as "text/html"; and HEAD expects the JSON type although
    // its body is empty.
    const std::vector<Case> cases = {
        {"json", "GET", Response::json(R"({"a":1})"), 200, R"({"a":1})", "application/json"},
        {"created with header", "POST",
         Response::json(R"({"id":"x"})", 201).withHeader("X-Request-Id", "abc").withHeader("Location", "/items/x"), 201,
         R"({"id":"x"})", "application/json"},
        {"server error as text", "PUT", Response::bytes("broken", "text/plain", 500), 500, "broken", "text/plain"},
        {"content type from headers", "DELETE",
         Response::bytes("<p/>", "text/plain").withHeader("Content-Type", "text/html"), 200, "<p/>", "text/html"},
        {"no content", "DELETE", Response::empty(204), 204, "", ""},
        {"head has no body", "HEAD", Response::json(R"({"a":1})"), 200, "", "application/json"},
        {"status outside the usual table", "PATCH", Response::json("{}", 418), 418, "{}", "application/json"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case gets a path of its own, made from its name: "created with header" is served at
        // "/case/created-with-header".
        const QString path = QStringLiteral("/case/") + QString::fromUtf8(test.name).replace(' ', '-');
        service.setRoute(test.method, path, test.response);
        const Fetched fetched = fetch(test.method, path);
        ASSERT_TRUE(fetched.finished);
        EXPECT_EQ(fetched.status, test.status);
        EXPECT_EQ(fetched.body, test.body);
        EXPECT_EQ(fetched.header("Content-Type"), test.contentType);
        // Each header given to the route must arrive; others that the double adds are not checked
        // here.
        for (const auto& [name, value] : test.response.headers)
            EXPECT_EQ(fetched.header(name), value) << name.constData();
    }
}

TEST_F(ServiceDoubleTest, RecordsMethodPathQueryHeadersAndBodyInOrder) {
    // Routes are set with the decoded path, so the request for "/caf%C3%A9/a%20b" below has to be
    // decoded before it can match.
    service.setRoute("POST", QStringLiteral("/café/a b"), Response::json("{}"));
    const Fetched fetched =
        fetch("POST", QStringLiteral("/caf%C3%A9/a%20b?b=2&a=x%20y&a=z&flag"), "payload\0bytes",
              {{"X-First", "1"}, {"X-Second", "two"}, {"Content-Type", "application/octet-stream"}});
    ASSERT_EQ(fetched.status, 200) << fetched.body.constData();

    // The exact count comes first, since front() needs an entry and an extra request would make it
    // unclear which one is checked.
    ASSERT_EQ(service.requests().size(), 1u);
    const ServiceDouble::Request& request = service.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, QStringLiteral("/café/a b"));
    // The query is recorded twice: here as it was sent, still encoded, and below as decoded pairs
    // that keep their order, their repeated names and the valueless "flag".
    EXPECT_EQ(request.rawQuery, "b=2&a=x%20y&a=z&flag");
    const QList<QPair<QString, QString>> items = {{"b", "2"}, {"a", "x y"}, {"a", "z"}, {"flag", ""}};
    EXPECT_EQ(request.queryItems, items);
    // With a name given twice, the first value is returned: "x y" and not "z".
    EXPECT_EQ(request.queryItem(QStringLiteral("a")), QStringLiteral("x y"));
    EXPECT_EQ(request.body, QByteArray("payload\0bytes"));

    EXPECT_EQ(request.header("x-first"), "1");
    EXPECT_EQ(request.header("X-SECOND"), "two");
    EXPECT_FALSE(request.hasHeader("X-Third"));
    // Starts at -1 for "not found". Once first is known to be at least 0, requiring it to be less
    // than second also fails when the second header is missing.
    qsizetype first = -1;
    qsizetype second = -1;
    for (qsizetype index = 0; index < request.headers.size(); ++index) {
        if (request.headers[index].first == "X-First") first = index;
        if (request.headers[index].first == "X-Second") second = index;
    }
    ASSERT_GE(first, 0) << "header names are kept as sent";
    EXPECT_LT(first, second);
}

// Uses a raw socket because QNetworkAccessManager adds headers of its own, and the list here must
// match exactly. The repeated "Zeta" has to stay two entries in their places, not be merged or
// sorted.
TEST_F(ServiceDoubleTest, RecordsHeadersInTheOrderTheyArrivedOnTheWire) {
    service.setRoute("GET", QStringLiteral("/h"), Response::json("{}"));
    // Asking for the connection to be closed lets exchangeRaw() return when the double hangs up,
    // without waiting for its time to run out.
    const QByteArray answer = exchangeRaw(service.port(),
                                          "GET /h?x=1 HTTP/1.1\r\nHost: a\r\nZeta: 1\r\nAlpha: 2\r\n"
                                          "Zeta: 3\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.constData();
    ASSERT_EQ(service.requests().size(), 1u);
    const ServiceDouble::HeaderList expected = {
        {"Host", "a"}, {"Zeta", "1"}, {"Alpha", "2"}, {"Zeta", "3"}, {"Connection", "close"}};
    EXPECT_EQ(service.requests().front().headers, expected);
    EXPECT_TRUE(answer.contains("Connection: close"));
}

TEST_F(ServiceDoubleTest, UnknownRouteIs404WithMessage) {
    service.setRoute("GET", QStringLiteral("/known"), Response::json("{}"));
    struct Case {
        QByteArray method;
        QString path;
        QString message;
    };
    // An unlisted path, a listed path with another method, and a listed path with a slash added: a
    // route matches only on the exact method and path.
    const std::vector<Case> cases = {
        {"GET", "/unknown", "No route for GET /unknown"},
        {"POST", "/known", "No route for POST /known"},
        {"GET", "/known/", "No route for GET /known/"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message.toStdString());
        const Fetched fetched = fetch(test.method, test.path, test.method == "POST" ? "x" : "");
        EXPECT_EQ(fetched.status, 404);
        EXPECT_EQ(fetched.header("Content-Type"), "application/json");
        EXPECT_EQ(QJsonDocument::fromJson(fetched.body).object().value("message").toString(), test.message);
    }
}

TEST_F(ServiceDoubleTest, APrefixHandlerAnswersThePathsBelowItThatHaveNoRouteOfTheirOwn) {
    // Builds handlers that name themselves in the answer, so the test can tell which one was
    // chosen. The captured pointer refers to a string literal, which outlives the handler.
    const auto answering = [](const char* who) {
        return [who](const ServiceDouble::Request& request) {
            return Response::json(QJsonDocument(QJsonObject{{"who", who}, {"path", request.path}}));
        };
    };
    // The shorter prefix is registered first, so "/lessons/special/x" would go to the wrong
    // handler if the first match won rather than the longest.
    service.setPrefixHandler("GET", "/lessons/", answering("lessons"));
    service.setPrefixHandler("GET", "/lessons/special/", answering("special"));
    service.setRoute("GET", "/lessons/feed", Response::json(R"({"who": "route"})"));
    struct Case {
        QByteArray method;
        QString path;
        int status;
        QString who;
    };
    const std::vector<Case> cases = {
        {"GET", "/lessons/lesson-1/completions", 200, "lessons"},
        {"GET", "/lessons/special/x", 200, "special"},  // the longest prefix
        {"GET", "/lessons/feed", 200, "route"},         // an exact route first
        {"GET", "/lessons", 404, ""},                   // not below the prefix
        {"POST", "/lessons/lesson-1/completions", 404, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE((test.method + " " + test.path).toStdString());
        const Fetched fetched = fetch(test.method, test.path, test.method == "POST" ? "x" : "");
        EXPECT_EQ(fetched.status, test.status);
        // A 404 names no handler, so the name is compared for answered requests alone.
        if (test.status == 200) {
            EXPECT_EQ(QJsonDocument::fromJson(fetched.body).object().value("who").toString(), test.who);
        }
    }
    // clearRoutes() has to remove prefix handlers as well as exact routes.
    service.clearRoutes();
    EXPECT_EQ(fetch("GET", "/lessons/lesson-1/completions").status, 404);
}

TEST_F(ServiceDoubleTest, DelayedAnswerDoesNotBlockOtherRequests) {
    service.setRoute("GET", QStringLiteral("/slow"), Response::json(R"({"slow":true})").withDelay(800));
    service.setRoute("GET", QStringLiteral("/fast"), Response::json(R"({"fast":true})"));

    QElapsedTimer clock;
    // Started before the request is sent, so the time measured at the end includes the whole
    // delay.
    clock.start();
    QNetworkReply* slow = send("GET", QStringLiteral("/slow"));
    // Makes sure the slow request has reached the double before the fast one is sent; otherwise
    // the fast one might simply have been first.
    ASSERT_TRUE(service.waitForRequests(1));
    QNetworkReply* fast = send("GET", QStringLiteral("/fast"));
    const Fetched fastResult = collect({fast}).front();
    EXPECT_EQ(fastResult.status, 200);
    // The fast answer is complete while the slow one is still pending, which shows that the delay
    // holds up just its own request.
    EXPECT_FALSE(slow->isFinished()) << "the delayed answer came too early";

    const Fetched slowResult = collect({slow}).front();
    EXPECT_GE(clock.elapsed(), 800);
    EXPECT_EQ(slowResult.status, 200);
    EXPECT_EQ(slowResult.body, R"({"slow":true})");
}

TEST_F(ServiceDoubleTest, ClientGivingUpOnADelayedAnswerIsHarmless) {
    service.setRoute("GET", QStringLiteral("/slow"), Response::json("{}").withDelay(150));
    service.setRoute("GET", QStringLiteral("/fast"), Response::json(R"({"fast":true})"));
    QNetworkReply* reply = send("GET", QStringLiteral("/slow"));
    ASSERT_TRUE(service.waitForRequests(1));
    // The client leaves after the request was recorded but before its 150 ms are over, so the
    // double is left with an answer for a closed connection.
    reply->abort();
    reply->deleteLater();
    QEventLoop loop;
    // Waits 300 ms, twice the delay, so that the late answer comes due before the next request
    // tests whether the double still works.
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(fetch("GET", QStringLiteral("/fast")).body, R"({"fast":true})");

    // A double that goes away with an answer still pending leaves the client with an error.
    auto shortLived = std::make_unique<ServiceDouble>();
    ASSERT_TRUE(shortLived->listen());
    // The delay is far longer than the test needs, so the answer is certainly pending when the
    // double is destroyed.
    shortLived->setRoute("GET", QStringLiteral("/slow"), Response::json("{}").withDelay(5000));
    QNetworkReply* pending = network.get(QNetworkRequest(shortLived->url(QStringLiteral("/slow"))));
    ASSERT_TRUE(shortLived->waitForRequests(1));
    // Destroying the double must also end its connections; the reply then finishes with an error
    // instead of waiting for the timeout in collect().
    shortLived.reset();
    const Fetched orphaned = collect({pending}).front();
    EXPECT_TRUE(orphaned.finished);
    EXPECT_NE(orphaned.error, QNetworkReply::NoError);
}

TEST_F(ServiceDoubleTest, DroppedConnectionIsATransportFailure) {
    struct Case {
        const char* name;
        Response response;
    };
    const std::vector<Case> cases = {{"at once", Response::dropped()}, {"after a delay", Response::dropped(100)}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case counts its own requests, so those of the one before are removed.
        service.clearRequests();
        service.setRoute("GET", QStringLiteral("/drop"), test.response);
        const Fetched fetched = fetch("GET", QStringLiteral("/drop"));
        ASSERT_TRUE(fetched.finished);
        // The connection has to close without a single byte of HTTP, which the client reports as a
        // transport error and not as a status.
        EXPECT_EQ(fetched.error, QNetworkReply::RemoteHostClosedError);
        EXPECT_EQ(fetched.status, 0) << "no HTTP answer may reach the client";
        // At least one and not exactly one, because a client may repeat a GET when the connection
        // closes without an answer.
        EXPECT_GE(service.requests().size(), 1u);
    }

    // The route set by the last case is still in place, so this checks the delayed drop on a raw
    // socket, where even a partial answer would be seen.
    const QByteArray raw = exchangeRaw(service.port(), "GET /drop HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(raw.isEmpty()) << raw.constData();
}

// What a misbehaving answer puts on the wire, byte for byte: the head it announces, how much of
// the body follows, and whether the connection then closes or is held open in silence.
TEST_F(ServiceDoubleTest, MisbehavesOnTheWireAsAsked) {
    struct Case {
        const char* name;
        Response response;
        QByteArray framing;  // a header line the head must hold
        QByteArray body;     // what follows the head
        bool closes;
    };
    const QByteArray hundred(100, 'h');
    // The first two announce more than they send (100 against 10 bytes, 10 against 3) and then
    // close. A chunked body ends with its zero-sized chunk, so its connection can stay open, while
    // a body without length or chunks can be ended only by closing.
    const Case cases[] = {
        {"broken off", Response::brokenOff(hundred, 10), "Content-Length: 100", hundred.left(10), true},
        {"short of its length", Response::shortBody("abc", 10), "Content-Length: 10", "abc", true},
        {"silent after its headers", Response::silentAfterHeaders(500), "Content-Length: 500", "", false},
        {"trickled", Response::trickled("abcd", 20), "Content-Length: 4", "abcd", false},
        {"chunked", Response::huge(3, Response::Framing::chunked), "Transfer-Encoding: chunked",
         "3\r\nxxx\r\n0\r\n\r\n", false},
        {"until close", Response::huge(5, Response::Framing::untilClose), "Connection: close", "xxxxx", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The same path is set again for each case, so each answer replaces the one before.
        service.setRoute("GET", QStringLiteral("/wire"), test.response);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, service.port());
        ASSERT_TRUE(socket.waitForConnected(3000));
        socket.write("GET /wire HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray received;
        bool closed = false;
        QEventLoop loop;
        QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
            closed = true;
            loop.quit();
        });
        // A connection still open after 400 ms counts as held open. The trickled body has to
        // arrive completely within this time, and the closing cases have to close within it.
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
        received += socket.readAll();
        // The first empty line ends the head. Its four characters belong to neither part, so the
        // body begins at split + 4.
        const qsizetype split = received.indexOf("\r\n\r\n");
        ASSERT_GE(split, 0) << received.constData();
        EXPECT_TRUE(received.left(split).contains(test.framing)) << received.left(split).constData();
        EXPECT_EQ(received.mid(split + 4), test.body);
        EXPECT_EQ(closed, test.closes);
    }
}

// Compressed answers inflate to what they stand for; a bomb stays small on the wire.
TEST_F(ServiceDoubleTest, GzipBodiesInflateToWhatTheyStandFor) {
    // Thirteen bytes repeated 1000 times give 13000, so the check below demands fewer than 1300
    // bytes on the wire.
    const QByteArray text = QByteArray("{\"title\":\"a\"}").repeated(1000);
    service.setRoute("GET", QStringLiteral("/text"), Response::gzipped(text));
    service.setRoute("GET", QStringLiteral("/bomb"), Response::gzipBomb(4 * 1024 * 1024));
    service.setRoute("GET", QStringLiteral("/huge"), Response::huge(3 * 1024 * 1024));
    // QNetworkAccessManager inflates gzip by itself when the request sets no Accept-Encoding. The
    // body is therefore the plain text, while Content-Length still gives the compressed size.
    const Fetched gzipped = fetch("GET", QStringLiteral("/text"));
    EXPECT_EQ(gzipped.header("Content-Encoding"), "gzip");
    EXPECT_LT(gzipped.header("Content-Length").toLongLong(), text.size() / 10);
    EXPECT_EQ(gzipped.body, text);
    const Fetched bomb = fetch("GET", QStringLiteral("/bomb"));
    // Four MiB of zeros must travel in less than 64 KiB.
    EXPECT_LT(bomb.header("Content-Length").toLongLong(), 64 * 1024);
    EXPECT_EQ(bomb.body, QByteArray(4 * 1024 * 1024, '\0'));
    const Fetched huge = fetch("GET", QStringLiteral("/huge"));
    // The plain counterpart is announced at its full size: 3 * 1024 * 1024 is 3145728.
    EXPECT_EQ(huge.header("Content-Length"), "3145728");
    EXPECT_EQ(huge.body, QByteArray(3 * 1024 * 1024, 'x'));
}

TEST_F(ServiceDoubleTest, ConcurrentRequestsAreAllAnswered) {
    service.setHandler("GET", QStringLiteral("/echo"), [](const ServiceDouble::Request& request) {
        // Each answer repeats the number from its own request, so answers that got mixed up would
        // be noticed. The delay keeps connections busy, which makes the client open more of them.
        return Response::json(request.queryItem(QStringLiteral("n")).toUtf8()).withDelay(30);
    });
    constexpr int count = 24;
    std::vector<QNetworkReply*> replies;
    // All requests are started before any is waited for; fetch() would send them one at a time.
    for (int n = 0; n < count; ++n) replies.push_back(send("GET", QStringLiteral("/echo?n=%1").arg(n)));
    const std::vector<Fetched> results = collect(replies);
    for (int n = 0; n < count; ++n) {
        SCOPED_TRACE(n);
        // collect() keeps the order of the replies, so result n belongs to request n whichever
        // answer came first.
        EXPECT_EQ(results[std::size_t(n)].status, 200);
        EXPECT_EQ(results[std::size_t(n)].body, QByteArray::number(n));
    }
    EXPECT_EQ(service.requests().size(), std::size_t(count));
    int highestConnection = 0;
    // Recorded requests carry the number of the connection they came over, and the highest shows
    // whether more than one was used.
    for (const auto& request : service.requests()) highestConnection = std::max(highestConnection, request.connection);
    EXPECT_GT(highestConnection, 1) << "requests should have come over several connections at once";
}

TEST_F(ServiceDoubleTest, KeepsConnectionsAlive) {
    service.setRoute("GET", QStringLiteral("/a"), Response::json("{}"));
    // The first request is finished before the second starts, so its connection is free to be used
    // again.
    ASSERT_EQ(fetch("GET", QStringLiteral("/a")).status, 200);
    ASSERT_EQ(fetch("GET", QStringLiteral("/a")).status, 200);
    ASSERT_EQ(service.requests().size(), 2u);
    EXPECT_EQ(service.requests()[0].connection, service.requests()[1].connection);

    // Two requests, one after the other, on one raw socket.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, service.port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        socket.write("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
        // The double answers on this thread, so the wait spins the event loop instead of blocking.
        QByteArray answer;
        QEventLoop loop;
        const auto connection = QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
            answer += socket.readAll();
            // The answer is whole once the empty line and the two-byte body "{}" have arrived;
            // leaving earlier could push the rest into the next round.
            if (answer.endsWith("\r\n\r\n{}")) loop.quit();
        });
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        // The handler refers to answer and loop, which exist for one round, while the socket lives
        // on for the next.
        QObject::disconnect(connection);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n")) << answer.constData();
        EXPECT_TRUE(answer.contains("Connection: keep-alive"));
        // The socket must still be connected after each answer, or the second round would have
        // nothing to write to.
        EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);
    }
}

TEST_F(ServiceDoubleTest, CarriesLargeBodiesBothWays) {
    QByteArray upload(6 * 1024 * 1024, '\0');
    // Fills in a pattern that shows lost or moved blocks. The quotient adds one every 4093 bytes,
    // so blocks a multiple of 256 apart don't look alike: byte 0 is 0 and byte 1 is 7, while byte
    // 4096 is 1 where i * 7 alone would give 0 again.
    for (qsizetype i = 0; i < upload.size(); ++i) upload[i] = char(i * 7 + i / 4093);
    QByteArray download = upload;
    // The answer is the upload reversed, so a double that merely echoed the request would fail.
    std::reverse(download.begin(), download.end());
    service.setRoute("POST", QStringLiteral("/upload"), Response::bytes(download, "application/octet-stream"));

    const Fetched fetched =
        fetch("POST", QStringLiteral("/upload"), upload, {{"Content-Type", "application/octet-stream"}});
    ASSERT_EQ(fetched.status, 200);
    // Compares inside EXPECT_TRUE so that a failure prints the size and not six megabytes of data.
    EXPECT_TRUE(fetched.body == download) << "received " << fetched.body.size() << " bytes";
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_TRUE(service.requests().front().body == upload) << "recorded " << service.requests().front().body.size();
}

TEST_F(ServiceDoubleTest, HandlerScriptsASequence) {
    int calls = 0;
    // The handler runs once per request and may keep state between calls. It holds calls by
    // reference, so no request may reach this route after the test body ends.
    service.setHandler("POST", QStringLiteral("/retry"), [&calls](const ServiceDouble::Request& request) {
        ++calls;
        if (calls == 1) return Response::json(R"({"message":"try again"})", 500);
        // The second answer repeats that request's own body, which shows that the handler receives
        // the current request and not the first one.
        return Response::json(request.body);
    });
    const Fetched first = fetch("POST", QStringLiteral("/retry"), R"({"n":1})");
    const Fetched second = fetch("POST", QStringLiteral("/retry"), R"({"n":2})");
    EXPECT_EQ(first.status, 500);
    EXPECT_EQ(first.body, R"({"message":"try again"})");
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.body, R"({"n":2})");
    EXPECT_EQ(calls, 2);

    // An exception from a handler must be turned into a 500 with its text, since it would
    // otherwise pass out through the event loop the double runs in.
    service.setHandler("GET", QStringLiteral("/throws"),
                       [](const ServiceDouble::Request&) -> Response { throw std::runtime_error("scripted failure"); });
    const Fetched thrown = fetch("GET", QStringLiteral("/throws"));
    EXPECT_EQ(thrown.status, 500);
    EXPECT_TRUE(thrown.body.contains("scripted failure")) << thrown.body.constData();
}

TEST_F(ServiceDoubleTest, SurvivesMalformedRequests) {
    service.setRoute("GET", QStringLiteral("/ok"), Response::json(R"({"ok":true})"));
    // The first entry gives its length explicitly because its leading zero byte would otherwise
    // end the text at once. Others break off early, break the syntax or are very large, with a
    // header of 512 KiB or 500 header lines.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"binary noise", QByteArray("\x00\x01\x02\xff\xfe garbage\r\n\r\n", 16)},
        {"request line without target", "GET\r\n\r\n"},
        {"bad protocol", "GET / FTP/9\r\n\r\n"},
        {"header without colon", "GET /ok HTTP/1.1\r\nthis is not a header\r\n\r\n"},
        {"body shorter than announced", "POST /ok HTTP/1.1\r\nContent-Length: 100\r\n\r\nshort"},
        {"broken chunk size", "POST /ok HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n"},
        {"unknown method", "BREW /ok HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"huge header", "GET /ok HTTP/1.1\r\nX-Big: " + QByteArray(512 * 1024, 'a') + "\r\n\r\n"},
        {"many headers", "GET /ok HTTP/1.1\r\n" + QByteArray("X: y\r\n").repeated(500) + "\r\n"},
        {"bad percent encoding", "GET /%zz%?%%%=1 HTTP/1.1\r\nHost: x\r\n\r\n"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // The answer is ignored, as the cases may well be answered differently. The short limit is
        // there for input that leaves the double waiting for more, such as the body that is
        // shorter than announced.
        exchangeRaw(service.port(), bytes, 300);
        // Sent by the network manager on a connection of its own, so it tests the double and not
        // the broken connection.
        const Fetched fetched = fetch("GET", QStringLiteral("/ok"));
        EXPECT_EQ(fetched.status, 200);
        EXPECT_EQ(fetched.body, R"({"ok":true})");
    }
}

TEST_F(ServiceDoubleTest, UnknownMethodGetsA404) {
    const QByteArray answer = exchangeRaw(service.port(), "BREW /pot HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 404")) << answer.constData();
    // A method the double doesn't know is reported as UNKNOWN and not by the name sent, while the
    // path is kept.
    EXPECT_TRUE(answer.contains(R"({"message":"No route for UNKNOWN /pot"})")) << answer.constData();
}

TEST_F(ServiceDoubleTest, WaitForRequestsGivesUpAfterTheTimeout) {
    // Zero requests have always arrived, so this is true at once; the next line waits for one that
    // nobody sends.
    EXPECT_TRUE(service.waitForRequests(0, 10));
    EXPECT_FALSE(service.waitForRequests(1, 50));

    service.setRoute("GET", QStringLiteral("/a"), Response::json("{}"));
    QNetworkReply* reply = send("GET", QStringLiteral("/a"));
    EXPECT_TRUE(service.waitForRequests(1));
    // Lets the answer finish and releases the reply before the record is cleared.
    collect({reply});
    service.clearRequests();
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(ServiceDoubleTest, JsonFixtureIsServedByteForByte) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = directory.filePath(QStringLiteral("broken.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Cut off on purpose: a fixture has to be sent as it is, without being parsed, so that tests
    // can serve broken JSON.
    file.write(R"({"items": [1, 2,)");
    // Closing writes out the buffered bytes, which have to be on disk before the fixture is read.
    file.close();

    ASSERT_TRUE(service.setJsonFixture("GET", QStringLiteral("/broken"), path, 200));
    const Fetched fetched = fetch("GET", QStringLiteral("/broken"));
    EXPECT_EQ(fetched.body, R"({"items": [1, 2,)");
    EXPECT_EQ(fetched.header("Content-Type"), "application/json");

    QString error;
    EXPECT_FALSE(
        service.setJsonFixture("GET", QStringLiteral("/missing"), directory.filePath("none.json"), 200, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.json"))) << error.toStdString();
    EXPECT_FALSE(service.hasRoute("GET", QStringLiteral("/missing")));
}

TEST_F(ServiceDoubleTest, LoadsAFixtureDirectory) {
    const QString directory = QStringLiteral(TAVLIO_FIXTURES_DIR "/service");
    QString error;
    ASSERT_TRUE(service.loadFixtures(directory, &error)) << error.toStdString();

    const Fetched account = fetch("GET", QStringLiteral("/account"));
    EXPECT_EQ(account.status, 200);
    EXPECT_EQ(account.header("Content-Type"), "application/json");
    // The address in the answer must contain the port of this run, so it can't be fixed in the
    // file and has to be filled in when served.
    EXPECT_EQ(QJsonDocument::fromJson(account.body).object().value("avatarURL").toString(),
              service.baseUrl().toString() + QStringLiteral("/images/cover.png"));

    QFile image(directory + QStringLiteral("/images/cover.png"));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    const Fetched cover = fetch("GET", QStringLiteral("/images/cover.png"));
    EXPECT_EQ(cover.status, 200);
    EXPECT_EQ(cover.header("Content-Type"), "image/png");
    EXPECT_EQ(cover.header("Cache-Control"), "max-age=60");
    EXPECT_TRUE(cover.body == image.readAll());

    // The method, status and body all come from the manifest, so a POST can answer 201 without any
    // handler.
    const Fetched feed = fetch("POST", QStringLiteral("/lessons/feed"), "{}");
    EXPECT_EQ(feed.status, 201);
    EXPECT_EQ(feed.body, R"({"items":[]})");

    const Fetched maintenance = fetch("GET", QStringLiteral("/maintenance"));
    EXPECT_EQ(maintenance.status, 503);
    EXPECT_EQ(maintenance.body, "down for a moment");
    // Compares just the beginning, which leaves room for a charset after the type.
    EXPECT_TRUE(maintenance.header("Content-Type").startsWith("text/plain"));

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(fetch("GET", QStringLiteral("/slow")).status, 200);
    // The manifest can also delay an answer, and the time here includes the whole request.
    EXPECT_GE(clock.elapsed(), 150);

    // A manifest route can drop the connection, which the client sees as a transport error and not
    // as an HTTP status.
    EXPECT_EQ(fetch("GET", QStringLiteral("/gone")).error, QNetworkReply::RemoteHostClosedError);
}

TEST_F(ServiceDoubleTest, RejectsAWrongManifestWithoutLoadingAnything) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath(QStringLiteral("fixtures"));
    const QString directory = root.filePath(QStringLiteral("fixtures"));
    QFile secret(root.filePath(QStringLiteral("secret.json")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    // This file lies beside the fixture directory and not in it, as the target for the cases that
    // try to reach outside by "..", by a link or by an absolute path.
    secret.write(R"({"secret":true})");
    secret.close();
    // The link itself is inside the directory, so checking its name isn't enough; its target has
    // to be looked at.
    QFile::link(root.filePath(QStringLiteral("secret.json")), directory + QStringLiteral("/link.json"));

    const QByteArray good = R"({"path": "/good", "json": {}})";
    struct Case {
        const char* name;
        QByteArray manifest;
        const char* reason;
    };
    // Each reason is a part of the expected message. Routes are counted from zero there: with the
    // good route first, the number 3 after it is "route 1".
    const std::vector<Case> cases = {
        {"not JSON", "{routes: [", "not JSON"},
        {"no routes", R"({"paths": []})", "\"routes\""},
        {"route not an object", R"({"routes": [)" + good + R"(, 3]})", "route 1: is not an object"},
        {"unknown key", R"({"routes": [{"path": "/x", "json": {}, "stauts": 200}]})", "unknown key \"stauts\""},
        {"no body source", R"({"routes": [{"path": "/x"}]})", "exactly one"},
        {"two body sources", R"({"routes": [{"path": "/x", "json": {}, "body": "y"}]})", "exactly one"},
        {"relative path", R"({"routes": [{"path": "x", "json": {}}]})", "must start with"},
        {"bad method", R"({"routes": [{"method": "G T", "path": "/x", "json": {}}]})", "bad method"},
        {"duplicate", R"({"routes": [)" + good + "," + good + "]}", "listed twice"},
        {"missing file", R"({"routes": [{"path": "/x", "file": "nope.json"}]})", "does not exist"},
        {"parent directory", R"({"routes": [{"path": "/x", "file": "../secret.json"}]})", "outside"},
        {"link leading out", R"({"routes": [{"path": "/x", "file": "link.json"}]})", "outside"},
        {"absolute file", R"({"routes": [{"path": "/x", "file": ")" + root.filePath("secret.json").toUtf8() + R"("}]})",
         "relative"},
        {"status out of range", R"({"routes": [{"path": "/x", "json": {}, "status": 42}]})", "\"status\""},
        {"status not whole", R"({"routes": [{"path": "/x", "json": {}, "status": 200.5}]})", "\"status\""},
        {"negative delay", R"({"routes": [{"path": "/x", "json": {}, "delayMs": -5}]})", "\"delayMs\""},
        {"header with line break", R"({"routes": [{"path": "/x", "json": {}, "headers": {"X": "a\r\nY: b"}}]})",
         "single line"},
        {"scalar json", R"({"routes": [{"path": "/x", "json": 3}]})", "object or an array"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QFile manifest(directory + QStringLiteral("/manifest.json"));
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A correct manifest is loaded first, which proves that "/good" can be loaded from this
        // directory and that its absence later is due to the wrong manifest.
        manifest.write(R"({"routes": [)" + good + "]}");
        manifest.close();
        ServiceDouble fresh;
        ASSERT_TRUE(fresh.loadFixtures(directory));
        ASSERT_TRUE(fresh.hasRoute("GET", QStringLiteral("/good")));
        // Empties the double again, so that a route found after the failed load can only have come
        // from that load.
        fresh.clearRoutes();

        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
        manifest.write(test.manifest);
        manifest.close();
        QString error;
        EXPECT_FALSE(fresh.loadFixtures(directory, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(test.reason))) << error.toStdString();
        // Matters most where the good route precedes the faulty one, as in "route not an object":
        // adding routes while reading would leave it behind.
        EXPECT_FALSE(fresh.hasRoute("GET", QStringLiteral("/good"))) << "a wrong manifest must load nothing";
        EXPECT_FALSE(fresh.hasRoute("GET", QStringLiteral("/x")));
    }

    QString error;
    // A missing directory is reported as such, before any question of its manifest.
    EXPECT_FALSE(service.loadFixtures(root.filePath(QStringLiteral("none")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not a directory"))) << error.toStdString();
}

}  // namespace
}  // namespace service_double_tests
