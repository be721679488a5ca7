/*
 * Holds the signed-in user and supplies their ID token over the identity service's REST API.
 * signIn() trades a provider's credential for tokens, stores the refresh token and hands the
 * session to adoptSession(); idToken() answers from memory or joins the one shared refresh, which
 * spends the stored refresh token. A profile file, which holds no token, brings the user back at
 * the next start. Sign-in and sign-out raise generation_, and refresh() and updateDisplayName()
 * compare it after their waits so that a late answer does not touch a newer session.
 */
#include "Services/AuthService/IdentityAuth.hpp"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrlQuery>
#include <qcoro6/qcoro/qcorosignal.h>

#include "API/Exchange.hpp"
#include "Codec/Diagnostics.hpp"
#include "Config/Network.hpp"
#include "Foundation/Console.hpp"
#include "Foundation/Locale.hpp"
#include "Integrations/IntegrationSupport.hpp"
#include "Integrations/SecretStore.hpp"

// One refresh of the ID token that every caller asking meanwhile waits for.
class IdentityAuth::RefreshFlight : public QObject {
    Q_OBJECT

public:
    // Tested before waiting on done(), because a signal emitted earlier is not delivered to a
    // later waiter.
    bool finished = false;
    // Set by refresh() on success; on failure error is set instead, and idToken() looks at error
    // first.
    std::optional<QString> token;
    std::exception_ptr error;

    // Call it once, after token or error is set: the waiters resume from the signal and read both.
    void finish() {
        finished = true;
        emit done();
    }

signals:
    // Moc's code for this class comes in through the IdentityAuth.moc include at the end of the
    // file, which a Q_OBJECT class defined in a .cpp needs.
    void done();
};

namespace {

using Clock = std::chrono::steady_clock;

// The error names of the identity service and what they mean here.
struct KnownError {
    // Compared whole and case-sensitively with the first word of the service's message.
    const char* name;
    IdentityErrorCode code;
    const char* description;
};
// The order matters in one place: identityErrorFromResponse() takes the description at index 8,
// the INVALID_REFRESH_TOKEN entry, for "invalid_grant". Add new entries at the end or adjust that
// index.
constexpr KnownError kKnownErrors[] = {
    {"INVALID_IDP_RESPONSE", IdentityErrorCode::invalidCredential,
     "The supplied auth credential is malformed or has expired."},
    {"INVALID_CREDENTIAL", IdentityErrorCode::invalidCredential,
     "The supplied auth credential is malformed or has expired."},
    {"MISSING_OR_INVALID_NONCE", IdentityErrorCode::missingOrInvalidNonce,
     "The request does not contain a valid nonce."},
    {"USER_DISABLED", IdentityErrorCode::userDisabled, "The user account has been disabled by an administrator."},
    {"OPERATION_NOT_ALLOWED", IdentityErrorCode::operationNotAllowed,
     "The given sign-in provider is disabled for this project."},
    {"TOO_MANY_ATTEMPTS_TRY_LATER", IdentityErrorCode::tooManyRequests,
     "Access to this account has been temporarily disabled due to many failed attempts. Try again later."},
    {"USER_NOT_FOUND", IdentityErrorCode::userNotFound,
     "There is no user record corresponding to this identifier. The user may have been deleted."},
    {"INVALID_ID_TOKEN", IdentityErrorCode::invalidUserToken,
     "This user's credential isn't valid for this project. The user must sign in again."},
    {"INVALID_REFRESH_TOKEN", IdentityErrorCode::invalidUserToken,
     "This user's credential isn't valid for this project. The user must sign in again."},
    {"TOKEN_EXPIRED", IdentityErrorCode::userTokenExpired,
     "The user's credential is no longer valid. The user must sign in again."},
    {"INVALID_API_KEY", IdentityErrorCode::invalidAPIKey, "An invalid API Key was supplied in the request."},
};

constexpr const char* kAppNotConfigured =
    "The identity service is not configured: set TAVLIO_IDENTITY_API_KEY and its endpoints.";

// Refusals after which the stored sign-in can never be used again.
bool endsTheSession(IdentityErrorCode code) {
    // Network failures, rate limits and internal errors are left out on purpose of this list: they
    // can pass, so the user stays signed in and a later refresh may succeed.
    return code == IdentityErrorCode::userTokenExpired || code == IdentityErrorCode::invalidUserToken ||
           code == IdentityErrorCode::userDisabled || code == IdentityErrorCode::userNotFound;
}

// The argument completes the sentence, so it starts with a verb: "is not a JSON object" gives "...
// the identity service's answer is not a JSON object."
IdentityError malformedAnswer(const char* what) {
    return IdentityError(IdentityErrorCode::internalError,
                         std::string("An internal error has occurred: the identity service's answer ") + what + ".");
}

// An empty body, broken JSON and a top-level array all give nothing, so callers need one test
// only.
std::optional<QJsonObject> jsonObject(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

// A missing member, null or a number gives nothing, while an empty text counts as present.
std::optional<std::string> optionalText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) return std::nullopt;
    return value.toString().toStdString();
}

// Stricter than optionalText(): an empty text is treated as missing, since an empty token or user
// id could not be used later.
QString requiredText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString() || value.toString().isEmpty())
        throw malformedAnswer((std::string("lacks \"") + key + "\"").c_str());
    return value.toString();
}

// "expiresIn" arrives as decimal text ("3600"); a number is accepted too.
std::chrono::seconds lifetime(const QJsonObject& object, const char* key) {
    const auto seconds = identityTokenLifetime(object.value(QLatin1String(key)));
    if (!seconds) throw malformedAnswer((std::string("has no valid \"") + key + "\"").c_str());
    return *seconds;
}

// The identity service's live tokens, each in its own slot: a refreshed token replaces the old one.
void registerIdToken(const QString& token) { Console::registerSecret("identity_id_token", token.toStdString()); }
void registerRefreshToken(const QString& token) {
    Console::registerSecret("identity_refresh_token", token.toStdString());
}

// An application/x-www-form-urlencoded text: every name and value encoded outside the
// unreserved set, so a "+" or "&" inside a token stays what it is.
QByteArray formEncoded(std::initializer_list<std::pair<const char*, QString>> items) {
    // The pair nonce and "a+b&c" becomes nonce=a%2Bb%26c; a second pair is joined to it with "&".
    QByteArray text;
    for (const auto& [name, value] : items) {
        if (!text.isEmpty()) text.append('&');
        text.append(QUrl::toPercentEncoding(QString::fromLatin1(name)))
            .append('=')
            .append(QUrl::toPercentEncoding(value));
    }
    return text;
}

}  // namespace

// "3600" gives 3600 seconds, "59.9" gives 59, "-5" gives 0, and 100000 is cut to 86400. Empty or
// non-numeric text, null and other JSON types give nothing, which lifetime() turns into an error.
std::optional<std::chrono::seconds> identityTokenLifetime(const QJsonValue& value) {
    // Read as a floating-point number, so that no text or number is too large to read; the
    // expiry is then computed from at most a day, which no clock arithmetic overflows.
    bool ok = false;
    double seconds = 0;
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        seconds = text.toDouble(&ok);
        // Digits beyond what a double holds are still a count of seconds: far more than a day.
        if (!ok && !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) {
            seconds = HUGE_VAL;
            ok = true;
        }
    } else if (value.isDouble()) {
        seconds = value.toDouble();
        ok = true;
    }
    // NaN has to go before the range tests: both comparisons would be false for it, and converting
    // it to an integer is undefined.
    if (!ok || std::isnan(seconds)) return std::nullopt;
    constexpr double kDay = 24 * 60 * 60;
    if (seconds <= 0) return std::chrono::seconds(0);  // already expired
    // The limits are applied before the cast, because converting a double that the integer type
    // cannot hold is undefined.
    if (seconds >= kDay) return std::chrono::seconds(static_cast<long long>(kDay));
    return std::chrono::seconds(static_cast<long long>(seconds));
}

// Takes both error shapes. An error object with the message "USER_DISABLED : detail" is looked up
// as USER_DISABLED; a plain "error": "invalid_grant" is matched by that word. A body that is not
// JSON leaves the name empty and ends in internalError with the HTTP status.
IdentityError identityErrorFromResponse(int status, const QByteArray& body) {
    std::string message;
    if (auto object = jsonObject(body)) {
        const QJsonValue error = object->value(QLatin1String("error"));
        if (error.isObject()) message = error.toObject().value(QLatin1String("message")).toString().toStdString();
        else if (error.isString()) message = error.toString().toStdString();  // the token endpoint's OAuth form
    }
    // "NAME : detail" or "NAME"; the detail is the service's own explanation.
    const std::string name = message.substr(0, message.find(' '));
    Error::UserInfo info{{"http_status", std::to_string(status)}};
    // This text was written by the service and travels with the error into reports, so it is
    // redacted first.
    if (!message.empty()) info["server_message"] = codec::diagnostics::redactedText(message);
    for (const auto& known : kKnownErrors)
        if (name == known.name) return IdentityError(known.code, known.description, info);
    // The token endpoint's OAuth word for a refused refresh token. Mapping it to invalidUserToken
    // makes refresh() end the sign-in.
    if (name == "invalid_grant")
        return IdentityError(IdentityErrorCode::invalidUserToken, kKnownErrors[8].description, info);
    return IdentityError(
        IdentityErrorCode::internalError,
        "An internal error has occurred: the identity service answered " + std::to_string(status) + ".", info);
}

IdentityAuth::IdentityAuth(Configuration configuration, QObject* parent)
    : QObject(parent),
      configuration_(std::move(configuration)),
      network_(Network::makeSession(this)) {
    // In milliseconds: 30 seconds, the same as the inactivity limit in post().
    network_->setTransferTimeout(30000);
    // Registered before the first request, because every request address carries the key in its
    // query.
    Console::registerSecret("identity_api_key", configuration_.apiKey.toStdString());
    // Sets user_ without a signal, since nobody can be connected yet; addStateListener() delivers
    // this first state.
    loadProfile();
}

IdentityAuth::~IdentityAuth() = default;

// signIn() and refresh() ask this before they send anything, so that no token goes to an address
// that isSafeServiceUrl() rejects.
bool IdentityAuth::isConfigured() const {
    return !configuration_.apiKey.isEmpty() && Network::isSafeServiceUrl(configuration_.accountsUrl) &&
           Network::isSafeServiceUrl(configuration_.tokenUrl);
}

// Takes the first preferred language as it is at this moment; a later change needs another call.
// With no language, post() sends no Accept-Language header.
void IdentityAuth::useAppLanguage() {
    const auto languages = Locale::preferredLanguages();
    language_ = languages.empty() ? QByteArray() : QByteArray::fromStdString(languages.front());
}

// The listener hears the present state once and then each change, always from the event loop and
// never inside this call. It gets user_ as it is at delivery, so two quick changes may report the
// latest state twice. Deliveries stop when context is destroyed.
void IdentityAuth::addStateListener(QObject* context, Listener listener) {
    // The connection and the first delivery each copy the lambda; sharing the listener makes both
    // call the same object, with whatever state it holds.
    auto shared = std::make_shared<Listener>(std::move(listener));
    QPointer<IdentityAuth> self(this);
    auto deliver = [self, shared] {
        if (self) (*shared)(self->user_);
    };
    connect(this, &IdentityAuth::stateChanged, context, deliver, Qt::QueuedConnection);
    QMetaObject::invokeMethod(context, deliver, Qt::QueuedConnection);
}

// A base ending in "v1/" with the suffix "/accounts:update" gives "v1/accounts:update?key=...",
// without a double slash. The base must have no query of its own: the suffix would land in it, and
// setQuery() would replace both.
QUrl IdentityAuth::endpoint(const QUrl& base, const QString& suffix) const {
    QString text = base.toString(QUrl::FullyEncoded);
    while (text.endsWith('/')) text.chop(1);
    QUrl url(text + suffix, QUrl::StrictMode);
    QUrlQuery query;
    // addQueryItem() expects text that is already encoded, so a "&" or "%" in the key is encoded
    // here.
    query.addQueryItem(QStringLiteral("key"), QString::fromLatin1(QUrl::toPercentEncoding(configuration_.apiKey)));
    url.setQuery(query);
    return url;
}

// Takes its arguments by value because the coroutine outlives the calling expression. It does not
// judge the status: each caller checks for 200 to 299. After the wait it touches only its own
// locals, so callers can test afterwards whether the client still exists.
QCoro::Task<IdentityAuth::Reply> IdentityAuth::post(QUrl url, QByteArray body, QByteArray contentType) {
    APIClient::Outgoing outgoing;
    outgoing.request = Integrations::jsonRequest(url, contentType.constData());
    if (!language_.isEmpty()) outgoing.request.setRawHeader("Accept-Language", language_);
    outgoing.method = "POST";
    outgoing.payload = std::move(body);
    // The service client's exchange: same-host redirects only, bounded answers and waits.
    APIClient::Limits limits;
    // One mebibyte, 1,048,576 bytes.
    limits.maxResponseBytes = 1024 * 1024;
    limits.inactivityTimeout = std::chrono::seconds(30);
    // Bounds the whole exchange, so a server that keeps sending a little before each inactivity
    // limit cannot hold the caller longer.
    limits.deadline = std::chrono::seconds(60);
    std::optional<APIClient::Answer> answer;
    std::optional<TransportError> failure;
    try {
        answer = co_await APIClient::exchange(*network_, std::move(outgoing), limits);
    } catch (const TransportError& error) {
        failure = error;
    }
    if (failure) {
        IdentityError error(
            IdentityErrorCode::networkError,
            "Network error (such as timeout, interrupted connection or unreachable host) has occurred.");
        // The address is kept for diagnosis, but without the query that holds the key.
        error.failingUrl = ClientError::withoutSecrets(url);
        // The transfer's own text may name the address, whose query holds the key.
        error.underlying =
            std::make_shared<Error>(failure->domain(), failure->code(), Console::redact(failure->description()));
        throw error;
    }
    co_return Reply{answer->status, std::move(answer->body)};
}

// State changes only at the end: a refusal, a malformed answer or a failed keychain write throws
// and leaves any earlier user signed in. A keychain that cannot be reached at all is no failure;
// the refresh token then stays in memory for this run.
QCoro::Task<IdentityUser> IdentityAuth::signIn(IdentityCredential credential) {
    if (!isConfigured()) throw IdentityError(IdentityErrorCode::appNotConfigured, kAppNotConfigured);
    QByteArray postBody = formEncoded({{"providerId", QString::fromStdString(credential.providerId)},
                                       {"id_token", QString::fromStdString(credential.idToken)}});
    // The raw nonce is sent, not its hash, so that the service can hash it and compare the result
    // with the claim in the ID token.
    if (credential.rawNonce) postBody += "&" + formEncoded({{"nonce", QString::fromStdString(*credential.rawNonce)}});
    if (credential.accessToken)
        postBody += "&" + formEncoded({{"access_token", QString::fromStdString(*credential.accessToken)}});
    // postBody is form-encoded text inside a JSON member. returnSecureToken asks for the ID and
    // refresh tokens that are required below.
    const QJsonObject request{{"postBody", QString::fromLatin1(postBody)},
                              {"requestUri", "http://localhost"},
                              {"returnSecureToken", true},
                              {"returnIdpCredential", true}};

    // The client may be destroyed during a wait; each wait is followed by a test of this pointer
    // before members are used again.
    QPointer<IdentityAuth> self(this);
    const QUrl url = endpoint(configuration_.accountsUrl, QStringLiteral("/accounts:signInWithIdp"));
    const Reply reply = co_await post(url, QJsonDocument(request).toJson(QJsonDocument::Compact),
                                      QByteArrayLiteral("application/json"));
    if (!self) throw IdentityError(IdentityErrorCode::internalError, "The identity client was closed.");
    if (reply.status < 200 || reply.status > 299) throw identityErrorFromResponse(reply.status, reply.body);
    const auto answer = jsonObject(reply.body);
    if (!answer) throw malformedAnswer("is not a JSON object");
    const QString idToken = requiredText(*answer, "idToken");
    const QString refreshToken = requiredText(*answer, "refreshToken");
    // Registered as soon as they are read, before a later step can throw or print.
    registerIdToken(idToken);
    registerRefreshToken(refreshToken);
    IdentityUser user;
    user.uid = requiredText(*answer, "localId").toStdString();
    user.email = optionalText(*answer, "email");
    user.displayName = optionalText(*answer, "displayName");
    user.providerIds = {optionalText(*answer, "providerId").value_or(credential.providerId)};
    // Read before the keychain write, so that an invalid lifetime cannot leave a stored token
    // without its session.
    const auto tokenLifetime = lifetime(*answer, "expiresIn");

    std::optional<SecretStoreError> unreachable;
    try {
        co_await configuration_.secrets->write(refreshTokenKey, refreshToken);
    } catch (const SecretStoreError& stored) {
        if (!stored.isUnreachable()) {
            IdentityError error(IdentityErrorCode::keychainError,
                                "An error occurred when accessing the keychain; the sign-in was not kept.");
            error.underlying = std::make_shared<Error>(stored);
            throw error;
        }
        unreachable = stored;
    } catch (const Error& stored) {
        IdentityError error(IdentityErrorCode::keychainError,
                            "An error occurred when accessing the keychain; the sign-in was not kept.");
        error.underlying = std::make_shared<Error>(stored);
        throw error;
    }
    if (!self) throw IdentityError(IdentityErrorCode::internalError, "The identity client was closed.");
    // Must be settled before adoptSession(), which asks isRemembered() whether to keep or delete
    // the profile file.
    if (unreachable) {
        Console::print("No keychain could be reached; this sign-in is kept for this run only: " +
                       unreachable->description());
        memoryRefreshToken_ = refreshToken;
        unreachableStore_ = Error(*unreachable);
    } else {
        memoryRefreshToken_.reset();
        unreachableStore_.reset();
    }
    adoptSession(user, idToken, tokenLifetime);
    co_return user;
}

// The single place where a sign-in takes effect. Its callers must have placed the refresh token
// already, since a listener may ask for an ID token as soon as it hears of the user.
void IdentityAuth::adoptSession(IdentityUser user, const QString& idToken, std::chrono::seconds tokenLifetime) {
    // From here on, coroutines of the earlier session find a different number and leave the new
    // one alone.
    ++generation_;
    flight_.reset();  // a refresh of an earlier session is of no use now
    endedBecause_.reset();
    user_ = std::move(user);
    idToken_ = idToken;
    // Counted on the steady clock, so a change of the computer's time neither extends nor shortens
    // it.
    idTokenExpiry_ = Clock::now() + tokenLifetime;
    // A sign-in this run cannot keep replaces any user an earlier run kept.
    if (!isRemembered()) QFile::remove(configuration_.profileFile);
    saveProfile();
    emit stateChanged();
}

// Needs a signed-in user and may refresh the token first. It emits no stateChanged, so listeners
// are not told of the new name and have to read the user again.
QCoro::Task<void> IdentityAuth::updateDisplayName(std::string displayName) {
    if (!user_) throw IdentityError(IdentityErrorCode::userNotFound, "There is no signed-in user.");
    const auto token = co_await idToken();
    if (!token) throw IdentityError(IdentityErrorCode::userNotFound, "There is no signed-in user.");
    QPointer<IdentityAuth> self(this);
    // Taken after idToken(), so the comparison below covers the request itself: a sign-out or new
    // sign-in meanwhile drops the answer without an error.
    const unsigned long generation = generation_;
    const QJsonObject request{
        {"idToken", *token}, {"displayName", QString::fromStdString(displayName)}, {"returnSecureToken", true}};
    const QUrl url = endpoint(configuration_.accountsUrl, QStringLiteral("/accounts:update"));
    const Reply reply = co_await post(url, QJsonDocument(request).toJson(QJsonDocument::Compact),
                                      QByteArrayLiteral("application/json"));
    if (!self) co_return;
    if (reply.status < 200 || reply.status > 299) throw identityErrorFromResponse(reply.status, reply.body);
    const auto answer = jsonObject(reply.body);
    if (!answer) throw malformedAnswer("is not a JSON object");
    if (generation != generation_ || !user_) co_return;  // signed out meanwhile
    // The service's form of the name wins; the requested one is used when the answer leaves it
    // out.
    user_->displayName = optionalText(*answer, "displayName").value_or(displayName);
    // The service may issue new tokens with the update. Without "expiresIn" the expiry recorded
    // earlier stays in force.
    if (auto newToken = optionalText(*answer, "idToken")) {
        idToken_ = QString::fromStdString(*newToken);
        registerIdToken(*idToken_);
        if (answer->contains(QLatin1String("expiresIn")))
            idTokenExpiry_ = Clock::now() + lifetime(*answer, "expiresIn");
    }
    if (auto newRefreshToken = optionalText(*answer, "refreshToken")) {
        const QString refreshToken = QString::fromStdString(*newRefreshToken);
        registerRefreshToken(refreshToken);
        co_await keepRefreshToken(refreshToken);
    }
    saveProfile();
}

// The token is taken by reference across a wait, so the caller must await this call and keep the
// text alive, as both callers do with a local. Failures to store it are printed and not passed on.
QCoro::Task<void> IdentityAuth::keepRefreshToken(const QString& refreshToken) {
    if (!isRemembered()) {
        memoryRefreshToken_ = refreshToken;
        co_return;
    }
    try {
        co_await configuration_.secrets->write(refreshTokenKey, refreshToken);
    } catch (const std::exception& error) {
        // The token in use stays valid for this run; the next launch signs in again at worst.
        Console::print("Could not keep the renewed sign-in in the keychain: " + describeError(error));
    }
}

// Returns the kept token while more than refreshMargin of its life is left, else waits for a
// refresh. With a margin of 300 seconds, a token with 600 left is returned and one with 200 left
// is renewed. forceRefresh skips that test but still joins a refresh already running. A session
// that ends before the service's answer is taken gives the caller an error, not an empty result.
QCoro::Task<std::optional<QString>> IdentityAuth::idToken(bool forceRefresh) {
    if (!user_) co_return std::nullopt;
    // Copies: co_return would move out of a member or the shared flight.
    if (!forceRefresh && idToken_ && Clock::now() + configuration_.refreshMargin < idTokenExpiry_)
        co_return std::optional<QString>(idToken_);
    // This share keeps the flight alive for the caller when a sign-in, a sign-out or the end of
    // the refresh drops flight_.
    std::shared_ptr<RefreshFlight> flight = flight_;
    if (!flight) {
        flight = std::make_shared<RefreshFlight>();
        // Set before refresh() starts, because refresh() may finish at once and then clears
        // flight_ itself.
        flight_ = flight;
        refresh(flight);  // runs on its own; every caller waits for the flight
    }
    // A QCoro task runs at once up to its first real wait, so the refresh may be over already, and
    // waiting for done() would then never end. After the wait only the local flight is used, so
    // the client may be gone by then.
    if (!flight->finished) co_await qCoro(flight.get(), &RefreshFlight::done);
    if (flight->error) std::rethrow_exception(flight->error);
    co_return std::optional<QString>(flight->token);
}

// Nobody awaits this task, so its outcome, errors included, goes into the flight. The flight is
// finished even when the client was destroyed or the session replaced, or its waiters would hang.
QCoro::Task<void> IdentityAuth::refresh(std::shared_ptr<RefreshFlight> flight) {
    QPointer<IdentityAuth> self(this);
    const unsigned long generation = generation_;
    // self is tested first because generation_ belongs to the client, which may no longer exist.
    auto current = [&] { return self && generation == generation_; };
    try {
        if (!isConfigured()) throw IdentityError(IdentityErrorCode::appNotConfigured, kAppNotConfigured);
        const std::optional<QString> refreshToken = co_await storedRefreshToken();
        if (!current()) throw IdentityError(IdentityErrorCode::userNotFound, "There is no signed-in user.");
        // invalidUserToken is one of the codes that end the session, so a profile without a stored
        // refresh token signs the user out at the first refresh. A store that fails to answer
        // throws instead and does not.
        if (!refreshToken || refreshToken->isEmpty())
            throw IdentityError(IdentityErrorCode::invalidUserToken,
                                "This user's credential isn't valid for this project. The user must sign in again.");
        registerRefreshToken(*refreshToken);
        const QByteArray form = formEncoded({{"grant_type", "refresh_token"}, {"refresh_token", *refreshToken}});
        const QUrl url = endpoint(configuration_.tokenUrl, QString());
        const Reply reply = co_await post(url, form, QByteArrayLiteral("application/x-www-form-urlencoded"));
        if (!current()) throw IdentityError(IdentityErrorCode::userNotFound, "There is no signed-in user.");
        if (reply.status < 200 || reply.status > 299) throw identityErrorFromResponse(reply.status, reply.body);
        const auto answer = jsonObject(reply.body);
        if (!answer) throw malformedAnswer("is not a JSON object");
        const QString idToken = requiredText(*answer, "id_token");
        const QString newRefreshToken = requiredText(*answer, "refresh_token");
        registerIdToken(idToken);
        registerRefreshToken(newRefreshToken);
        const auto tokenLifetime = lifetime(*answer, "expires_in");
        // Set before the keychain write below, so other callers can use the new token while that
        // write still runs.
        idToken_ = idToken;
        idTokenExpiry_ = Clock::now() + tokenLifetime;
        flight->token = idToken;
        // The service may hand back the same refresh token; the store is written only when it
        // changed.
        if (newRefreshToken != *refreshToken) co_await keepRefreshToken(newRefreshToken);
    } catch (const IdentityError& error) {
        // A refusal that belongs to an earlier session must not sign out the present user, so the
        // session is checked as well as the code.
        if (current() && endsTheSession(error.errorCode())) {
            Console::print("The identity service ended the sign-in: " + error.description());
            // Read now, because forgetUser() drops the token held in memory.
            const bool remembered = isRemembered();
            endedBecause_ = error;  // before the listeners hear of it
            forgetUser();
            // Best effort; a later sign-in replaces it.
            if (remembered) configuration_.secrets->remove(refreshTokenKey);
        }
        flight->error = std::current_exception();
    } catch (...) {
        // Errors of other types, such as one from reading the secret store, leave the user signed
        // in; the next idToken() call starts a new refresh.
        flight->error = std::current_exception();
    }
    // flight_ may already be empty or hold the refresh of a newer session, which must stay.
    if (self && flight_ == flight) flight_.reset();
    flight->finish();
}

// An unreadable store throws through to refresh(); an empty result means that there is no token.
QCoro::Task<std::optional<QString>> IdentityAuth::storedRefreshToken() {
    if (!isRemembered()) co_return std::optional<QString>(memoryRefreshToken_);
    co_return co_await configuration_.secrets->read(refreshTokenKey);
}

// Clears what is held in memory and the profile file, but neither endedBecause_ nor the token in
// the secret store; refresh() and signOut() each deal with those in their own way. Listeners are
// told only if there was a user.
void IdentityAuth::forgetUser() {
    ++generation_;
    flight_.reset();
    memoryRefreshToken_.reset();
    const bool hadUser = user_.has_value();
    user_.reset();
    idToken_.reset();
    QFile::remove(configuration_.profileFile);
    if (hadUser) emit stateChanged();
}

// The user is gone before the first wait, so the application is signed out at once. If removing
// the stored token then fails, the error reaches the caller, but the user stays signed out.
QCoro::Task<void> IdentityAuth::signOut() {
    // Read first, because the steps below clear the in-memory token and the record of the
    // unreachable store.
    const bool remembered = isRemembered();
    endedBecause_.reset();
    forgetUser();
    unreachableStore_.reset();
    // A sign-in held in memory left nothing in the store.
    if (remembered) co_await configuration_.secrets->remove(refreshTokenKey);
}

// Only a non-empty "uid" is required; an email, name or provider entry of the wrong type is
// skipped. A missing file means that nobody is signed in.
void IdentityAuth::loadProfile() {
    if (configuration_.profileFile.isEmpty()) return;
    const auto stored = Integrations::readJSONFile(configuration_.profileFile);
    if (!stored) return;
    const JSONValue* uid = stored->isObject() ? stored->find("uid") : nullptr;
    if (!uid || !uid->isString() || uid->asString().empty()) {
        Console::print("The stored sign-in is unreadable; nobody is signed in");
        return;
    }
    IdentityUser user;
    user.uid = uid->asString();
    if (const JSONValue* email = stored->find("email"); email && email->isString()) user.email = email->asString();
    if (const JSONValue* name = stored->find("displayName"); name && name->isString())
        user.displayName = name->asString();
    if (const JSONValue* providers = stored->find("providerIds"); providers && providers->isArray())
        for (const auto& provider : providers->asArray())
            if (provider.isString()) user.providerIds.push_back(provider.asString());
    // No ID token comes with the profile, so the first idToken() call refreshes with the token
    // from the secret store.
    user_ = std::move(user);
}

// Writes nothing for a sign-in held in memory only: the next start would find a user without a
// refresh token. A failed write is printed, and the present session goes on.
void IdentityAuth::saveProfile() {
    if (configuration_.profileFile.isEmpty() || !user_ || !isRemembered()) return;
    JSONValue::Object profile{{"uid", user_->uid}};
    if (user_->email) profile.insert_or_assign("email", *user_->email);
    if (user_->displayName) profile.insert_or_assign("displayName", *user_->displayName);
    JSONValue::Array providers;
    for (const auto& provider : user_->providerIds) providers.emplace_back(provider);
    profile.insert_or_assign("providerIds", JSONValue(std::move(providers)));
    if (!Integrations::writeJSONFile(configuration_.profileFile, JSONValue(std::move(profile))))
        Console::print("Could not save the signed-in user's profile; the next launch asks to sign in again");
}

#include "IdentityAuth.moc"

#include "moc_IdentityAuth.cpp"
