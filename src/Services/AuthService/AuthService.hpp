#pragma once

// The one holder of the signed-in identity (AuthService::shared()). It stands over the
// identity service's client, keeps the observable sign-in state the session store and the
// sign-in screen read, follows the client's sign-in changes, supplies the user's names and ID
// token, carries Sign in with Apple (web flow, and the native request the desktop never
// makes) and Google sign-in through to the session store's account check, reports failed
// sign-ins, signs out and identifies the user to analytics.
//
// Everything runs on the main thread. Flows that the platform would run as detached tasks
// run as coroutines nobody awaits; each checks that the service still exists after every wait.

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
#include "Config/Process.hpp"
#include "Integrations/ClientError.hpp"
#include "Integrations/IdentityService.hpp"
#include "Integrations/WebAuthSession.hpp"
#include "Services/AuthService/SignInSession.hpp"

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
    UserDefaults* userDefaults = nullptr;
    std::shared_ptr<SecretStore> secrets;
    // Whether the application is frontmost.
    std::function<bool()> applicationIsActive;
    // The window to present on: the focused one, else the first; nothing without windows.
    std::function<QObject*()> presentationAnchor;
    std::function<SignInSession*()> session = &SignInSession::installed;
    QUrl appleAuthorizeUrl;
    QString appleCallbackUrl;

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
    ~AuthService() override;

    // Observed state: a write notifies only when the value changes (impersonationMetadata:
    // always).
    bool isAuthenticated() const { return isAuthenticated_; }
    bool isAuthenticating() const { return isAuthenticating_; }
    void setIsAuthenticating(bool value);
    bool showGoogleSignIn() const { return showGoogleSignIn_; }
    void setShowGoogleSignIn(bool value);
    const ImpersonationMetadata& impersonationMetadata() const { return impersonationMetadata_; }
    void setImpersonationMetadata(ImpersonationMetadata value);
    const std::string& admin_overridden_auth_token() const { return adminOverriddenAuthToken_; }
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
    // "apple", "google" or nothing, from the first provider the user signed in with.
    std::optional<std::string> provider() const;
    // The ID token without forcing a refresh; nothing when nobody is signed in. Fails with the
    // identity client's error.
    QCoro::Task<std::optional<QString>> getIdToken() override;

    // Sign in with Apple.
    std::optional<std::string> startAppleSignIn();
    void configureAppleRequest(AppleIDRequest& request);
    void handleAppleAuthorization(const AppleAuthorization& authorization);
    // Returns once the identity step has started; the step runs on its own.
    void signInWithAppleCredential(std::string idToken, std::string rawNonce, std::optional<PersonName> fullName);
    Q_INVOKABLE void signInWithAppleWeb();
    void handleAppleWebCallback(std::optional<QUrl> callbackUrl, std::optional<ClientError> error,
                                const std::string& rawNonce, const std::string& state);
    static std::optional<PersonName> parseAppleUserFullName(const std::optional<std::string>& user);

    // Google sign-in; returns once the sign-in has started.
    Q_INVOKABLE void signInWithGoogle();
    // Cancels the sign-in that waits for the browser, Apple's or Google's.
    Q_INVOKABLE void cancelSignIn();

    // Failure reporting.
    void handleAppleAuthorizationError(const std::exception& error);
    void failAppleSignIn(const std::string& reason, const std::string& message);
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

signals:
    void isAuthenticatedChanged();
    void isAuthenticatingChanged();
    void showGoogleSignInChanged();
    void impersonationMetadataChanged();
    void admin_overridden_auth_tokenChanged();
    void currentNonceChanged();
    void appleWebAuthSessionChanged();

private:
    void startAuthStateListener();
    void handleAuthState(const std::optional<IdentityUser>& user);
    void setIsAuthenticated(bool value);
    const IdentityUser* currentUser() const;
    bool isPreviews() const;
    void setSessionMessage(const std::string& message);
    QCoro::Task<void> checkSession();
    QCoro::Task<void> runAppleIdentityStep(std::string idToken, std::string rawNonce,
                                           std::optional<PersonName> fullName);
    void failAppleIdentityStep(const std::exception& error);
    QCoro::Task<void> runGoogleSignIn(QPointer<QObject> window);
    void failGoogleSignIn(const std::exception& error);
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
};
