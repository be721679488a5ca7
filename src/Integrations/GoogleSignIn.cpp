/*
 * Signs a person in with Google through the system browser, using the OAuth authorization-code
 * flow with PKCE. signIn creates an Attempt, which listens on the loopback address, has the
 * browser opened and exchanges the returned code for tokens. Each Attempt ends once, through
 * succeed or fail; both store the outcome and emit done, which resumes signIn. pending_ points to
 * the running Attempt, refuses a second sign-in and lets cancel reach the first. Codes, verifier
 * and tokens are registered with the console as secrets as they appear.
 */
#include "Integrations/GoogleSignIn.hpp"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <qcoro6/qcoro/qcorosignal.h>

#include "Config/Network.hpp"
#include "Foundation/Console.hpp"

namespace {

// The URL-safe alphabet without padding, as PKCE requires: 32 bytes give 43 characters, the
// trailing "=" being left off.
QByteArray base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

void registerSecret(std::string_view slot, const QString& secret) {
    Console::registerSecret(slot, secret.toStdString());
}

std::optional<std::string> claim(const QJsonObject& claims, const char* name) {
    // A missing claim reads as undefined, which is not a string either, so absent and wrongly
    // typed claims both give nothing.
    const QJsonValue value = claims.value(QLatin1String(name));
    if (!value.isString()) return std::nullopt;
    return value.toString().toStdString();
}

bool sameEndpoint(const QUrl& a, const QUrl& b) {
    // An address ending in "/token/?a=1" matches one ending in "/token", while a different scheme,
    // host or port does not.
    const auto strip = QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash;
    return a.adjusted(strip) == b.adjusted(strip);
}

}  // namespace

// One sign-in: the flow, its loopback listener and its clock, gone once it ends.
class GoogleSignInClient::Attempt : public QObject {
    Q_OBJECT

public:
    // Being a child of the client, an attempt is deleted with it; signIn watches for that with a
    // QPointer.
    Attempt(GoogleSignInClient& client) : QObject(&client), client_(client) {}

    bool finished = false;
    QUrl page;  // what the browser was asked to open
    std::optional<GoogleUser> user;
    std::exception_ptr error;

    void start() {
        const QString verifier = makeCodeVerifier();
        const QString challenge = codeChallenge(verifier);
        registerSecret("google_code_verifier", verifier);

        // 127.0.0.1 only, on a port the system picks: nothing off this machine can answer.
        handler_ = new QOAuthHttpServerReplyHandler(QHostAddress(QHostAddress::LocalHost), 0, this);
        if (!handler_->isListening()) {
            fail(GoogleSignInError(GoogleSignInError::unknown, "Could not listen for Google's answer on 127.0.0.1."));
            return;
        }
        handler_->setCallbackText(QStringLiteral("Signed in. You can close this window and return to Tavlio."));

        flow_ = new QOAuth2AuthorizationCodeFlow(client_.network_, this);
        flow_->setAuthorizationUrl(client_.endpoints_.authorizeUrl);
        flow_->setAccessTokenUrl(client_.endpoints_.tokenUrl);
        flow_->setClientIdentifier(client_.clientId_);
        if (!client_.endpoints_.clientSecret.isEmpty())
            flow_->setClientIdentifierSharedKey(client_.endpoints_.clientSecret);
        flow_->setScope(QStringLiteral("openid email profile"));
        flow_->setReplyHandler(handler_);
        // Qt 6.4 has no PKCE of its own; and it percent-encodes the authorization code a second
        // time at the exchange ("4/0A" would reach Google as "4%252F0A"), so it is decoded once here.
        flow_->setModifyParametersFunction(
            [verifier, challenge](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
                // The browser sees only the challenge, a hash of the verifier. The verifier itself
                // goes out with the code exchange, so a code caught on its way back cannot be
                // redeemed without it.
                if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                    parameters->insert(QStringLiteral("code_challenge"), challenge);
                    parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
                } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                    parameters->insert(QStringLiteral("code_verifier"), verifier);
                    const auto code = parameters->find(QStringLiteral("code"));
                    if (code != parameters->end()) {
                        // The map holds the code percent-encoded twice; the body needs it once.
                        const QString twice = code.value().toString();
                        const QString once = QUrl::fromPercentEncoding(twice.toUtf8());
                        // All three forms are registered, since any of them could turn up in
                        // console text: "4%252F0A", "4%2F0A" and "4/0A".
                        registerSecret("google_code_twice_encoded", twice);
                        registerSecret("google_code_encoded", once);
                        registerSecret("google_code", QUrl::fromPercentEncoding(once.toUtf8()));
                        // The parameters are a multimap: replace overwrites the code, where insert
                        // would add a second one beside it.
                        parameters->replace(QStringLiteral("code"), once);
                    }
                }
            });

        connect(flow_, &QAbstractOAuth::authorizeWithBrowser, this, [this](const QUrl& url) {
            // Kept before the browser is tried, so authorizationUrl() can already give it while
            // the opener runs.
            page = url;
            if (!client_.openBrowser_ || !client_.openBrowser_(url)) {
                GoogleSignInError error(GoogleSignInError::unknown, "Could not open the system browser.");
                // The underlying error lets a caller tell a missing browser from other failures
                // that share the code unknown.
                error.underlying = ClientError::noBrowser();
                fail(error);
            }
        });
        connect(flow_, &QAbstractOAuth::granted, this, [this] { succeed(); });
        connect(flow_, &QAbstractOAuth2::error, this,
                [this](const QString& name, const QString& description, const QUrl&) {
                    // The person declined on Google's page: to us the same as cancelling.
                    if (name == QLatin1String("access_denied")) {
                        fail(GoogleSignInError(GoogleSignInError::canceled, "The user canceled the sign-in flow."));
                        return;
                    }
                    GoogleSignInError error(GoogleSignInError::unknown, "Google sign-in failed: " + name.toStdString());
                    if (!description.isEmpty()) error.failureReason = description.toStdString();
                    fail(error);
                });
        // This may report the same failure as the reply watcher below; whichever calls fail first
        // decides the error.
        connect(flow_, &QAbstractOAuth::requestFailed, this, [this](QAbstractOAuth::Error) {
            fail(GoogleSignInError(GoogleSignInError::unknown, "Google's token exchange failed."));
        });
        // A refused token exchange does not always reach the flow's signals: watch the answer.
        connect(client_.network_, &QNetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
            // The session reports all its replies here, so those from other addresses are ignored.
            if (!sameEndpoint(reply->url(), client_.endpoints_.tokenUrl)) return;
            // Without an HTTP answer the attribute is empty and the status is 0, which selects the
            // message without a number.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // A good answer needs nothing here: the flow reads it and emits granted.
            if (reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299) return;
            GoogleSignInError error(GoogleSignInError::unknown,
                                    status
                                        ? "Google's token exchange was refused (HTTP " + std::to_string(status) + ")."
                                        : std::string("Google's token exchange failed."));
            error.failingUrl = ClientError::withoutSecrets(reply->url());
            error.underlying = std::make_shared<Error>("QNetworkReply", static_cast<long>(reply->error()),
                                                       "The network request failed.");
            // Let Qt finish its own handling of the reply first.
            QTimer::singleShot(0, this, [this, error] { fail(error); });
        });

        clock_.setSingleShot(true);
        connect(&clock_, &QTimer::timeout, this, [this] {
            fail(GoogleSignInError(GoogleSignInError::canceled, "The sign-in was not finished in time."));
        });
        // This clock covers the whole sign-in, including the time the person spends in the
        // browser.
        clock_.start(client_.timeout_);
        // Must come last: it leads to authorizeWithBrowser, and a browser that will not open can
        // end the attempt before this call returns.
        flow_->grant();
    }

    // The first outcome stands. Late signals, the clock and cancel may all still call this, and
    // they are ignored once finished is set.
    void fail(const GoogleSignInError& failure) {
        if (finished) return;
        error = std::make_exception_ptr(failure);
        end();
    }

signals:
    void done();

private:
    void succeed() {
        if (finished) return;
        GoogleUser signedIn;
        signedIn.accessToken = flow_->token();
        registerSecret("google_access_token", signedIn.accessToken);
        // Without an ID token the sign-in still succeeds, with no idToken and no profile; an
        // unreadable token leaves only the profile empty.
        const QString idToken = flow_->extraTokens().value(QStringLiteral("id_token")).toString();
        if (!idToken.isEmpty()) {
            registerSecret("google_id_token", idToken);
            signedIn.idToken = idToken;
            signedIn.profile = profileFromIdToken(idToken);
        }
        user = std::move(signedIn);
        end();
    }

    void end() {
        // Set before done is emitted, so nothing that runs in answer to the signal can end the
        // attempt again. The outcome must be stored before this method is called.
        finished = true;
        clock_.stop();
        if (handler_) handler_->close();  // a late or replayed redirect finds nobody listening
        emit done();
    }

    GoogleSignInClient& client_;
    QOAuthHttpServerReplyHandler* handler_ = nullptr;
    QOAuth2AuthorizationCodeFlow* flow_ = nullptr;
    QTimer clock_;
};

GoogleSignInClient::GoogleSignInClient(Endpoints endpoints, BrowserOpener openBrowser, QObject* parent)
    : QObject(parent),
      endpoints_(std::move(endpoints)),
      openBrowser_(std::move(openBrowser)),
      // QtNetworkAuth builds the token request itself, and the session sends it as it sends
      // every request: once (the code is single-use), over HTTP/1.1, following no redirect (the
      // code and the verifier go nowhere else), its answer refused past
      // Network::kUnreadAnswerBytes.
      network_(Network::makeSession(this)) {
    // Limits a single stalled request to 30 seconds, apart from the clock that limits the attempt
    // as a whole.
    network_->setTransferTimeout(30000);
}

GoogleSignInClient::~GoogleSignInClient() = default;

QCoro::Task<GoogleUser> GoogleSignInClient::signIn() {
    if (pending_) throw GoogleSignInError(GoogleSignInError::unknown, "A Google sign-in is already in progress.");
    QPointer<Attempt> attempt = new Attempt(*this);
    pending_ = attempt.data();
    attempt->start();
    // start may already have failed, for example with no listener or no browser. done has then
    // been emitted before anyone waited, and waiting for it now would not end.
    if (!attempt->finished) co_await qCoro(attempt.data(), &Attempt::done);
    // A null pointer means the attempt was deleted during the wait, as happens when the client is
    // destroyed. No member may be touched on this path.
    if (!attempt) throw GoogleSignInError(GoogleSignInError::unknown, "The Google sign-in was closed.");
    // Cleared before the error is rethrown, so a failed or canceled sign-in does not block the
    // next one.
    pending_ = nullptr;
    // This code can be running inside the attempt's own done signal, and its fields are read
    // below, so deletion has to wait for the event loop.
    attempt->deleteLater();
    if (attempt->error) std::rethrow_exception(attempt->error);
    // Reached only on success: a failed sign-in leaves the previous user in place.
    currentUser_ = attempt->user;
    co_return GoogleUser(*attempt->user);
}

// Empty when no sign-in is running or its page is not known yet.
QUrl GoogleSignInClient::authorizationUrl() const { return pending_ ? pending_->page : QUrl(); }

void GoogleSignInClient::cancel() {
    // Goes through fail, so the waiting signIn resumes and throws the canceled error. Without a
    // running attempt nothing happens.
    if (pending_) pending_->fail(GoogleSignInError(GoogleSignInError::canceled, "The user canceled the sign-in flow."));
}

QString GoogleSignInClient::makeCodeVerifier() {
    QByteArray bytes(32, Qt::Uninitialized);
    // The 32 bytes are filled as 8 words of 4 bytes from the system's random source.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(base64Url(bytes));
}

QString GoogleSignInClient::codeChallenge(const QString& verifier) {
    // The hash is taken over the verifier's text, not over the 32 bytes it encodes, because the
    // server hashes the text it receives.
    return QString::fromLatin1(base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
}

std::optional<GoogleProfile> GoogleSignInClient::profileFromIdToken(const QString& idToken) {
    const QStringList parts = idToken.split(QLatin1Char('.'));
    // A signed token has the form header.payload.signature, and the claims are in the middle part.
    // Text such as "a.b" has two parts and gives no profile.
    if (parts.size() != 3) return std::nullopt;
    // With the abort option a stray character makes decoding fail; by default Qt would skip it and
    // return altered bytes.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded);
    // Invalid JSON gives a null document, so this test covers parse errors as well as arrays.
    if (!document.isObject()) return std::nullopt;
    const QJsonObject claims = document.object();
    // Each claim may be missing on its own, so a profile can come back with some or all fields
    // empty.
    return GoogleProfile{claim(claims, "given_name"), claim(claims, "family_name"), claim(claims, "email")};
}

#include "GoogleSignIn.moc"

#include "moc_GoogleSignIn.cpp"
