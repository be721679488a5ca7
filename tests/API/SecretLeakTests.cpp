/*
 * Provokes failed decodes, rejected requests, dropped connections and failed clip downloads, then
 * reads back what was printed and what was spooled. The fixture points the static APIClient at a
 * loopback ServiceDouble, gives it a token source and starts a crash reporter that writes into a
 * temporary folder, while a ConsoleCapture gathers the printed lines. A test first pins the exact
 * redacted text it expects, so that an output which merely went missing does not pass, and then
 * sweeps lines and reports for the planted values. Spooled reports pile up during a test and
 * captured lines stay until a test clears them, so the looping tests count reports from a starting
 * number.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "API/APIClient.hpp"
#include "API/ClientEnvironment.hpp"
#include "Codec/Diagnostics.hpp"
#include "Foundation/Console.hpp"
#include "Integrations/CrashReporter.hpp"
#include "Services/Audio/AnnotationAudioPlayer.hpp"
#include "service/ServiceDouble.hpp"
#include "support/Await.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/WaitUntil.hpp"
#include "TestRecords.hpp"

namespace secret_leak_tests {

// Every way a service failure reaches the console or a crash report, fed with bodies and errors
// that hold secrets: no secret value may show up in any console line or any spooled report.

using testing_support::await;

namespace {

// The sweep looks for these exact values, so a secret planted in a new case must be listed here or
// it goes unnoticed. The first five sit in the JSON bodies, the bearer value comes from the token
// source, and the last two are put into clip addresses.
const std::vector<std::string> kSecrets{"at-leak-4711", "rt-leak-4711",     "it-leak-4711",  "pw-leak-4711",
                                        "ak-leak-4711", "bearer-leak-4711", "sig-leak-4711", "user-leak-4711"};

// Bare members without braces or an outer comma, so that a case can splice them before or after
// members of its own.
const std::string kSecretMembers =
    R"("access_token":"at-leak-4711","refresh_token":"rt-leak-4711","id_token":"it-leak-4711",)"
    R"("password":"pw-leak-4711","api_key":"ak-leak-4711")";

// The nested password_updated_at looks like a date field but holds a secret: redaction has to
// reach into nested objects and catch a key that merely contains a secret's name, while created_at
// stays readable.
const QByteArray kRejection = QByteArray::fromStdString(
    "{" + kSecretMembers +
    R"(,"message":"bad credentials","created_at":"2024-01-01","profile":{"password_updated_at":"pw-leak-4711"}})");

// What the rejection reads as wherever it is kept, printed or reported.
const std::string kRedactedRejection = R"({
  "access_token" : "<redacted>",
  "api_key" : "<redacted>",
  "created_at" : "2024-01-01",
  "id_token" : "<redacted>",
  "message" : "bad credentials",
  "password" : "<redacted>",
  "profile" : {
    "password_updated_at" : "<redacted>"
  },
  "refresh_token" : "<redacted>"
})";

using api_testing::Account;
using api_testing::Credentials;

// Sent as the body of the POST requests to /session. Its secrets are those of kSecrets, so the
// sweep also catches a request body printed raw.
const Credentials kCredentials{"ann@example.com", "pw-leak-4711", "ak-leak-4711",
                               "rt-leak-4711",    "it-leak-4711", "at-leak-4711"};

// A record whose own decoding code refuses every body with an error of its own kind.
struct Refusing {
    // Decoding never fills this, since the decoder below throws first; encode reads it.
    std::string name;
};

// Hands the client a fixed bearer value that is in kSecrets, so a printed authorization value
// would be found by the sweep.
class Tokens : public IdTokenSource {
public:
    QCoro::Task<std::optional<QString>> getIdToken() override { co_return QString("bearer-leak-4711"); }
};

class SecretLeakTest : public ::testing::Test {
protected:
    // The double must be listening before its base URL is read. A failed ASSERT here keeps gtest
    // from running the test body.
    void SetUp() override {
        ASSERT_TRUE(spool.isValid());
        ASSERT_TRUE(server.listen());
        APIClient::setShouldUseLocalServer(true);
        APIClient::setLocalServerUrl(server.baseUrl().toString());
        APIClient::setIdTokenSource(&tokens);
        // The real client, keeping its reports on this device.
        CrashReporterOptions options;
        options.spoolDirectory = spool.path();
        options.retryIntervalMs = 0;
        reporter = CrashReporter::start(options);
    }
    // gtest calls this before it destroys the fixture. The client was given a pointer to the
    // member tokens, so it has to be cleared while that member still exists.
    void TearDown() override {
        APIClient::setIdTokenSource(nullptr);
        CrashReporting::install(nullptr);
    }

    // Every spooled report, oldest first, as the bytes on disk.
    std::vector<std::string> spooled() const {
        std::vector<std::string> reports;
        QDir dir(spool.path());
        // Oldest first rests on the sort by file name, and the tests take reports.back() as the
        // newest; a change to how spool files are named must keep that order.
        for (const auto& name : dir.entryList({"*.envelope"}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly)) reports.push_back(file.readAll().toStdString());
        }
        return reports;
    }
    // The event of a spooled report: the third line of its envelope.
    static JSONValue eventOf(const std::string& report) {
        // value(2) yields an empty array when the report has fewer than three lines, so a short
        // report reaches the parser as empty text instead of being read out of bounds.
        const auto lines = QByteArray::fromStdString(report).split('\n');
        return codec::parseJSON(lines.value(2).toStdString());
    }

    // Matches whole values as plain text, so a piece of a secret passes here; tests in which a
    // value may be cut check for that themselves. The failures are not fatal, so one sweep names
    // all the places where a value shows.
    void expectNoSecretAnywhere() const {
        for (const auto& secret : kSecrets) {
            for (const auto& line : console.lines)
                EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in " << line;
            for (const auto& report : spooled())
                EXPECT_EQ(report.find(secret), std::string::npos) << secret << " in " << report;
        }
    }

    // Members are destroyed in reverse order, so the fixture lets go of the reporter before the
    // folder it writes to is removed.
    QTemporaryDir spool;
    ServiceDouble server;
    Tokens tokens;
    ConsoleCapture console;
    std::shared_ptr<CrashReporter> reporter;
};

}  // namespace

}  // namespace secret_leak_tests

// A specialization has to stand in a namespace enclosing codec, hence the break in the test
// namespace, and has to come before the first decode of Refusing that would use it.
template <>
struct codec::Coding<secret_leak_tests::Refusing> {
    // Throws without looking at the element, so even a well-formed body is refused. The error is
    // given the raw rejection, secrets included.
    static void decode(Decoder&, Element, secret_leak_tests::Refusing&) {
        throw BackendError("the record refused its body", std::nullopt, std::nullopt,
                           secret_leak_tests::kRejection.toStdString());
    }
    static JSONValue encode(Encoder&, const secret_leak_tests::Refusing& value) {
        return JSONValue::object({{"name", value.name}});
    }
};

namespace secret_leak_tests {

namespace {

// Calls the decoder directly, with no request involved. Each failure must still throw
// DecodingError to the caller after it was dumped and reported.
TEST_F(SecretLeakTest, AFailingDecodeDumpsAndReportsNoSecret) {
    struct Case {
        const char* name;
        std::string body;
        const char* decodeErrorType;
    };
    // The first body has no user_id. In the third, created_at is valid, so the corrupt date is
    // token_expires_at, and the offending value is itself a secret that an error text might quote.
    // In the fourth, user_id is the number 7 where the others have a string.
    const std::vector<Case> cases{
        {"missing key: the dump prints the whole body", "{" + kSecretMembers + R"(,"created_at":"2024-01-01"})",
         "keyNotFound"},
        {"corrupt date beside the secrets", R"({"user_id":"u","created_at":"soon",)" + kSecretMembers + "}",
         "dataCorrupted"},
        {"corrupt date under a secret-named member",
         R"({"user_id":"u","created_at":"2024-01-01","token_expires_at":"rt-leak-4711",)" + kSecretMembers + "}",
         "dataCorrupted"},
        {"wrong type, secrets in the date listing",
         R"({"user_id":7,"created_at":"2024-01-01","password_updated_at":"pw-leak-4711",)" + kSecretMembers + "}",
         "typeMismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reports of earlier cases stay in the spool, so one new report is counted from here.
        const std::size_t before = spooled().size();
        EXPECT_THROW(APIClient::decode<Account>(QByteArray::fromStdString(c.body)), DecodingError);
        EXPECT_TRUE(console.printed("🔴 ===== DECODING ERROR DETAILS ====="));
        const auto reports = spooled();
        ASSERT_EQ(reports.size(), before + 1);
        const JSONValue event = eventOf(reports.back());
        EXPECT_EQ(*event.find("tags")->find("decode_error_type"), JSONValue(c.decodeErrorType));
        const std::string body = event.find("extra")->find("response_body")->asString();
        // The expected text comes from the same redaction the client uses, so this comparison
        // alone would hold even if nothing were masked; the check for the placeholder and the
        // sweep show that it was.
        EXPECT_EQ(body, codec::diagnostics::redactedPrettyBody(c.body));
        EXPECT_NE(body.find("\"access_token\" : \"<redacted>\""), std::string::npos) << body;
        expectNoSecretAnywhere();
        // Otherwise the heading printed for this case would satisfy the next case's check.
        console.lines.clear();
    }
}

TEST_F(SecretLeakTest, ARejectedResponseKeepsPrintsAndReportsItsBodyRedacted) {
    server.setRoute("POST", "/session", ServiceDouble::Response::json(kRejection, 400));
    // A placeholder that lets the thrown error be copied out and examined after the try block.
    BackendError error("unset");
    try {
        await(APIClient::request(
            {.method = HTTPMethod::POST, .path = "/session", .body = APIClient::body(kCredentials)}));
        FAIL() << "the request did not fail";
    } catch (const BackendError& thrown) {
        error = thrown;
    }
    // The error itself holds the redacted body: no later reader can print it raw.
    EXPECT_EQ(error.localizedDescription(), "bad credentials");
    ASSERT_TRUE(error.additionalData);
    // The kept body is laid out anew with its keys sorted: api_key, fifth in the body sent, comes
    // second here.
    EXPECT_EQ(*error.additionalData, kRedactedRejection);
    for (const auto& secret : kSecrets) EXPECT_EQ(error.debugDescription().find(secret), std::string::npos) << secret;

    EXPECT_TRUE(console.printed("🔴 ===== BACKEND REJECTED REQUEST ====="));
    EXPECT_TRUE(console.printed(kRedactedRejection));
    const auto reports = spooled();
    // Exactly one: a rejection reported again on its way up to the caller would fail here.
    ASSERT_EQ(reports.size(), 1u);
    const JSONValue event = eventOf(reports[0]);
    EXPECT_EQ(*event.find("extra")->find("response_body"), JSONValue(kRedactedRejection));
    EXPECT_EQ(*event.find("extra")->find("backend_message"), JSONValue("bad credentials"));
    // The exception's own text carries the body a second time, apart from response_body, so its
    // redaction is checked separately.
    const std::string value = event.find("exception")->find("values")->asArray().at(0).find("value")->asString();
    EXPECT_NE(value.find("\"refresh_token\" : \"<redacted>\""), std::string::npos) << value;
    expectNoSecretAnywhere();
}

// A body that is not JSON as it stands (cut short inside an object, or holding one byte that is
// not UTF-8) is redacted by its keys wherever it is kept, printed or reported.
TEST_F(SecretLeakTest, ARejectedBodyThatIsNotJSONKeepsPrintsAndReportsItsSecretsRedacted) {
    struct Case {
        const char* name;
        QByteArray body;
        std::string readable;  // what the error keeps, the console prints and the report holds
    };
    // The cut body cannot be laid out anew: it keeps its compact form and order, its unfinished
    // "pw-leak becomes a closed "<redacted>", and the missing braces stay missing. In the other,
    // the 15 characters of "bad credentials" are replaced by text with a lone 0xFF byte; that byte
    // becomes U+FFFD and the rest is laid out with sorted keys like valid JSON.
    const std::vector<Case> cases{
        {"cut short inside an object",
         QByteArray::fromStdString("{" + kSecretMembers +
                                   R"(,"message":"bad credentials","profile":{"password_updated_at":"pw-leak)"),
         R"({"access_token":"<redacted>","refresh_token":"<redacted>","id_token":"<redacted>",)"
         R"("password":"<redacted>","api_key":"<redacted>","message":"bad credentials",)"
         R"("profile":{"password_updated_at":"<redacted>")"},
        {"one byte that is not UTF-8",
         kRejection.left(kRejection.indexOf("bad credentials")) + "bad \xff credentials" +
             kRejection.mid(kRejection.indexOf("bad credentials") + 15),
         "{\n  \"access_token\" : \"<redacted>\",\n  \"api_key\" : \"<redacted>\",\n"
         "  \"created_at\" : \"2024-01-01\",\n  \"id_token\" : \"<redacted>\",\n"
         "  \"message\" : \"bad \uFFFD credentials\",\n  \"password\" : \"<redacted>\",\n"
         "  \"profile\" : {\n    \"password_updated_at\" : \"<redacted>\"\n  },\n"
         "  \"refresh_token\" : \"<redacted>\"\n}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = spooled().size();
        console.lines.clear();
        server.setRoute("POST", "/session", ServiceDouble::Response::json(c.body, 400));
        BackendError error("unset");
        try {
            await(APIClient::request(
                {.method = HTTPMethod::POST, .path = "/session", .body = APIClient::body(kCredentials)}));
            // Not fatal, unlike FAIL, so the remaining case still runs.
            ADD_FAILURE() << "the request did not fail";
            continue;
        } catch (const BackendError& thrown) {
            error = thrown;
        }
        // No message is taken from a body that is not valid JSON as sent, even where a message
        // member can be made out, so the text falls back to the status.
        EXPECT_EQ(error.localizedDescription(), "Request failed with status 400");
        ASSERT_TRUE(error.additionalData);
        // The exact comparison also covers the cut value: "pw-leak" is no whole entry of kSecrets,
        // so the searches would pass over it.
        EXPECT_EQ(*error.additionalData, c.readable);
        for (const auto& secret : kSecrets)
            EXPECT_EQ(error.debugDescription().find(secret), std::string::npos) << secret;
        EXPECT_TRUE(console.printed("🔴 Backend response:"));
        EXPECT_TRUE(console.printed(c.readable));
        const auto reports = spooled();
        ASSERT_EQ(reports.size(), before + 1);
        EXPECT_EQ(*eventOf(reports.back()).find("extra")->find("response_body"), JSONValue(c.readable));
        expectNoSecretAnywhere();
    }
}

// A rejection's message too long to keep whole is kept as its excerpt, cut after the registered
// secrets in it are masked: the console masks only a whole secret, so a cut through one would
// leave its start to be printed with the error.
TEST_F(SecretLeakTest, ALongRejectionMessageShowsNoPartOfARegisteredSecret) {
    // Not part of kSecrets; the test looks for its beginning itself, further down.
    const RegisteredSecret registered("secret_leak_tests", "rg-leak-4711-rg-leak-4711");
    const std::string& secret = registered.value;
    constexpr std::size_t kExcerpt = codec::diagnostics::kExcerptBytes;
    // Raw, the secret would straddle the excerpt's edge.
    for (std::size_t pad = kExcerpt - 80; pad < kExcerpt + 20; pad += 4) {
        // The kExcerpt bytes of filler at the end keep the message too long even where the secret
        // ends before the edge.
        const std::string message = std::string(pad, 'm') + secret + std::string(kExcerpt, 'm');
        server.setRoute(
            "GET", "/lessons/feed",
            ServiceDouble::Response::json(QByteArray::fromStdString(R"({"message":")" + message + R"("})"), 500));
        try {
            await(APIClient::request({.path = "/lessons/feed"}));
            ADD_FAILURE() << "the request did not fail";
        } catch (const BackendError& error) {
            EXPECT_LE(error.localizedDescription().size(), kExcerpt) << pad;
            Console::print("load error: " + describeError(error));  // as a screen that shows it does
        }
    }
    // Four characters suffice because pad moves in steps of four: the shortest piece a plain cut
    // at kExcerpt leaves is "rg-l", at kExcerpt - 4.
    for (const auto& line : console.lines) EXPECT_EQ(line.find("rg-l"), std::string::npos) << line.substr(0, 160);
    for (const auto& report : spooled()) EXPECT_EQ(report.find("rg-l"), std::string::npos);
    expectNoSecretAnywhere();
}

// With no answer there is no response body to print, so what could leak here is the request's own
// body, the encoded credentials.
TEST_F(SecretLeakTest, ATransportErrorPrintsTheRequestBodyRedacted) {
    server.setRoute("POST", "/session", ServiceDouble::Response::dropped());
    EXPECT_THROW(await(APIClient::request(
                     {.method = HTTPMethod::POST, .path = "/session", .body = APIClient::body(kCredentials)})),
                 TransportError);
    EXPECT_TRUE(console.printed("🔴 ===== URLSESSION FAILED ====="));
    EXPECT_TRUE(console.printed("🔴 Request body sent:"));
    // Sorted keys put two secrets first, so the beginning is enough to show that the body was
    // printed and masked.
    EXPECT_TRUE(
        console.printedStartingWith("{\n  \"access_token\" : \"<redacted>\",\n  \"api_key\" : \"<redacted>\","));
    EXPECT_TRUE(spooled().empty());  // a transfer that failed is not reported
    expectNoSecretAnywhere();
}

TEST_F(SecretLeakTest, ARecordsOwnErrorIsPrintedOnceAndNeitherDumpedNorReported) {
    try {
        // The body is well-formed JSON, so the refusal comes from the record's own code alone.
        APIClient::decode<Refusing>(R"({"name":"x"})");
        FAIL() << "decoded";
    } catch (const BackendError& error) {
        EXPECT_EQ(error.localizedDescription(), "the record refused its body");
    }
    // The whole list is compared, so a second marked line, such as the heading of a decoding dump,
    // would fail the test. A print that spans several lines is captured as one entry.
    std::vector<std::string> printed;
    for (const auto& line : console.lines)
        if (line.rfind("🔴", 0) == 0) printed.push_back(line);
    EXPECT_EQ(printed, std::vector<std::string>{"🔴 Non-decoding error: BackendError(localizedDescription: \"the record "
                                                "refused its body\", statusCode: nil, additionalData: " +
                                                kRedactedRejection + ")"});
    EXPECT_TRUE(spooled().empty());
    expectNoSecretAnywhere();
}

// A recorded answer's address is often signed: its query carries the credentials. A clip that
// cannot be had prints which clip it was, and nothing of the query or the user information.
TEST_F(SecretLeakTest, AFailedClipDownloadPrintsItsAddressWithoutCredentials) {
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    // The last answer arrives, but as a page instead of audio, and its body holds a secret too,
    // which an error quoting the content would show.
    const struct {
        const char* name;
        ServiceDouble::Response answer;
    } cases[] = {
        {"not found", ServiceDouble::Response::bytes("gone", "text/plain", 404)},
        {"connection dropped", ServiceDouble::Response::dropped()},
        {"not audio", ServiceDouble::Response::bytes("<html>sig-leak-4711</html>", "text/html")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        console.lines.clear();
        server.setRoute("GET", "/r/answer.m4a", row.answer);
        // The secret stands in the query and in the fragment, and the user information set below
        // adds two more, so all parts of an address that may carry credentials are filled.
        QUrl url = server.url("/r/answer.m4a?X-Amz-Credential=sig-leak-4711&X-Amz-Signature=sig-leak-4711#t=sig-leak-4711");
        url.setUserInfo("user-leak-4711:pw-leak-4711");
        AnnotationAudioPlayer::Options options;
        options.cacheDirectory = cache.path();
        AnnotationAudioPlayer player(options);
        // The prefetch has to end before play is called, so that the two failures come one after
        // the other: the prefetch prints its line, then play tries a download of its own and
        // prints the other.
        player.prefetch({url});
        ASSERT_TRUE(testing_support::waitUntil([&] { return player.preparing() == 0; }, 15000));
        player.play(url);
        ASSERT_TRUE(testing_support::waitUntil([&] { return !player.isLoading(); }, 15000));
        ASSERT_TRUE(console.printedStartingWith("AnnotationAudioPlayer: prefetch failed for "));
        ASSERT_TRUE(console.printedStartingWith("AnnotationAudioPlayer: download fallback failed for "));
        // Holds for all captured lines, so even an unrelated print during these steps would fail
        // here.
        for (const auto& line : console.lines) EXPECT_NE(line.find("/r/answer.m4a"), std::string::npos) << line;
        expectNoSecretAnywhere();
    }
}

// Needs neither server nor fixture: the redaction belongs to the error itself. It applies when the
// error is constructed and again whenever additionalData is assigned, so code that sets the body
// later cannot store it raw.
TEST(BackendErrorBodies, WhateverIsStoredIsKeptRedacted) {
    BackendError error("m", std::nullopt, ErrorStatusCode(400), kRejection.toStdString());
    EXPECT_EQ(*error.additionalData, kRedactedRejection);
    error.additionalData = std::string(R"({"nested":{"api_key":"ak-leak-4711"}})");
    EXPECT_EQ(*error.additionalData, "{\n  \"nested\" : {\n    \"api_key\" : \"<redacted>\"\n  }\n}");
    // Text without any JSON in it is kept unchanged.
    error.additionalData = "plain text stays";
    EXPECT_EQ(*error.additionalData, "plain text stays");
    error.additionalData = std::nullopt;
    EXPECT_FALSE(error.additionalData);
    // Without a body the description leaves additionalData out altogether, whereas a missing
    // status is printed as nil; a known status is printed by name, 400 as badRequest.
    EXPECT_EQ(error.debugDescription(), "BackendError(localizedDescription: \"m\", statusCode: Optional(badRequest))");
}

}  // namespace

}  // namespace secret_leak_tests
