// Google sign-in: the Google account in the system browser, then the identity service.

#include "Config/UserDefaults.hpp"
#include "Foundation/Console.hpp"
#include "Foundation/Localization.hpp"
#include "Integrations/CrashReporting.hpp"
#include "Integrations/GoogleSignIn.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "Services/AuthService/IdentityAuth.hpp"
#include "Tracking/TrackTemplate.hpp"

// Runs the browser step and the identity step under one attempt. The attempt begins before the
// window, client id and service checks, so each of those early returns has to end it.
QCoro::Task<SignInOutcome> AuthService::signInWithGoogle() {
    if (isAuthenticating_) co_return SignInOutcome{};
    if (!identity_ || !environment_.google) co_return SignInOutcome{};
    const std::shared_ptr<Attempt> attempt = beginAttempt("google");
    // The browser presents the page; a window only has to exist.
    QObject* window = environment_.presentationAnchor ? environment_.presentationAnchor() : nullptr;
    if (!window) {
        endAttempt(attempt);
        co_return SignInOutcome{};
    }
    const auto options = environment_.appOptions ? environment_.appOptions() : std::nullopt;
    // An id from the app options replaces the client's own; without one, the id already set stays.
    if (options && options->clientId) environment_.google->setClientId(QString::fromStdString(*options->clientId));
    // Google would only answer the browser that its client is missing: nothing is opened.
    if (environment_.google->clientId().isEmpty()) {
        endAttempt(attempt);
        Console::print("Google sign-in needs an OAuth client id (TAVLIO_GOOGLE_CLIENT_ID); this build has none");
        co_return SignInOutcome{SignInOutcome::Result::failed, localized(noGoogleClientMessage)};
    }
    if (auto refused = withoutIdentityService()) {
        endAttempt(attempt);
        co_return *refused;
    }
    if (environment_.userDefaults) environment_.userDefaults->set(UserDefaultsKey::didManuallyAuth, true);
    trackSignIn("google", "sign_in_started");

    QPointer<AuthService> self(this);
    IdentityAuth* identity = identity_;
    // A shared copy keeps the Google client alive through the wait, even if the service and its
    // environment go away.
    std::shared_ptr<GoogleSignInClient> google = environment_.google;
    std::exception_ptr failure;
    std::optional<GoogleUser> user;
    std::optional<std::string> uid;
    try {
        user = co_await google->signIn();
        // A cancel during the browser step stops here, before the identity service hears of the
        // account. A missing id token also skips the step and is reported below.
        if (self && !attempt->canceled && user->idToken) {
            IdentityCredential credential{IdentityProviders::google, user->idToken->toStdString(), std::nullopt,
                                          user->accessToken.toStdString()};
            const IdentityUser signedIn = co_await identity->signIn(std::move(credential));
            uid = signedIn.uid;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return SignInOutcome{SignInOutcome::Result::canceled};
    // Comes before the failure, because a cancelled wait may itself end in an exception and must
    // still count as a cancel.
    if (attempt->canceled) {
        if (uid) co_await undoLateSignIn(uid);
        co_return canceled("google", attempt);
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            co_return failGoogleSignIn(error);
        }
    }
    // With no failure the browser step has returned, so user holds a value here.
    if (!user->idToken) {
        endAttempt(attempt);
        trackSignIn("google", "sign_in_error",
                    {{"source", JSONValue("google_auth")}, {"reason", JSONValue("nil_id_token")}});
        co_return SignInOutcome{SignInOutcome::Result::failed};
    }
    attempt->signedIn = true;
    SignInOutcome outcome{SignInOutcome::Result::signedIn};
    noteIfNotRemembered("google", outcome);
    if (user->profile) storeNames(user->profile->givenName, user->profile->familyName);
    identifyUser();
    trackSignIn("google", "sign_in_success");
    endAttempt(attempt);
    co_return outcome;
}

// Sorts a failure into a cancel, which is not reported as an error, or a real error, which is
// tracked, sent to crash reporting and shown.
SignInOutcome AuthService::failGoogleSignIn(const std::exception& error) {
    const auto* own = dynamic_cast<const Error*>(&error);
    if (own && own->domain() == GoogleSignInError::errorDomain && own->code() == GoogleSignInError::canceled)
        return canceled("google", attempt_);
    const std::string description = own ? own->description() : std::string(error.what());
    trackSignIn("google", "sign_in_error",
                {{"source", JSONValue(identityStageLabel)}, {"error", JSONValue(description)}});
    if (!isPreviews()) {
        CrashReporting::shared().captureError(error, [&](CrashScope& scope) {
            scope.setTag("google", "auth_provider");
            scope.setTag(identityStageLabel, "auth_source");
            // An exception that is not an Error has no code or domain, so it is tagged with 0 and
            // "std::exception".
            scope.setTag(std::to_string(own ? own->code() : 0), "ns_code");
            scope.setTag(own ? own->domain() : std::string("std::exception"), "ns_domain");
            reportAuthError(scope, error);
        });
    }
    const auto* client = dynamic_cast<const ClientError*>(&error);
    const char* message = client && client->isNoBrowser() ? noBrowserMessage : "Error signing in with Google";
    endAttempt(attempt_);
    return SignInOutcome{SignInOutcome::Result::failed, localized(message)};
}

// Ends the running attempt according to where it stands: waiting in the Apple browser session,
// waiting in the Google one, or at the identity service. With no attempt, or one already
// cancelled, it does nothing.
void AuthService::cancelSignIn() {
    const std::shared_ptr<Attempt> attempt = attempt_;
    if (!attempt || attempt->canceled) return;
    // Set before the waits are cancelled, since the sign-in reads this flag as soon as it resumes.
    attempt->canceled = true;
    // Waiting in the browser: the waits end as cancelled, and the sign-in says so itself.
    WebAuthSession* session = appleWebAuthSession_;
    if (session && session->isWaiting()) {
        session->cancel();
        return;
    }
    if (environment_.google && environment_.google->isSigningIn()) {
        environment_.google->cancel();
        return;
    }
    // At the identity service: the attempt ends now; its answer, when it comes, changes nothing.
    attempt->announced = true;
    trackSignIn(attempt->provider, "sign_in_canceled");
    endAttempt(attempt);
}

// Signs out a user whose sign-in finished after its attempt was cancelled. The uid must still be
// the current user's: a late answer for "u1" does nothing once "u2" is signed in.
QCoro::Task<void> AuthService::undoLateSignIn(std::optional<std::string> uid) {
    if (!identity_ || !uid) co_return;
    // A newer attempt's user is its own business.
    if (attempt_ && attempt_->signedIn) co_return;
    const auto* user = currentUser();
    if (!user || user->uid != *uid) co_return;
    if (environment_.google) environment_.google->signOut();
    try {
        // A failed sign-out is only printed, so the cancelled sign-in still returns its outcome.
        co_await identity_->signOut();
    } catch (const std::exception& error) {
        Console::print("Could not sign out after a cancelled sign-in: " + describeError(error));
    }
}
