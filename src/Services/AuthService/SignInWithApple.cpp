// Sign in with Apple: the web flow through the system browser and the "tavlio:" scheme, the
// native request's two halves, and the identity step both share.

#include <QElapsedTimer>
#include <QPointer>
#include <QUrlQuery>
#include <QUuid>

#include "Codec/Codec.hpp"
#include "Config/AgentDebugLogger.hpp"
#include "Config/Constants.hpp"
#include "Config/UserDefaults.hpp"
#include "Foundation/Console.hpp"
#include "Foundation/Localization.hpp"
#include "Integrations/CrashReporting.hpp"
#include "Services/AuthService/IdentityAuth.hpp"
#include "Integrations/WebAuthSession.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "Tracking/TrackTemplate.hpp"

namespace {

constexpr const char* kCallbackScheme = "tavlio";

void trackAppleStep(const std::string& action) {
    Track::shared().track(Track::TrackObject::account, action, {{"provider", JSONValue("apple")}});
}

// The first value of each named item of the callback's query; items without a value are left out.
std::map<QString, QString> callbackParameters(const QUrl& url) {
    std::map<QString, QString> parameters;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString& item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const auto equals = item.indexOf(QLatin1Char('='));
        if (equals < 0) continue;  // no value
        const QString name = QUrl::fromPercentEncoding(item.left(equals).toUtf8());
        const QString value = QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
        parameters.emplace(name, value);  // the first occurrence wins
    }
    return parameters;
}

}  // namespace

std::string formattedName(const PersonName& name) {
    std::string text;
    for (const auto& part : {name.givenName, name.familyName}) {
        if (!part || part->empty()) continue;
        if (!text.empty()) text += ' ';
        text += *part;
    }
    return text;
}

std::optional<std::string> AuthService::startAppleSignIn() {
    if (isAuthenticating_) return std::nullopt;
    setIsAuthenticating(true);
    const std::string nonce = randomNonceString(32);
    setCurrentNonce(nonce);
    if (environment_.userDefaults) environment_.userDefaults->set(UserDefaultsKey::didManuallyAuth, true);
    trackAppleStep("sign_in_started");
    return nonce;
}

void AuthService::signInWithAppleWeb() {
    const auto rawNonce = startAppleSignIn();
    if (!rawNonce) return;
    const std::string state = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();

    QUrl url = environment_.appleAuthorizeUrl;
    QUrlQuery query;
    query.setQueryItems({{"client_id", QString::fromStdString(Constants::authCallbackIdentifier())},
                         {"redirect_uri", environment_.appleCallbackUrl},
                         {"response_type", "code id_token"},
                         {"scope", "name email"},
                         {"response_mode", "form_post"},
                         {"state", QString::fromStdString(state)},
                         {"nonce", QString::fromStdString(sha256(*rawNonce))}});
    url.setQuery(query);
    if (!url.isValid() || url.host().isEmpty() || url.scheme().isEmpty()) {
        setIsAuthenticating(false);
        failAppleSignIn("bad_authorize_url", "Could not build the Apple authorize URL.");
        return;
    }

    // Only the callback that carries this attempt's state is this attempt's.
    const QString expectedState = QString::fromStdString(state);
    auto isOwnCallback = [expectedState](const QUrl& callback) {
        const auto parameters = callbackParameters(callback);
        const auto found = parameters.find(QStringLiteral("state"));
        return found != parameters.end() && found->second == expectedState;
    };
    QPointer<AuthService> self(this);
    auto completion = [self, rawNonce = *rawNonce, state](std::optional<QUrl> callbackUrl,
                                                          std::optional<WebAuthSessionError> error) {
        if (!self) return;
        std::optional<ClientError> failure;
        if (error) failure = *error;
        self->handleAppleWebCallback(std::move(callbackUrl), std::move(failure), rawNonce, state);
    };
    auto* session = new WebAuthSession(url, kCallbackScheme, isOwnCallback, completion, environment_.openBrowser, this);
    setAppleWebAuthSession(session);
    session->start();  // a page that cannot be opened ends the attempt through the completion
}

void AuthService::handleAppleWebCallback(std::optional<QUrl> callbackUrl, std::optional<ClientError> error,
                                         const std::string& rawNonce, const std::string& state) {
    if (WebAuthSession* session = appleWebAuthSession_) session->deleteLater();
    setAppleWebAuthSession(nullptr);

    if (error) {
        if (error->domain() == WebAuthSessionError::errorDomain &&
            error->code() == WebAuthSessionError::canceledLogin) {
            trackAppleStep("sign_in_canceled");
            setIsAuthenticating(false);
            return;
        }
        setIsAuthenticating(false);
        failAppleSignIn("web_session_error", error->description());
        return;
    }
    if (!callbackUrl || !callbackUrl->hasQuery()) {
        setIsAuthenticating(false);
        failAppleSignIn("missing_callback", "Sign in with Apple returned no data.");
        return;
    }
    const auto parameters = callbackParameters(*callbackUrl);
    auto item = [&](const char* name) -> std::optional<std::string> {
        const auto found = parameters.find(QString::fromLatin1(name));
        if (found == parameters.end()) return std::nullopt;
        return found->second.toStdString();
    };
    if (const auto appleError = item("error")) {
        if (*appleError == "user_cancelled_authorize") {
            trackAppleStep("sign_in_canceled");
            setIsAuthenticating(false);
            return;
        }
        setIsAuthenticating(false);
        failAppleSignIn("apple_error", *appleError);
        return;
    }
    const auto returnedState = item("state");
    if (!returnedState || *returnedState != state) {
        setIsAuthenticating(false);
        failAppleSignIn("state_mismatch", "Sign in with Apple state did not match.");
        return;
    }
    const auto idToken = item("id_token");
    if (!idToken) {
        setIsAuthenticating(false);
        failAppleSignIn("nil_identity_token", "Unable to fetch identity token.");
        return;
    }
    signInWithAppleCredential(*idToken, rawNonce, parseAppleUserFullName(item("user")));
}

std::optional<PersonName> AuthService::parseAppleUserFullName(const std::optional<std::string>& user) {
    if (!user) return std::nullopt;
    std::optional<JSONValue> object;
    try {
        object = codec::parseJSON(*user);
    } catch (const std::exception&) {
        return std::nullopt;  // not JSON: signed in without a name
    }
    if (!object->isObject()) return std::nullopt;
    const JSONValue* name = object->find("name");
    if (!name || !name->isObject()) return std::nullopt;
    PersonName components;
    if (const JSONValue* first = name->find("firstName"); first && first->isString())
        components.givenName = first->asString();
    if (const JSONValue* last = name->find("lastName"); last && last->isString())
        components.familyName = last->asString();
    if (!components.givenName && !components.familyName) return std::nullopt;
    return components;
}

void AuthService::configureAppleRequest(AppleIDRequest& request) {
    const auto rawNonce = startAppleSignIn();
    if (!rawNonce) return;
    request.requestedScopes = {AppleIDScope::fullName, AppleIDScope::email};
    request.nonce = sha256(*rawNonce);
}

void AuthService::handleAppleAuthorization(const AppleAuthorization& authorization) {
    auto fail = [this](const char* reason, const std::string& message) {
        setIsAuthenticating(false);
        failAppleSignIn(reason, message);
    };
    const auto* credential = std::get_if<AppleIDCredential>(&authorization.credential);
    if (!credential) return fail("unexpected_credential_type", "Unexpected credential type.");
    if (!currentNonce_)
        return fail("missing_nonce", "Invalid state: login callback received, but no login request was sent.");
    if (!credential->identityToken) return fail("nil_identity_token", "Unable to fetch identity token.");
    const QByteArray& bytes = *credential->identityToken;
    const QString token = QString::fromUtf8(bytes);
    if (token.toUtf8() != bytes)  // not valid UTF-8
        return fail("token_serialization_failed",
                    "Unable to serialize token string: " + std::to_string(bytes.size()) + " bytes");
    signInWithAppleCredential(token.toStdString(), *currentNonce_, credential->fullName);
}

void AuthService::signInWithAppleCredential(std::string idToken, std::string rawNonce,
                                            std::optional<PersonName> fullName) {
    if (!identity_) {
        setIsAuthenticating(false);
        return;
    }
    Console::registerSecret("apple_id_token", idToken);
    runAppleIdentityStep(std::move(idToken), std::move(rawNonce), std::move(fullName));
}

QCoro::Task<void> AuthService::runAppleIdentityStep(std::string idToken, std::string rawNonce,
                                                    std::optional<PersonName> fullName) {
    QPointer<AuthService> self(this);
    IdentityAuth* identity = identity_;
    QElapsedTimer clock;
    clock.start();
    AgentDebugLogger::log("H4", "SignInWithApple.cpp:identityStep", "Identity sign-in started",
                          {{"hasIdentityClient", identity != nullptr}, {"hasCurrentNonce", currentNonce_.has_value()}});
    std::exception_ptr failure;
    try {
        // Named, not braced inside the co_await: GCC 12 destroys such a temporary twice.
        IdentityCredential credential{IdentityProviders::apple, std::move(idToken), std::move(rawNonce), std::nullopt};
        const IdentityUser user = co_await identity->signIn(std::move(credential));
        AgentDebugLogger::log("H4", "SignInWithApple.cpp:identityStep", "Identity sign-in finished",
                              {{"uid", user.uid}, {"elapsedMs", static_cast<long long>(clock.elapsed())}});
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure && fullName && self) {
        const std::string displayName = formattedName(*fullName);
        std::exception_ptr updateFailure;
        try {
            if (!displayName.empty()) co_await identity->updateDisplayName(displayName);
        } catch (...) {
            updateFailure = std::current_exception();
        }
        // The person is signed in: a name the identity service would not take is no reason to
        // stop before the account check.
        if (updateFailure) {
            try {
                std::rethrow_exception(updateFailure);
            } catch (const std::exception& error) {
                Console::print("Could not update the display name: " + describeError(error));
            }
        }
    }
    if (!self) co_return;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            AgentDebugLogger::log("H4", "SignInWithApple.cpp:identityStep", "Identity sign-in failed",
                                  {{"elapsedMs", static_cast<long long>(clock.elapsed())}});
            failAppleIdentityStep(error);
        }
        co_return;
    }
    if (fullName) storeNames(fullName->givenName, fullName->familyName);
    identifyUser();
    trackAppleStep("sign_in_success");
    co_await checkSession();
    if (self) setIsAuthenticating(false);
}

void AuthService::storeNames(const std::optional<std::string>& given, const std::optional<std::string>& family) {
    if (!environment_.userDefaults) return;
    if (given && !given->empty()) environment_.userDefaults->set("authedGivenName", *given);
    if (family && !family->empty()) environment_.userDefaults->set("authedSurname", *family);
}

QCoro::Task<void> AuthService::checkSession() {
    SignInSession* session = environment_.session ? environment_.session() : nullptr;
    if (session) co_await session->check();
}

void AuthService::setSessionMessage(const std::string& message) {
    if (SignInSession* session = environment_.session ? environment_.session() : nullptr)
        session->setErrorMessage(Localization::localizedString(message, "Localizable", message));
}
