#pragma once

// A certificate authority made for a test run with the openssl tool, and the server certificates
// tests present: the double's side of a TLS handshake a client can be made to trust.

#include <string>

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <QTemporaryDir>

namespace testing_support {

// What openssl's "ca" command needs to sign with given dates, and nothing more.
inline constexpr char kAuthorityConfig[] = R"([ ca ]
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

inline constexpr char kServerExtensions[] =
    "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n";
inline constexpr char kOtherHostExtensions[] =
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

}  // namespace testing_support
