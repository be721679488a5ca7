// Sign in with Apple: the web flow through the system browser and the "tavlio:" scheme, the
// native request's two halves, and the identity step both share.

#include <QElapsedTimer>
#include <QPointer>
#include <QUrlQuery>
#include <QUuid>

#include "Codec/Codec.hpp"
#include "Config/AgentDebugLogger.hpp"
#include "Config/UserDefaults.hpp"
#include "Foundation/Console.hpp"
#include "Foundation/Describe.hpp"
#include "Foundation/Localization.hpp"
#include "Integrations/CrashReporting.hpp"
#include "Services/AuthService/IdentityAuth.hpp"
#include "Integrations/WebAuthSession.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "Tracking/TrackTemplate.hpp"

namespace {

constexpr const char* kCallbackScheme = "tavlio";

}  // namespace

// Joins the given and family names with one space and skips a missing or empty part: "Ann" and
// "Lee" give "Ann Lee", "Ann" alone gives "Ann" with no trailing space. With neither part the
// result is empty, which the identity step takes as no name to send.
std::string formattedName(const PersonName& name) {
    std::string text;
    for (const auto& part : {name.givenName, name.familyName}) {
        if (!part || part->empty()) continue;
        if (!text.empty()) text += ' ';
        text += *part;
    }
    return text;
}

// Begins the attempt for both the web and the native flow and returns the raw nonce. Nothing means
// another attempt is running, and then no state has been touched. Callers send Apple only the hash
// of the nonce; the raw value goes to the identity step.
std::optional<std::string> AuthService::startAppleSignIn() {
    if (isAuthenticating_) return std::nullopt;
    beginAttempt("apple");
    const std::string nonce = randomNonceString(32);
    // The native flow reads the nonce back from here when its answer arrives; the web flow carries
    // its own copy along as a parameter.
    setCurrentNonce(nonce);
    if (environment_.userDefaults) environment_.userDefaults->set(UserDefaultsKey::didManuallyAuth, true);
    trackSignIn("apple", "sign_in_started");
    return nonce;
}

QCoro::Task<SignInOutcome> AuthService::signInWithAppleWeb() {
    // A default outcome is notStarted, so a refused second call leaves the running attempt and the
    // screen alone.
    if (isAuthenticating_) co_return SignInOutcome{};
    // Apple would only answer the browser that the client is unknown: nothing is opened.
    if (environment_.appleClientId.isEmpty()) {
        Console::print("Sign in with Apple needs a client id (TAVLIO_AUTH_CALLBACK_IDENTIFIER); this build has none");
        co_return SignInOutcome{SignInOutcome::Result::failed, localized(noAppleClientMessage)};
    }
    // Asked before the attempt begins, so a refusal here has nothing to end. Below
    // startAppleSignIn, a return that does not hand over to the callback step must end the attempt
    // itself.
    if (auto refused = withoutIdentityService()) co_return *refused;
    const auto rawNonce = startAppleSignIn();
    if (!rawNonce) co_return SignInOutcome{};
    const std::shared_ptr<Attempt> attempt = attempt_;
    // A fresh random value for each attempt, compared exactly with the state in the callback,
    // letter case included.
    const std::string state = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();

    QUrl url = environment_.appleAuthorizeUrl;
    QUrlQuery query;
    // With form_post Apple posts its answer to redirect_uri, while the app itself waits for an
    // address in its own scheme. The nonce goes out hashed, and the raw one is later given to the
    // identity service together with the token.
    query.setQueryItems({{"client_id", environment_.appleClientId},
                         {"redirect_uri", environment_.appleCallbackUrl},
                         {"response_type", "code id_token"},
                         {"scope", "name email"},
                         {"response_mode", "form_post"},
                         {"state", QString::fromStdString(state)},
                         {"nonce", QString::fromStdString(sha256(*rawNonce))}});
    url.setQuery(query);
    if (!url.isValid() || url.host().isEmpty() || url.scheme().isEmpty()) {
        endAttempt(attempt);
        co_return failAppleSignIn("bad_authorize_url", "Could not build the Apple authorize URL.");
    }

    // The browser's answer, or a cancel, or a page that could not be opened. The answer is held
    // until the callback is handled, identity step and all: the callback's tokens stay masked in
    // the console for as long as an answer that carries them lives, and no longer.
    QPointer<AuthService> self(this);
    auto* session = new WebAuthSession(url, kCallbackScheme, environment_.openBrowser, this);
    setAppleWebAuthSession(session);
    const WebAuthSession::Answer answer = co_await session->start();
    // The service may have been destroyed while the browser was open, so this check must come
    // before any use of a member.
    if (!self) co_return SignInOutcome{SignInOutcome::Result::canceled};
    std::optional<ClientError> failure;
    if (answer.error) failure = *answer.error;
    co_return co_await handleAppleWebCallback(answer.callbackUrl, std::move(failure), *rawNonce, state);
}

// Turns the browser's answer into an outcome. The order of the checks matters: cancellation first,
// then a session error, Apple's own error, the state, and last the token. The parameters are taken
// by value so that they live in the coroutine's frame across its suspensions.
QCoro::Task<SignInOutcome> AuthService::handleAppleWebCallback(std::optional<QUrl> callbackUrl,
                                                               std::optional<ClientError> error, std::string rawNonce,
                                                               std::string state) {
    // deleteLater leaves the deletion to the event loop, since the session may still be on the
    // call stack that resumed this flow. Once the pointer is cleared, cancelSignIn no longer finds
    // a waiting browser and treats the attempt as being at the identity service.
    if (WebAuthSession* session = appleWebAuthSession_) session->deleteLater();
    setAppleWebAuthSession(nullptr);
    const std::shared_ptr<Attempt> attempt = attempt_;
    if (attempt && attempt->canceled) co_return canceled("apple", attempt);  // the answer came too late
    auto fail = [&](const char* reason, const std::string& message) {
        endAttempt(attempt);
        return failAppleSignIn(reason, message);
    };

    if (error) {
        // Domain and code are matched together, because a code number means something only within
        // its domain. Closing the browser session is a cancel and is not reported as a failure.
        if (error->domain() == WebAuthSessionError::errorDomain && error->code() == WebAuthSessionError::canceledLogin)
            co_return canceled("apple", attempt);
        SignInOutcome outcome = fail("web_session_error", error->description());
        // The failure is reported with the error's own description; only the text for the screen
        // is replaced.
        if (error->isNoBrowser()) outcome.message = localized(noBrowserMessage);
        co_return outcome;
    }
    if (!callbackUrl || !callbackUrl->hasQuery())
        co_return fail("missing_callback", "Sign in with Apple returned no data.");
    const auto parameters = WebAuthSession::queryItems(*callbackUrl);
    auto item = [&](const char* name) -> std::optional<std::string> {
        const auto found = parameters.find(QString::fromLatin1(name));
        if (found == parameters.end()) return std::nullopt;
        return found->second.toStdString();
    };
    // The error comes before the state: an answer that reports one is that answer, whatever
    // its state; one that carries another state (or none) never signs anybody in.
    if (const auto appleError = item("error")) {
        if (*appleError == "user_cancelled_authorize") co_return canceled("apple", attempt);
        co_return fail("apple_error", *appleError);
    }
    const auto returnedState = item("state");
    // A missing state counts as a mismatch.
    if (!returnedState || *returnedState != state)
        co_return fail("state_mismatch", "Sign in with Apple state did not match.");
    const auto idToken = item("id_token");
    if (!idToken) co_return fail("nil_identity_token", "Unable to fetch identity token.");
    // Apple sends the user item only when the person first authorizes the app, so its absence is
    // normal and gives no name.
    co_return co_await signInWithAppleCredential(*idToken, std::move(rawNonce), parseAppleUserFullName(item("user")));
}

// Reads the name out of JSON such as {"name":{"firstName":"Ann","lastName":"Lee"}}. Any other
// shape gives nothing instead of an error, since a sign-in does not depend on the name.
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
    // One part is enough. An empty string still counts as present here; formattedName and
    // storeNames skip it later.
    if (!components.givenName && !components.familyName) return std::nullopt;
    return components;
}

// First half of the native flow; handleAppleAuthorization is the second and relies on the nonce
// stored here. While another attempt runs, the request is left as it was, without scopes or nonce.
void AuthService::configureAppleRequest(AppleIDRequest& request) {
    const auto rawNonce = startAppleSignIn();
    if (!rawNonce) return;
    request.requestedScopes = {AppleIDScope::fullName, AppleIDScope::email};
    request.nonce = sha256(*rawNonce);
}

QCoro::Task<SignInOutcome> AuthService::handleAppleAuthorization(AppleAuthorization authorization) {
    const std::shared_ptr<Attempt> attempt = attempt_;
    auto fail = [&](const char* reason, const std::string& message) {
        endAttempt(attempt);
        return failAppleSignIn(reason, message);
    };
    const auto* credential = std::get_if<AppleIDCredential>(&authorization.credential);
    if (!credential) co_return fail("unexpected_credential_type", "Unexpected credential type.");
    // The identity step needs the raw nonce whose hash went out with the request, so an answer
    // with none stored cannot be used.
    if (!currentNonce_)
        co_return fail("missing_nonce", "Invalid state: login callback received, but no login request was sent.");
    if (!credential->identityToken) co_return fail("nil_identity_token", "Unable to fetch identity token.");
    const QByteArray bytes = *credential->identityToken;
    const QString token = QString::fromUtf8(bytes);
    // fromUtf8 replaces invalid bytes instead of failing, so the text is encoded again and
    // compared: a lone 0xFF comes back as the three bytes EF BF BD. The message gives only the
    // size, never the token.
    if (token.toUtf8() != bytes)  // not valid UTF-8
        co_return fail("token_serialization_failed",
                       "Unable to serialize token string: " + std::to_string(bytes.size()) + " bytes");
    co_return co_await signInWithAppleCredential(token.toStdString(), *currentNonce_, credential->fullName);
}

// The step both Apple flows end in: signs in with the token and raw nonce, passes on the name if
// there is one, then records the success. After each wait it looks first whether the service still
// exists and then whether the attempt was cancelled, before it changes any state.
QCoro::Task<SignInOutcome> AuthService::signInWithAppleCredential(std::string idToken, std::string rawNonce,
                                                                  std::optional<PersonName> fullName) {
    const std::shared_ptr<Attempt> attempt = attempt_;
    if (!identity_) {
        endAttempt(attempt);
        co_return SignInOutcome{};
    }
    // Has to precede the credential below, which moves the token out of idToken.
    Console::registerSecret("apple_id_token", idToken);
    QPointer<AuthService> self(this);
    IdentityAuth* identity = identity_;
    QElapsedTimer clock;
    clock.start();
    AgentDebugLogger::log("H4", "SignInWithApple.cpp:identityStep", "Identity sign-in started",
                          {{"hasIdentityClient", identity != nullptr}, {"hasCurrentNonce", currentNonce_.has_value()}});
    // A coroutine cannot co_await inside a catch handler, so the exception is kept and dealt with
    // after the checks that follow the wait.
    std::exception_ptr failure;
    std::optional<std::string> uid;
    try {
        // Named, not braced inside the co_await: GCC 12 destroys such a temporary twice.
        IdentityCredential credential{IdentityProviders::apple, std::move(idToken), std::move(rawNonce), std::nullopt};
        const IdentityUser user = co_await identity->signIn(std::move(credential));
        uid = user.uid;
        AgentDebugLogger::log("H4", "SignInWithApple.cpp:identityStep", "Identity sign-in finished",
                              {{"uid", user.uid}, {"elapsedMs", static_cast<long long>(clock.elapsed())}});
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return SignInOutcome{SignInOutcome::Result::canceled};
    // Cancellation is looked at before the failure, so an error that arrives after a cancel is not
    // reported. A uid means the sign-in succeeded too late and has to be undone.
    if (attempt && attempt->canceled) {
        if (uid) co_await undoLateSignIn(uid);
        co_return SignInOutcome{SignInOutcome::Result::canceled};
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            AgentDebugLogger::log("H4", "SignInWithApple.cpp:identityStep", "Identity sign-in failed",
                                  {{"elapsedMs", static_cast<long long>(clock.elapsed())}});
            co_return failAppleIdentityStep(error);
        }
    }
    // From here on, undoLateSignIn for an older, cancelled attempt leaves the current user alone.
    if (attempt) attempt->signedIn = true;
    if (fullName) {
        const std::string displayName = formattedName(*fullName);
        std::exception_ptr updateFailure;
        try {
            if (!displayName.empty()) co_await identity->updateDisplayName(displayName);
        } catch (...) {
            updateFailure = std::current_exception();
        }
        // The name update was another wait, so both checks are made again; this time the person is
        // already signed in, and a cancel must sign them out.
        if (!self) co_return SignInOutcome{SignInOutcome::Result::canceled};
        if (attempt && attempt->canceled) {
            co_await undoLateSignIn(uid);
            co_return SignInOutcome{SignInOutcome::Result::canceled};
        }
        // The person is signed in: a name the identity service would not take is no reason to
        // stop before the account check.
        if (updateFailure) Console::print("Could not update the display name: " + describe(updateFailure));
        // Stored only after the last cancel check, so a cancelled attempt leaves no names behind.
        storeNames(fullName->givenName, fullName->familyName);
    }
    SignInOutcome outcome{SignInOutcome::Result::signedIn};
    noteIfNotRemembered("apple", outcome);
    identifyUser();
    trackSignIn("apple", "sign_in_success");
    endAttempt(attempt);
    co_return outcome;
}

// Shared with the Google flow. A missing or empty part keeps the value stored earlier, so a later
// sign-in that brings no name does not erase it.
void AuthService::storeNames(const std::optional<std::string>& given, const std::optional<std::string>& family) {
    if (!environment_.userDefaults) return;
    if (given && !given->empty()) environment_.userDefaults->set("authedGivenName", *given);
    if (family && !family->empty()) environment_.userDefaults->set("authedSurname", *family);
}
