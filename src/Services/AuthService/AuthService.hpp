#pragma once

// The one holder of the signed-in identity (AuthService::shared()). It stands over the
// identity service's client, follows the client's sign-in changes, supplies the user's names
// and ID token, signs a person in with Apple (web flow, and the native request the desktop
// never makes) or Google at the identity service, reports failed sign-ins, signs out and
// identifies the user to analytics.
//
// A sign-in is a coroutine that answers its caller (the session store's attempt, which then
// checks the account) with a SignInOutcome; the service never calls up into the session.
// Everything runs on the main thread; each coroutine checks after every wait that the service
// still exists and that its attempt was not cancelled meanwhile.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <qcoro6/qcoro/qcorotask.h>

#include "API/AuthHooks.hpp"
#include "Config/Constants.hpp"
#include "Config/Process.hpp"
#include "Integrations/ClientError.hpp"
#include "Integrations/IdentityService.hpp"
#include "Integrations/WebAuthSession.hpp"
#include "Tracking/TrackTemplate.hpp"
#include "Services/AuthService/SignInOutcome.hpp"

class CrashScope;
class GoogleSignInClient;
class IdentityAuth;
class SecretStore;
class UserDefaults;
struct IdentityUser;

// A person's name as a provider gives it; an empty text counts as present.
struct PersonName {
    std::optional<std::string> givenName;
    std::optional<std::string> familyName;
    bool operator==(const PersonName&) const = default;
};
// The name as the platform's default name formatter writes it: the present, non-empty parts
// in the order given name, family name, separated by a blank.
std::string formattedName(const PersonName& name);

// The tokens in force before an administrator's impersonation. Kept in the secret store as
// {"accessTokenBeforeImpersonation": "...", "refreshTokenBeforeImpersonation": "..."}; both
// members are required texts, other members are ignored.
struct ImpersonationMetadata {
    std::string accessTokenBeforeImpersonation;
    std::string refreshTokenBeforeImpersonation;
    bool operator==(const ImpersonationMetadata&) const = default;
};
std::string encodeImpersonationMetadata(const ImpersonationMetadata& metadata);
// Throws DecodingError when a member is missing, null or not text, or the text is not an object.
ImpersonationMetadata decodeImpersonationMetadata(std::string_view json);

// The native Sign in with Apple request and its result, in our own types: the desktop never
// makes the request, but the service keeps both halves of it.
enum class AppleIDScope { fullName, email };
struct AppleIDRequest {
    std::vector<AppleIDScope> requestedScopes;
    std::optional<std::string> nonce;
};
struct AppleIDCredential {
    std::optional<QByteArray> identityToken;
    std::optional<PersonName> fullName;
};
struct OtherCredential {};  // a password or another provider's credential
struct AppleAuthorization {
    std::variant<AppleIDCredential, OtherCredential> credential;
};
class AppleAuthorizationError : public ClientError {
public:
    static constexpr const char* errorDomain = "AppleAuthorizationErrorDomain";
    enum Code : long { unknown = 1000, canceled = 1001, invalidResponse = 1002, notHandled = 1003, failed = 1004 };
    AppleAuthorizationError(long code, std::string description)
        : ClientError(errorDomain, code, std::move(description)) {}
};

// What the service reads and starts. standard() is the application's own; tests replace parts.
struct AuthServiceEnvironment {
    std::function<Process::Runtime()> runtime = &Process::runtime;
    // The identity service's auth object; nothing only under design-time previews.
    IdentityAuth* identity = nullptr;
    std::function<std::optional<IdentityAppOptions>()> appOptions;
    std::shared_ptr<GoogleSignInClient> google;
    // Opens an address in the system browser (the Apple web flow).
    std::function<bool(const QUrl&)> openBrowser;
    // Calls back on receiver's thread with an address the browser's opener reported, after
    // openBrowser answered, it could not show.
    std::function<QMetaObject::Connection(QObject* receiver, std::function<void(const QUrl&)> failed)>
        watchBrowserFailures;
    UserDefaults* userDefaults = nullptr;
    std::shared_ptr<SecretStore> secrets;
    // Whether the application is frontmost.
    std::function<bool()> applicationIsActive;
    // The window to present on: the focused one, else the first; nothing without windows.
    std::function<QObject*()> presentationAnchor;
    QUrl appleAuthorizeUrl;
    QString appleCallbackUrl;
    // The client id the Apple web flow sends; empty: the build has none.
    QString appleClientId = QString::fromStdString(Constants::authCallbackIdentifier());

    static AuthServiceEnvironment standard();
};

class AuthService : public QObject, public IdTokenSource {
    Q_OBJECT
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY isAuthenticatedChanged)
    Q_PROPERTY(bool isAuthenticating READ isAuthenticating NOTIFY isAuthenticatingChanged)
    Q_PROPERTY(bool showGoogleSignIn READ showGoogleSignIn NOTIFY showGoogleSignInChanged)

public:
    // The one instance, created on first use: it registers itself as the service client's
    // token source and as the production tracker's override source.
    static AuthService& shared();

    explicit AuthService(AuthServiceEnvironment environment, QObject* parent = nullptr);

    // The window a sign-in presents on: the focused one, else the first of the application's
    // windows; nothing without windows (or without a GUI application).
    static QObject* presentationAnchor();
    ~AuthService() override;

    // Observed state: a write notifies only when the value changes (impersonationMetadata:
    // always).
    bool isAuthenticated() const { return isAuthenticated_; }
    // A sign-in of this service runs (the browser, the identity service, the names); a second
    // one is refused meanwhile. The session store's attempt spans it and the account check.
    bool isAuthenticating() const { return isAuthenticating_; }
    void setIsAuthenticating(bool value);
    bool showGoogleSignIn() const { return showGoogleSignIn_; }
    void setShowGoogleSignIn(bool value);
    const ImpersonationMetadata& impersonationMetadata() const { return impersonationMetadata_; }
    void setImpersonationMetadata(ImpersonationMetadata value);
    const std::string& admin_overridden_auth_token() const { return adminOverriddenAuthToken_; }
    // Nothing in the application sets it; an administrator's tooling (and the tests) would.
    void setAdmin_overridden_auth_token(std::string value);
    const std::optional<std::string>& currentNonce() const { return currentNonce_; }
    void setCurrentNonce(std::optional<std::string> value);
    WebAuthSession* appleWebAuthSession() const { return appleWebAuthSession_.data(); }
    void setAppleWebAuthSession(WebAuthSession* session);
    IdentityAuth* identityAuth() const { return identity_; }

    // The signed-in user, read anew on every call.
    std::optional<std::string> displayName() const;
    std::optional<std::string> givenName() const;
    std::optional<std::string> surname() const;
    std::optional<std::string> email() const;
    std::optional<std::string> uid() const;
    // The identity service ended the kept sign-in (it refused to renew it for good) and nobody
    // has signed in or out since.
    bool signInEnded() const;
    // "apple", "google" or nothing, from the first provider the user signed in with.
    std::optional<std::string> provider() const;
    // The ID token without forcing a refresh; nothing when nobody is signed in. Fails with the
    // identity client's error.
    QCoro::Task<std::optional<QString>> getIdToken() override;

    // Sign in with Apple. Each answers once the attempt has ended: the browser, the identity
    // service and the names are done (the account check is the caller's).
    std::optional<std::string> startAppleSignIn();
    void configureAppleRequest(AppleIDRequest& request);
    QCoro::Task<SignInOutcome> handleAppleAuthorization(AppleAuthorization authorization);
    // The identity step both Apple flows share.
    QCoro::Task<SignInOutcome> signInWithAppleCredential(std::string idToken, std::string rawNonce,
                                                         std::optional<PersonName> fullName);
    QCoro::Task<SignInOutcome> signInWithAppleWeb();
    QCoro::Task<SignInOutcome> handleAppleWebCallback(std::optional<QUrl> callbackUrl, std::optional<ClientError> error,
                                                      std::string rawNonce, std::string state);
    static std::optional<PersonName> parseAppleUserFullName(const std::optional<std::string>& user);

    // Google sign-in.
    QCoro::Task<SignInOutcome> signInWithGoogle();
    // Cancels the running sign-in at whatever step it is (the browser, the identity service):
    // "sign_in_canceled", and a late answer changes nothing; a user the identity service signed
    // in meanwhile is signed out again.
    void cancelSignIn();

    // Failure reporting; each answers what the sign-in screen is to show.
    SignInOutcome handleAppleAuthorizationError(const std::exception& error);
    SignInOutcome failAppleSignIn(const std::string& reason, const std::string& message);
    static void reportAuthError(CrashScope& scope, const std::exception& error);
    static std::optional<std::string> jwtAudience(std::string_view token);

    // Sign-out, identification, impersonation tokens.
    QCoro::Task<void> signOut();
    void identifyUser();
    // Starts the save and returns; the tokens go to the secret store.
    void saveImpersonationMetadata();
    QCoro::Task<void> loadImpersonationMetadata();
    static constexpr const char* impersonationSecretKey = "authservice";

    // The sign-in nonce.
    static std::string sha256(std::string_view text);
    static std::string randomNonceString(int length);
    static constexpr std::string_view nonceAlphabet =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._";

    // The one word naming the identity service in events and reports ("source", "auth_source").
    static constexpr const char* identityStageLabel = "identity";
    // What the sign-in screen says when no web browser could be opened for a sign-in.
    static constexpr const char* noBrowserMessage = "No web browser could be opened to sign in.";
    // What it says when the build has no client of the provider's (its client id is empty).
    static constexpr const char* noGoogleClientMessage = "This build has no client for Google sign-in.";
    static constexpr const char* noAppleClientMessage = "This build has no client for Sign in with Apple.";
    // What it says when the build has no identity service (its key is empty), without which no
    // provider's answer can sign anybody in.
    static constexpr const char* noIdentityServiceMessage = "This build has no identity service to sign in with.";
    // What the window says after a sign-in that no keychain could keep.
    static constexpr const char* notRememberedNotice = "This sign-in won't be remembered on this computer.";

signals:
    void isAuthenticatedChanged();
    void isAuthenticatingChanged();
    void showGoogleSignInChanged();
    void impersonationMetadataChanged();
    void admin_overridden_auth_tokenChanged();
    void currentNonceChanged();
    void appleWebAuthSessionChanged();
    // The running sign-in's page could not be shown in a browser; the sign-in still waits for
    // it, so the page may be opened elsewhere.
    void signInPageNotOpened(const QUrl& url);

private:
    // One sign-in from its start to its answer; a cancel marks it, and its coroutine, resuming,
    // finds out.
    struct Attempt {
        const char* provider = "apple";
        bool canceled = false;
        bool announced = false;  // its "sign_in_canceled" was raised at the cancel
        bool signedIn = false;   // the identity service took the credential
    };

    void startAuthStateListener();
    // The opener reported that url could not be shown: news for the person when it is the page
    // the running sign-in waits on.
    void browserFailed(const QUrl& url);
    void handleAuthState(const std::optional<IdentityUser>& user);
    void setIsAuthenticated(bool value);
    const IdentityUser* currentUser() const;
    bool isPreviews() const;
    std::shared_ptr<Attempt> beginAttempt(const char* provider);
    // Ends the attempt when it is still the running one.
    void endAttempt(const std::shared_ptr<Attempt>& attempt);
    // A text of the screen, localised (the text is its own key).
    static std::string localized(const char* text);
    static void trackSignIn(const char* provider, const std::string& action, TrackProperties properties = {});
    SignInOutcome failAppleIdentityStep(const std::exception& error);
    SignInOutcome failGoogleSignIn(const std::exception& error);
    SignInOutcome canceled(const char* provider, const std::shared_ptr<Attempt>& attempt);
    // The answer of a sign-in that cannot succeed because the identity service is not set up;
    // nothing when it is.
    std::optional<SignInOutcome> withoutIdentityService() const;
    // The identity service answered after a cancel: its user is let go again, unless a newer
    // attempt has signed someone in since.
    QCoro::Task<void> undoLateSignIn(std::optional<std::string> uid);
    // A sign-in held in memory only (no keychain could be reached) is reported with its cause;
    // the answer carries the notice that it will not be remembered.
    void noteIfNotRemembered(const char* provider, SignInOutcome& outcome);
    void storeNames(const std::optional<std::string>& given, const std::optional<std::string>& family);

    AuthServiceEnvironment environment_;
    IdentityAuth* identity_ = nullptr;
    bool isAuthenticated_ = false;
    bool isAuthenticating_ = false;
    bool showGoogleSignIn_ = true;
    ImpersonationMetadata impersonationMetadata_;
    std::string adminOverriddenAuthToken_;
    std::optional<std::string> currentNonce_;
    QPointer<WebAuthSession> appleWebAuthSession_;
    std::shared_ptr<Attempt> attempt_;
};
