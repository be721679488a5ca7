// The client over TLS against the service double. It talks to a server whose certificate an
// authority it trusts issued for the host it asked for, and refuses any other (one that signs
// itself, one that has expired, one for another host) during the handshake: a clear transport
// error, before a byte of the request (so of its token) goes out and with no body to decode.
// The authority and its certificates are made for the run with the openssl tool; trusting it
// is the platform's part (the default TLS configuration), not a setting of the client's.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>

#include "API/APIClientFixture.hpp"

namespace transport_security_tests {

using namespace api_testing;

namespace {

// What openssl's "ca" command needs to sign with given dates, and nothing more.
constexpr char kAuthorityConfig[] = R"([ ca ]
default_ca = authority
[ authority ]
database = index.txt
new_certs_dir = .
serial = serial.txt
default_md = sha256
policy = anything
unique_subject = no
[ anything ]
commonName = supplied
)";

constexpr char kServerExtensions[] =
    "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n";
constexpr char kOtherHostExtensions[] =
    "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:other.example\n";

// A certificate authority for the test run, and the server certificates the tests present, each
// a PEM file in a temporary directory: "trusted" (issued by the authority for 127.0.0.1),
// "selfSigned", "expired" (issued by the authority, valid for a day in 2020) and "otherHost"
// (issued by the authority for other.example). All share one server key.
class TestAuthority {
public:
    TestAuthority() {
        if (!directory_.isValid()) {
            failure_ = "no temporary directory";
            return;
        }
        const QString days = QStringLiteral("2");
        // clang-format off
        const bool made =
            write("ca.cnf", kAuthorityConfig) && write("index.txt", "") && write("serial.txt", "01\n") &&
            write("server.ext", kServerExtensions) && write("other.ext", kOtherHostExtensions) &&
            run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", days,
                 "-subj", "/CN=Tavlio Test Authority", "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
            run({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
                 "-subj", "/CN=127.0.0.1"}) &&
            run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", "2",
                 "-days", days, "-extfile", "server.ext", "-out", "trusted.pem"}) &&
            run({"req", "-new", "-key", "server.key", "-out", "other.csr", "-subj", "/CN=other.example"}) &&
            run({"x509", "-req", "-in", "other.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", "3",
                 "-days", days, "-extfile", "other.ext", "-out", "otherHost.pem"}) &&
            run({"ca", "-batch", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile", "ca.key", "-in", "server.csr",
                 "-startdate", "20200101000000Z", "-enddate", "20200102000000Z", "-extfile", "server.ext",
                 "-notext", "-out", "expired.pem"}) &&
            run({"req", "-x509", "-key", "server.key", "-out", "selfSigned.pem", "-days", days, "-subj", "/CN=127.0.0.1",
                 "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        // clang-format on
        if (made && authority().isNull()) failure_ = "the authority's certificate does not read";
    }

    // Empty when every file was made; otherwise what went wrong.
    const std::string& failure() const { return failure_; }

    QSslCertificate authority() const { return QSslCertificate::fromPath(directory_.filePath("ca.pem")).value(0); }

    // The double's side of the handshake: the named certificate and the server key.
    QSslConfiguration serverConfiguration(const QString& certificate) const {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate::fromPath(directory_.filePath(certificate + ".pem")).value(0));
        QFile key(directory_.filePath("server.key"));
        if (key.open(QIODevice::ReadOnly)) tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        return tls;
    }

private:
    bool write(const QString& name, const QByteArray& text) {
        QFile file(directory_.filePath(name));
        if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size()) return true;
        failure_ = "cannot write " + name.toStdString();
        return false;
    }

    bool run(const QStringList& arguments) {
        QProcess openssl;
        openssl.setWorkingDirectory(directory_.path());
        openssl.start(QStringLiteral("openssl"), arguments);
        if (openssl.waitForFinished(60'000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0)
            return true;
        failure_ = "openssl " + arguments.join(' ').toStdString() +
                   " failed: " + openssl.readAllStandardError().toStdString() + openssl.errorString().toStdString();
        return false;
    }

    QTemporaryDir directory_;
    std::string failure_;
};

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
