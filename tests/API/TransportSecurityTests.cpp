// The client over TLS against the service double. It talks to a server whose certificate an
// authority it trusts issued for the host it asked for, and refuses any other (one that signs
// itself, one that has expired, one for another host) during the handshake: a clear transport
// error, before a byte of the request (so of its token) goes out and with no body to decode.
// The authority and its certificates are made for the run with the openssl tool; trusting it
// is the platform's part (the default TLS configuration), not a setting of the client's.

#include <gtest/gtest.h>

#include <QSslConfiguration>

#include "API/APIClientFixture.hpp"
#include "support/TestAuthority.hpp"

namespace transport_security_tests {

using namespace api_testing;
using testing_support::TestAuthority;

namespace {

struct CertificateCase {
    const char* certificate;  // what the double presents
    bool answered;
    std::string says;  // refused: what the transport error says
};

void PrintTo(const CertificateCase& c, std::ostream* os) { *os << c.certificate; }

const QByteArray kSecureFeed = R"({"title":"t","updated_at":"2024-01-02"})";

class TransportSecurity : public ::testing::TestWithParam<CertificateCase> {
protected:
    static void SetUpTestSuite() { authority = new TestAuthority; }
    static void TearDownTestSuite() {
        delete authority;
        authority = nullptr;
    }

    void SetUp() override {
        ASSERT_EQ(authority->failure(), "");
        QSslConfiguration trusting = platformTrust;
        trusting.addCaCertificate(authority->authority());
        QSslConfiguration::setDefaultConfiguration(trusting);
        ASSERT_TRUE(server.listen(authority->serverConfiguration(QString::fromLatin1(GetParam().certificate))));
        server.setRoute("GET", "/feed", ServiceDouble::Response::json(kSecureFeed));
        APIClient::setShouldUseLocalServer(true);
        APIClient::setLocalServerUrl(server.baseUrl().toString());
        APIClient::setIdTokenSource(&tokens);
    }
    void TearDown() override {
        APIClient::setIdTokenSource(nullptr);
        QSslConfiguration::setDefaultConfiguration(platformTrust);
    }

    static inline TestAuthority* authority = nullptr;
    const QSslConfiguration platformTrust = QSslConfiguration::defaultConfiguration();
    ServiceDouble server;
    FakeTokens tokens;
    ConsoleCapture console;
    ScopedRecordingCrashReporter crash;
};

TEST_P(TransportSecurity, TalksOnlyToACertificateItTrusts) {
    const CertificateCase& c = GetParam();
    ASSERT_EQ(server.baseUrl().scheme(), "https");
    if (c.answered) {
        const Feed feed = await(APIClient::fetch<Feed>({.path = "/feed"}));
        EXPECT_EQ(feed.title, "t");
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer id-token-abc123");
        return;
    }
    try {
        const Feed feed = await(APIClient::fetch<Feed>({.path = "/feed"}));
        ADD_FAILURE() << "the request was answered: " << feed.title;
    } catch (const TransportError& error) {
        EXPECT_EQ(error.code(), QNetworkReply::SslHandshakeFailedError) << error.description();
        EXPECT_NE(error.description().find(c.says), std::string::npos) << error.description();
    }
    // The handshake failed before the request went out: the double never saw it, nor its token.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(console.printedStartingWith("🔴 ===== DECODING ERROR"));
    EXPECT_TRUE(crash->events.empty());
}

INSTANTIATE_TEST_SUITE_P(Certificates, TransportSecurity,
                         ::testing::Values(CertificateCase{"trusted", true, ""},
                                           CertificateCase{"selfSigned", false, "self-signed"},
                                           CertificateCase{"expired", false, "expired"},
                                           CertificateCase{"otherHost", false, "host name did not match"}),
                         [](const auto& info) { return std::string(info.param.certificate); });

}  // namespace

}  // namespace transport_security_tests
