#pragma once

// Our client of the hosted identity service's REST API: it signs a person in with an
// identity provider's credential (Sign in with Apple, Google), keeps the signed-in user across
// launches, hands out the user's ID token (cached until shortly before it expires, refreshed
// on one flight however many callers ask at once), changes the display name and signs out.
//
// The wire contract (the shapes of the most widely used hosted identity REST API; the local
// service double serves the same, tests/service/IdentityDouble.hpp):
//   POST {accounts}/accounts:signInWithIdp?key=KEY
//        {"postBody": "providerId=apple.com&id_token=...&nonce=RAW" (or &access_token=...),
//         "requestUri": "http://localhost", "returnSecureToken": true, "returnIdpCredential": true}
//     -> {"localId", "email"?, "displayName"?, "providerId", "idToken", "refreshToken", "expiresIn": "3600"}
//   POST {accounts}/accounts:update?key=KEY {"idToken", "displayName", "returnSecureToken": true}
//     -> {"localId", "email"?, "displayName"?, "providerUserInfo": [{"providerId"}], "idToken"?, "refreshToken"?, "expiresIn"?}
//   POST {token}?key=KEY  (form) grant_type=refresh_token&refresh_token=...
//     -> {"id_token", "refresh_token", "expires_in": "3600", "user_id"}
//   A refusal is any status outside 2xx with {"error": {"code", "message": "TOKEN_EXPIRED" ...}}.
//
// The refresh token lives in the secret store only; the user's profile (id, e-mail, display
// name, providers: nothing secret) in a small JSON file; the ID token in memory.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoro6/qcoro/qcorotask.h>

#include "Foundation/Error.hpp"
#include "Integrations/ClientError.hpp"

class QJsonValue;
class QNetworkAccessManager;
class SecretStore;

struct IdentityUser {
    std::string uid;
    std::optional<std::string> email;
    std::optional<std::string> displayName;
    // The providers the user signed in with, in the service's order ("apple.com", "google.com").
    std::vector<std::string> providerIds;
    bool operator==(const IdentityUser&) const = default;
};

// An identity provider's proof of a sign-in, handed to the identity service.
struct IdentityCredential {
    std::string providerId;
    std::string idToken;
    std::optional<std::string> rawNonce;
    std::optional<std::string> accessToken;
};

namespace IdentityProviders {
inline constexpr const char* apple = "apple.com";
inline constexpr const char* google = "google.com";
}  // namespace IdentityProviders

enum class IdentityErrorCode : long {
    invalidCredential = 17004,
    userDisabled = 17005,
    operationNotAllowed = 17006,
    tooManyRequests = 17010,
    userNotFound = 17011,
    invalidUserToken = 17017,
    networkError = 17020,
    userTokenExpired = 17021,
    invalidAPIKey = 17023,
    missingOrInvalidNonce = 17094,
    keychainError = 17995,
    appNotConfigured = 17998,
    internalError = 17999,
};

class IdentityError : public ClientError {
public:
    static constexpr const char* errorDomain = "IdentityServiceErrorDomain";
    IdentityError(IdentityErrorCode code, std::string description, UserInfo userInfo = {})
        : ClientError(errorDomain, static_cast<long>(code), std::move(description), std::move(userInfo)) {}
    IdentityErrorCode errorCode() const { return static_cast<IdentityErrorCode>(code()); }
};

class IdentityAuth : public QObject {
    Q_OBJECT

public:
    struct Configuration {
        QString apiKey;
        QUrl accountsUrl;  // base of "/accounts:signInWithIdp" and "/accounts:update"
        QUrl tokenUrl;
        QString profileFile;  // the signed-in user's profile (no secrets)
        std::shared_ptr<SecretStore> secrets;
        // A cached ID token is used until this long before it expires.
        std::chrono::seconds refreshMargin{300};
    };

    explicit IdentityAuth(Configuration configuration, QObject* parent = nullptr);
    ~IdentityAuth() override;

    // The signed-in user, also one signed in on an earlier run; nothing when nobody is.
    const std::optional<IdentityUser>& currentUser() const { return user_; }

    // Messages the service sends to people (none on the desktop) follow the device's first
    // preferred language.
    void useAppLanguage();

    // The listener is called on this thread, soon after it is added and after every change
    // of the signed-in user, with the user at that moment; it is dropped with context.
    using Listener = std::function<void(const std::optional<IdentityUser>&)>;
    void addStateListener(QObject* context, Listener listener);

    QCoro::Task<IdentityUser> signIn(IdentityCredential credential);
    // Changes the signed-in user's display name.
    QCoro::Task<void> updateDisplayName(std::string displayName);
    // The signed-in user's ID token, from the cache while it is valid; nothing when nobody is
    // signed in. A refresh the service refuses for good (expired or revoked refresh token,
    // disabled or deleted user) signs the user out before the error is thrown.
    QCoro::Task<std::optional<QString>> idToken(bool forceRefresh = false);
    // Forgets the user on this device. The user is gone before a failure to remove the stored
    // refresh token is thrown.
    QCoro::Task<void> signOut();

    // Whether the sign-in outlives this run. A secret store that cannot be reached at all (no
    // Secret Service) does not stop a sign-in: its refresh token is then held in memory only,
    // no profile is written, and the next launch starts signed out. Never a plain file.
    bool isRemembered() const { return !unreachableStore_; }
    // Why the current sign-in is not remembered; nothing while it is.
    const std::optional<Error>& unrememberedBecause() const { return unreachableStore_; }

    // Why the identity service ended the kept sign-in (a refresh it refused for good); nothing
    // once someone signs in or out on this device.
    const std::optional<IdentityError>& endedBecause() const { return endedBecause_; }

    // Whether the service can be asked at all: it has its key and safe addresses of its
    // endpoints. Without them no provider's credential can sign anybody in.
    bool isConfigured() const;

    // The secret store's key of the refresh token.
    static constexpr const char* refreshTokenKey = "identity.refresh-token";

signals:
    // The signed-in user changed (sign-in, sign-out, another user).
    void stateChanged();

private:
    struct Reply {
        int status = 0;
        QByteArray body;
    };
    class RefreshFlight;

    QUrl endpoint(const QUrl& base, const QString& suffix) const;
    QCoro::Task<Reply> post(QUrl url, QByteArray body, QByteArray contentType);
    QCoro::Task<void> refresh(std::shared_ptr<RefreshFlight> flight);
    QCoro::Task<void> keepRefreshToken(const QString& refreshToken);
    QCoro::Task<std::optional<QString>> storedRefreshToken();
    void adoptSession(IdentityUser user, const QString& idToken, std::chrono::seconds lifetime);
    void forgetUser();
    void loadProfile();
    void saveProfile();

    Configuration configuration_;
    QNetworkAccessManager* network_;
    QByteArray language_;
    std::optional<IdentityUser> user_;
    std::optional<QString> idToken_;
    // The refresh token of a sign-in the secret store could not keep, and why.
    std::optional<QString> memoryRefreshToken_;
    std::optional<Error> unreachableStore_;
    std::optional<IdentityError> endedBecause_;
    std::chrono::steady_clock::time_point idTokenExpiry_{};
    std::shared_ptr<RefreshFlight> flight_;
    // Counts sign-ins and sign-outs, so a refresh that ends after one of them changes nothing.
    unsigned long generation_ = 0;
};

// The lifetime of an ID token as the service states it ("expiresIn": decimal text or a
// number): zero or less is already expired, more than a day counts as a day; nothing when it is
// not a number. Exposed for tests.
std::optional<std::chrono::seconds> identityTokenLifetime(const QJsonValue& value);

// The answer's error message of the identity service mapped to our error, e.g.
// "TOKEN_EXPIRED" or "INVALID_IDP_RESPONSE : Invalid Idp Response"; exposed for tests.
IdentityError identityErrorFromResponse(int status, const QByteArray& body);
