// Google sign-in: the Google account in the system browser, then the identity service.

#include "Config/UserDefaults.hpp"
#include "Integrations/CrashReporting.hpp"
#include "Integrations/GoogleSignIn.hpp"
#include "Services/AuthService/IdentityAuth.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "Tracking/TrackTemplate.hpp"

void AuthService::signInWithGoogle() {
    if (isAuthenticating_) return;
    if (!identity_ || !environment_.google) return;
    setIsAuthenticating(true);
    QObject* window = environment_.presentationAnchor ? environment_.presentationAnchor() : nullptr;
    if (!window) {
        setIsAuthenticating(false);
        return;
    }
    const auto options = environment_.appOptions ? environment_.appOptions() : std::nullopt;
    if (options && options->clientId) environment_.google->setClientId(QString::fromStdString(*options->clientId));
    if (environment_.userDefaults) environment_.userDefaults->set(UserDefaultsKey::didManuallyAuth, true);
    Track::shared().track(Track::TrackObject::account, "sign_in_started", {{"provider", JSONValue("google")}});
    runGoogleSignIn(window);
}

QCoro::Task<void> AuthService::runGoogleSignIn(QPointer<QObject> window) {
    Q_UNUSED(window);  // the browser presents the page; the window only has to exist
    QPointer<AuthService> self(this);
    IdentityAuth* identity = identity_;
    std::shared_ptr<GoogleSignInClient> google = environment_.google;
    std::exception_ptr failure;
    std::optional<GoogleUser> user;
    try {
        user = co_await google->signIn();
        if (self && user->idToken) {
            IdentityCredential credential{IdentityProviders::google, user->idToken->toStdString(), std::nullopt,
                                          user->accessToken.toStdString()};
            co_await identity->signIn(std::move(credential));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            failGoogleSignIn(error);
        }
        co_return;
    }
    if (!user->idToken) {
        setIsAuthenticating(false);
        Track::shared().track(Track::TrackObject::account, "sign_in_error",
                              {{"provider", JSONValue("google")},
                               {"source", JSONValue("google_auth")},
                               {"reason", JSONValue("nil_id_token")}});
        co_return;
    }
    if (user->profile) storeNames(user->profile->givenName, user->profile->familyName);
    identifyUser();
    Track::shared().track(Track::TrackObject::account, "sign_in_success", {{"provider", JSONValue("google")}});
    co_await checkSession();
    if (self) setIsAuthenticating(false);
}

void AuthService::failGoogleSignIn(const std::exception& error) {
    const auto* own = dynamic_cast<const Error*>(&error);
    if (own && own->domain() == GoogleSignInError::errorDomain && own->code() == GoogleSignInError::canceled) {
        Track::shared().track(Track::TrackObject::account, "sign_in_canceled", {{"provider", JSONValue("google")}});
        setIsAuthenticating(false);
        return;
    }
    const std::string description = own ? own->description() : std::string(error.what());
    Track::shared().track(Track::TrackObject::account, "sign_in_error",
                          {{"provider", JSONValue("google")},
                           {"source", JSONValue(identityStageLabel)},
                           {"error", JSONValue(description)}});
    if (!isPreviews()) {
        CrashReporting::shared().captureError(error, [&](CrashScope& scope) {
            scope.setTag("google", "auth_provider");
            scope.setTag(identityStageLabel, "auth_source");
            scope.setTag(std::to_string(own ? own->code() : 0), "ns_code");
            scope.setTag(own ? own->domain() : std::string("std::exception"), "ns_domain");
            reportAuthError(scope, error);
        });
    }
    setSessionMessage("Error signing in with Google");
    setIsAuthenticating(false);
}

void AuthService::cancelSignIn() {
    if (WebAuthSession* session = appleWebAuthSession_) session->cancel();
    if (environment_.google) environment_.google->cancel();
}
