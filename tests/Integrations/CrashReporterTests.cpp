/*
 * Runs the crash reporter against a local service double and a temporary spool directory. A
 * captured report becomes an envelope in the spool, is posted to the endpoint derived from the
 * DSN, and leaves the spool once the service has accepted it. The fixture provides the directory,
 * the service and ready-made options; the tests then read either the request that arrived or the
 * files left on disk. Sending is asynchronous, so a test sets its route before capturing and waits
 * for the request before looking at it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "Codec/Diagnostics.hpp"
#include "Foundation/Console.hpp"
#include "Integrations/CrashReporter.hpp"
#include "Integrations/ReportedError.hpp"
#include "support/WaitUntil.hpp"
#include "service/ServiceDouble.hpp"

namespace crash_reporter_tests {

using testing_support::settle;
using testing_support::waitUntil;

namespace {

// The three lines of an envelope: envelope header, item header, event.
struct Envelope {
    JSONValue header;
    JSONValue item;
    JSONValue event;
};

// Splitting at raw newlines works because JSON writes a line break inside a string as an escape.
// For a body with too few lines, value(i) yields an empty array instead of reading past the end of
// the list.
Envelope parseEnvelope(const QByteArray& body) {
    const QList<QByteArray> lines = body.split('\n');
    auto parse = [&](int i) { return codec::parseJSON(lines.value(i).toStdString()); };
    return {parse(0), parse(1), parse(2)};
}

// Placed in the user part of the DSN and expected back in the X-Sentry-Auth header.
constexpr const char* kPublicKey = "0123456789abcdef0123456789abcdef";

// Gives each test its own empty spool and its own service, which answers with success unless the
// test sets another route. Both are members, so they outlive a reporter created inside the test
// body.
class CrashReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(spool.isValid());
        ASSERT_TRUE(service.listen());
        // The 42 in this path is the project at the end of dsn(); change both together.
        service.setRoute("POST", "/api/42/envelope/", ServiceDouble::Response::json(R"({"id":"x"})"));
    }

    // Needs the service to be listening already, as the port is part of the text. Plain http is
    // accepted here because the host is loopback.
    std::string dsn() const {
        return "http://" + std::string(kPublicKey) + "@127.0.0.1:" + std::to_string(service.port()) + "/42";
    }

    // Without a DSN the reporter keeps its events in the spool and sends nothing, which suits
    // tests that read the files. Personal data is switched on so that e-mail and name can be
    // checked; the test for the opposite case turns it off.
    CrashReporterOptions options(bool withDsn = true) const {
        CrashReporterOptions o;
        o.dsn = withDsn ? dsn() : std::string();
        o.sendDefaultPii = true;
        o.environment = "production";
        o.tracesSampleRate = 0.1;
        o.release = "tavlio-desktop@1.2.3";
        o.spoolDirectory = spool.path();
        o.retryIntervalMs = 0;
        return o;
    }

    // Call this after waitForRequests has succeeded: back() on an empty list is undefined.
    Envelope lastEnvelope() const { return parseEnvelope(service.requests().back().body); }

    // The events spooled on this device, oldest first.
    std::vector<JSONValue> spooledEvents() const {
        std::vector<JSONValue> events;
        QDir dir(spool.path());
        // Sorting by name gives the oldest first because the reporter's file names sort in the
        // order of capture; tests that use events[0] and events[1] depend on it. A file that
        // cannot be opened is left out, which is why those tests assert the count first.
        for (const auto& name : dir.entryList({"*.envelope"}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly)) events.push_back(parseEnvelope(file.readAll()).event);
        }
        return events;
    }

    QTemporaryDir spool;
    ServiceDouble service;
};

// The last path segment is the project. "api" goes in before it and "envelope" after it, so
// /prefix/7 becomes /prefix/api/7/envelope/. The user part is taken out of the address and
// returned as the public key. Without a project or a key there is no endpoint, and plain http is
// accepted for a loopback host but not for a remote one.
TEST(CrashReportingDsnTest, DerivesTheEnvelopeEndpointOrRefuses) {
    struct Case {
        const char* dsn;
        const char* envelope;  // nullptr: not usable
        const char* key;
    };
    const Case cases[] = {
        {"https://abc123@o1.ingest.example.com/4507", "https://o1.ingest.example.com/api/4507/envelope/", "abc123"},
        {"https://abc@reports.example.com/prefix/7", "https://reports.example.com/prefix/api/7/envelope/", "abc"},
        {"http://abc@127.0.0.1:9000/3", "http://127.0.0.1:9000/api/3/envelope/", "abc"},
        {"http://abc@reports.example.com/3", nullptr, nullptr},  // plain http to a remote host
        {"https://reports.example.com/3", nullptr, nullptr},     // no public key
        {"https://abc@reports.example.com/", nullptr, nullptr},  // no project
        {"ftp://abc@reports.example.com/3", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"not a dsn", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dsn);
        auto parsed = CrashReportingDsn::parse(c.dsn);
        if (!c.envelope) {
            EXPECT_FALSE(parsed.has_value());
            continue;
        }
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->envelopeUrl.toString().toStdString(), c.envelope);
        EXPECT_EQ(parsed->publicKey, c.key);
    }
}

TEST_F(CrashReporterTest, MessageEventCarriesScopeBreadcrumbsUserAndAuth) {
    CrashReporter reporter(options());
    // Breadcrumbs and the user are set on the reporter before the capture and must turn up in the
    // event that follows.
    reporter.addBreadcrumb({CrashLevel::info, "perf", "api_request elapsedMs=12", {{"path", "/account"}}});
    reporter.setUser(CrashUser{"user-1", "a@b.c", "Ann", {{"plan", "free"}}});
    const std::string id = reporter.captureMessage("Slow api_request (>5000ms)", [](CrashScope& scope) {
        // The value comes first and the key second, here and in setExtra: this call arrives as the
        // tag perf_kind with the value api_request.
        scope.setTag("api_request", "perf_kind");
        scope.setExtra(JSONValue(5000), "elapsed_ms");
        scope.setExtra(JSONValue("/lessons/feed"), "path");
    });
    EXPECT_EQ(id.size(), 32u);
    ASSERT_TRUE(service.waitForRequests(1));
    const auto& request = service.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/42/envelope/");
    EXPECT_EQ(request.header("Content-Type"), "application/x-sentry-envelope");
    const QByteArray auth = request.header("X-Sentry-Auth");
    EXPECT_TRUE(auth.startsWith("Sentry sentry_version=7,")) << auth.toStdString();
    EXPECT_TRUE(auth.contains(QByteArray("sentry_key=") + kPublicKey)) << auth.toStdString();

    Envelope envelope = lastEnvelope();
    // The id returned to the caller must appear both in the envelope header and in the event
    // itself. find gives a pointer, which is null when the key is absent.
    EXPECT_EQ(*envelope.header.find("event_id"), JSONValue(id));
    EXPECT_EQ(*envelope.item.find("type"), JSONValue("event"));
    const JSONValue& event = envelope.event;
    EXPECT_EQ(*event.find("event_id"), JSONValue(id));
    EXPECT_EQ(*event.find("message")->find("formatted"), JSONValue("Slow api_request (>5000ms)"));
    // No level was set in the scope, so a message falls back to info, whereas a captured error
    // falls back to error.
    EXPECT_EQ(*event.find("level"), JSONValue("info"));
    EXPECT_EQ(*event.find("environment"), JSONValue("production"));
    EXPECT_EQ(*event.find("release"), JSONValue("tavlio-desktop@1.2.3"));
    EXPECT_EQ(*event.find("tags"), JSONValue::object({{"perf_kind", "api_request"}}));
    EXPECT_EQ(*event.find("extra"), JSONValue::object({{"elapsed_ms", 5000}, {"path", "/lessons/feed"}}));
    const auto& crumbs = event.find("breadcrumbs")->find("values")->asArray();
    ASSERT_EQ(crumbs.size(), 1u);
    EXPECT_EQ(*crumbs[0].find("category"), JSONValue("perf"));
    EXPECT_EQ(*crumbs[0].find("message"), JSONValue("api_request elapsedMs=12"));
    EXPECT_EQ(*crumbs[0].find("data"), JSONValue::object({{"path", "/account"}}));
    const JSONValue& user = *event.find("user");
    EXPECT_EQ(*user.find("id"), JSONValue("user-1"));
    EXPECT_EQ(*user.find("email"), JSONValue("a@b.c"));
    EXPECT_EQ(*user.find("username"), JSONValue("Ann"));
    EXPECT_EQ(*user.find("data"), JSONValue::object({{"plan", "free"}}));
    // The service has the request before the reporter has its answer, so the spool file may still
    // exist for a moment. Poll for its removal instead of checking once.
    ASSERT_TRUE(waitUntil([&] { return reporter.spooledCount() == 0; }));
}

TEST_F(CrashReporterTest, ErrorEventCarriesDomainCodeAndUserInfo) {
    CrashReporter reporter(options());
    // Code 0 and the null user info value are deliberate edge cases: both must reach the event and
    // not be dropped as empty. The callback replaces the default level, error, with warning.
    reporter.captureError(
        ReportedError("app", 0, "Lesson failed to load",
                      {{"NSLocalizedDescription", "Lesson failed to load"}, {"lessonId", "L1"}, {"absent", nullptr}}),
        [](CrashScope& scope) { scope.setLevel(CrashLevel::warning); });
    ASSERT_TRUE(service.waitForRequests(1));
    const JSONValue event = lastEnvelope().event;
    const JSONValue& exception = event.find("exception")->find("values")->asArray().at(0);
    EXPECT_EQ(*exception.find("type"), JSONValue("app"));
    EXPECT_EQ(*exception.find("value"), JSONValue("Lesson failed to load"));
    EXPECT_EQ(*event.find("level"), JSONValue("warning"));
    const JSONValue& error = *event.find("contexts")->find("error");
    EXPECT_EQ(*error.find("domain"), JSONValue("app"));
    EXPECT_EQ(*error.find("code"), JSONValue(0));
    EXPECT_EQ(*error.find("user_info")->find("lessonId"), JSONValue("L1"));
    EXPECT_TRUE(error.find("user_info")->find("absent")->isNull());
    // No user was set, so the key is left out altogether and not sent as null.
    EXPECT_EQ(event.find("user"), nullptr);
}

TEST_F(CrashReporterTest, AnyExceptionIsReportedByItsType) {
    CrashReporter reporter(options());
    // The type is reported without its namespace, and the text of what() becomes the value. With
    // {} in place of a callback the level stays at its default.
    reporter.captureError(std::runtime_error("disk full"), {});
    ASSERT_TRUE(service.waitForRequests(1));
    const JSONValue event = lastEnvelope().event;
    const JSONValue& exception = event.find("exception")->find("values")->asArray().at(0);
    EXPECT_EQ(*exception.find("type"), JSONValue("runtime_error"));
    EXPECT_EQ(*exception.find("value"), JSONValue("disk full"));
    EXPECT_EQ(*event.find("level"), JSONValue("error"));
}

TEST_F(CrashReporterTest, SecretsNeverLeave) {
    // Secrets are recognised in two ways here: a registered value is removed wherever it occurs in
    // a text, and other values are removed because of the key they stand under.
    Console::registerSecret("test", "registered-secret-value");
    CrashReporter reporter(options());
    reporter.addBreadcrumb({CrashLevel::info, "auth", "token registered-secret-value", {{"refresh_token", "rt"}}});
    reporter.setUser(CrashUser{"u", std::nullopt, std::nullopt, {{"password", "hunter2"}}});
    reporter.captureMessage("failed with registered-secret-value", [](CrashScope& scope) {
        scope.setTag("Bearer zzq-tag-value", "Authorization");
        // The extra is a plain string that happens to hold JSON, with line breaks and spaces
        // around the colons. Its access_token has to be found inside that text, while the message
        // beside it keeps its exact spacing, as checked below.
        scope.setExtra(JSONValue("{\n  \"access_token\" : \"at\",\n  \"message\" : \"denied\"\n}"), "response_body");
        scope.setExtra(JSONValue::object({{"api_key", "k"}, {"kept", "v"}}), "request");
        scope.setExtra(JSONValue("x"), "client_secret");
    });
    // Forgotten before the wait, so redaction cannot be left to a later send. The registry belongs
    // to Console and not to the reporter, so the value would otherwise stay registered for later
    // tests.
    Console::forgetSecret("test");
    ASSERT_TRUE(service.waitForRequests(1));
    const std::string raw = service.requests().back().body.toStdString();
    // Short values such as k are searched for with their quotes, because the bare letters also
    // occur in ordinary words and keys.
    for (const char* leaked : {"registered-secret-value", "\"rt\"", "hunter2", "\"at\"", "\"k\"", "zzq-tag-value"})
        EXPECT_EQ(raw.find(leaked), std::string::npos) << leaked;
    const JSONValue event = lastEnvelope().event;
    // Just the value under the telling key is replaced; the key itself and its neighbour stay, so
    // the report remains useful.
    EXPECT_EQ(*event.find("extra")->find("request"), JSONValue::object({{"api_key", "<redacted>"}, {"kept", "v"}}));
    const std::string body = event.find("extra")->find("response_body")->asString();
    EXPECT_NE(body.find("\"message\" : \"denied\""), std::string::npos) << body;
    // The value was a harmless "x", so the key name alone is enough to have it replaced.
    EXPECT_EQ(*event.find("extra")->find("client_secret"), JSONValue("<redacted>"));
    EXPECT_EQ(*event.find("tags")->find("Authorization"), JSONValue("<redacted>"));
}

TEST_F(CrashReporterTest, ADecodingErrorThatQuotesASecretValueIsReportedWithoutIt) {
    CrashReporter reporter(options(false));
    // The coding key decides. The message of a decoding error can quote the value that failed, so
    // under refreshTokenExpiresAt the text is replaced and the path kept, while the same kind of
    // message under createdAt goes through whole.
    reporter.captureError(DecodingError::dataCorrupted({{CodingKey::member("refreshTokenExpiresAt")},
                                                        "Unable to parse date string: rt-quoted-31337",
                                                        std::nullopt}),
                          {});
    reporter.captureError(DecodingError::dataCorrupted(
                              {{CodingKey::member("createdAt")}, "Unable to parse date string: soon", std::nullopt}),
                          {});
    // The reporter has no DSN, so the events are read from the spool and not from the service.
    const auto events = spooledEvents();
    ASSERT_EQ(events.size(), 2u);
    auto valueOf = [](const JSONValue& event) {
        return event.find("exception")->find("values")->asArray().at(0).find("value")->asString();
    };
    EXPECT_EQ(valueOf(events[0]), "dataCorrupted at refreshTokenExpiresAt: <redacted>");
    EXPECT_EQ(valueOf(events[1]), "dataCorrupted at createdAt: Unable to parse date string: soon");
}

TEST_F(CrashReporterTest, EveryTextIsAnExcerptAndEveryEventIsBounded) {
    auto o = options(false);
    o.maxEventBytes = 128 * 1024;
    CrashReporter reporter(o);
    // The token stands at the front, followed by 1 << 20 = 1,048,576 bytes of padding. An excerpt
    // that keeps the start of the text would still show it, so the text has to be redacted as well
    // as cut.
    const std::string huge = "{\"access_token\":\"at-31337\",\"pad\":\"" + std::string(1 << 20, 'p') + "\"}";
    reporter.addBreadcrumb({CrashLevel::info, "c", std::string(100000, 'b'), {}});
    reporter.captureMessage(std::string(100000, 'm'), [&](CrashScope& scope) {
        scope.setTag(std::string(100000, 't'), "long_tag");
        scope.setExtra(JSONValue(huge), "response_body");
    });
    // Many extras, each within bounds, still make an event too large: they give way first.
    reporter.captureMessage("many extras", [](CrashScope& scope) {
        // 40 extras of 4,000 bytes make 160,000 bytes, more than the limit of 128 * 1024 =
        // 131,072, so cutting single texts is not enough and whole parts of the event must go.
        for (int i = 0; i < 40; ++i) scope.setExtra(JSONValue(std::string(4000, 'e')), "extra_" + std::to_string(i));
        scope.setTag("kept", "kind");
    });

    QDir dir(spool.path());
    for (const auto& name : dir.entryList({"*.envelope"}, QDir::Files)) {
        const auto size = QFileInfo(dir.filePath(name)).size();
        // The limit applies to the event; the extra 1,024 bytes leave room for the two header
        // lines in the same file.
        EXPECT_LE(size, static_cast<qint64>(o.maxEventBytes + 1024)) << name.toStdString();
    }
    const auto events = spooledEvents();
    ASSERT_EQ(events.size(), 2u);
    const JSONValue& bounded = events[0];
    ASSERT_TRUE(bounded.find("extra") && bounded.find("extra")->find("response_body"));
    EXPECT_EQ(bounded.find("extra")->find("report_truncated"), nullptr);  // every text cut, nothing dropped
    const std::string body = bounded.find("extra")->find("response_body")->asString();
    EXPECT_LE(body.size(), codec::diagnostics::kExcerptBytes);
    EXPECT_EQ(body.find("at-31337"), std::string::npos);
    EXPECT_LE(bounded.find("message")->find("formatted")->asString().size(), codec::diagnostics::kExcerptBytes);
    EXPECT_LE(bounded.find("tags")->find("long_tag")->asString().size(), codec::diagnostics::kExcerptBytes);
    const auto& crumb = bounded.find("breadcrumbs")->find("values")->asArray().at(0);
    EXPECT_LE(crumb.find("message")->asString().size(), codec::diagnostics::kExcerptBytes);

    // The second event loses its breadcrumbs and extras but keeps its message and tags. The note
    // under report_truncated is put into extra afterwards, so a reader can tell that something was
    // dropped and what it was.
    const JSONValue& shed = events[1];
    EXPECT_EQ(*shed.find("message")->find("formatted"), JSONValue("many extras"));
    EXPECT_EQ(*shed.find("tags")->find("kind"), JSONValue("kept"));
    ASSERT_TRUE(shed.find("extra") && shed.find("extra")->find("report_truncated"));
    const std::string note = shed.find("extra")->find("report_truncated")->asString();
    EXPECT_NE(note.find("dropped breadcrumbs, extra"), std::string::npos) << note;
    EXPECT_EQ(shed.find("extra")->find("extra_0"), nullptr);
}

TEST_F(CrashReporterTest, BreadcrumbsAreABoundedRing) {
    auto o = options();
    o.maxBreadcrumbs = 3;
    CrashReporter reporter(o);
    // With room for 3, crumbs 0 and 1 are pushed out by 3 and 4. That leaves 2, 3 and 4, sent
    // oldest first.
    for (int i = 0; i < 5; ++i) reporter.addBreadcrumb({CrashLevel::info, "c", "crumb " + std::to_string(i), {}});
    EXPECT_EQ(reporter.breadcrumbCount(), 3u);
    reporter.captureMessage("m", {});
    ASSERT_TRUE(service.waitForRequests(1));
    const auto crumbs = lastEnvelope().event.find("breadcrumbs")->find("values")->asArray();
    ASSERT_EQ(crumbs.size(), 3u);
    EXPECT_EQ(*crumbs[0].find("message"), JSONValue("crumb 2"));
    EXPECT_EQ(*crumbs[2].find("message"), JSONValue("crumb 4"));
}

TEST_F(CrashReporterTest, WithoutDefaultPiiOnlyTheUserIdTravels) {
    auto o = options();
    o.sendDefaultPii = false;
    CrashReporter reporter(o);
    reporter.setUser(CrashUser{"u1", "a@b.c", "Ann", {}});
    reporter.captureMessage("m", {});
    ASSERT_TRUE(service.waitForRequests(1));
    // Comparing the whole object also proves that the e-mail and username keys are absent, not
    // merely null.
    EXPECT_EQ(*lastEnvelope().event.find("user"), JSONValue::object({{"id", "u1"}}));
}

TEST_F(CrashReporterTest, FailedSendsStaySpooledAcrossARestart) {
    // A server error, throttling and a lost connection are all treated as temporary: the report
    // has to stay in the spool to be tried again.
    const std::vector<std::pair<const char*, ServiceDouble::Response>> failures{
        {"server error", ServiceDouble::Response::empty(500)},
        {"throttled", ServiceDouble::Response::empty(429)},
        {"connection dropped", ServiceDouble::Response::dropped()},
    };
    for (const auto& [name, response] : failures) {
        SCOPED_TRACE(name);
        // A fresh directory for each row, so a report left by one failure cannot be counted in the
        // next.
        QTemporaryDir dir;
        auto o = options();
        o.spoolDirectory = dir.path();
        service.clearRequests();
        service.setRoute("POST", "/api/42/envelope/", response);
        std::string id;
        {
            // The inner scope destroys this reporter before the next one starts, so the report can
            // pass between them only through the directory.
            CrashReporter reporter(o);
            bool failed = false;
            // Connected before the capture, so that a failure cannot be signalled before anyone
            // listens.
            QObject::connect(&reporter, &CrashReporter::sendFailed, [&] { failed = true; });
            id = reporter.captureMessage("kept for later", {});
            ASSERT_TRUE(waitUntil([&] { return failed; }));
            EXPECT_EQ(reporter.spooledCount(), 1);
        }
        service.clearRequests();
        // The working route must be back before the second reporter is created, because that
        // reporter sends what it finds in the spool without a new capture.
        service.setRoute("POST", "/api/42/envelope/", ServiceDouble::Response::json(R"({"id":"x"})"));
        CrashReporter restarted(o);
        ASSERT_TRUE(waitUntil([&] { return restarted.spooledCount() == 0; }));
        ASSERT_EQ(service.requests().size(), 1u);
        // The resent event keeps the id that was handed out before the restart, so the caller's
        // reference to it stays valid.
        EXPECT_EQ(*lastEnvelope().event.find("event_id"), JSONValue(id));
    }
}

TEST_F(CrashReporterTest, WithoutDsnReportsAreSpooledAndNothingIsSent) {
    auto o = options(false);
    o.maxSpooledEvents = 2;
    CrashReporter reporter(o);
    EXPECT_FALSE(reporter.sendsAnything());
    // Each capture still returns an id, even though nothing will be sent. Three reports against a
    // limit of 2 leave two files.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(reporter.captureMessage("local " + std::to_string(i), {}).empty());
    settle();
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(reporter.spooledCount(), 2);
}

TEST_F(CrashReporterTest, StartInstallsTheSharedClient) {
    auto reporter = CrashReporter::start(options());
    // shared() refers to the client interface, so the reporter is cast to that base before the two
    // addresses are compared.
    EXPECT_EQ(&CrashReporting::shared(), static_cast<CrashReportingClient*>(reporter.get()));
    CrashReporting::shared().captureMessage("through the shared client", {});
    ASSERT_TRUE(service.waitForRequests(1));
    CrashReporting::install(nullptr);
}

}  // namespace

}  // namespace crash_reporter_tests
