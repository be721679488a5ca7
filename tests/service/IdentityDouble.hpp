#pragma once

// The identity side of the local service double, so the whole sign-in runs on loopback:
//   - the hosted identity service's REST endpoints (the contract is written down in
//     src/Services/AuthService/IdentityAuth.hpp): sign in with a provider's credential, refresh the ID
//     token, change the display name;
//   - Sign in with Apple's authorisation page, which answers at once, as response_mode=form_post
//     does, with a page that posts state, code, ID token and user (or an error) to the callback;
//   - the service's "/auth/apple/callback", which turns that form post into a redirect to the
//     application's "tavlio:" scheme;
//   - Google's authorisation page, which redirects at once to the loopback listener with a code
//     (containing "/" and "+", as real codes do) or an error, and Google's token endpoint, which
//     checks the PKCE verifier against the challenge.
// ID tokens are unsigned JSON Web Tokens; the double checks them against what it issued.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include "service/ServiceDouble.hpp"

class IdentityDouble {
public:
    explicit IdentityDouble(ServiceDouble& service, QString apiKey = QStringLiteral("identity-test-key"));

    const QString& apiKey() const { return apiKey_; }
    QUrl accountsUrl() const { return service_.url(QStringLiteral("/identity/v1")); }
    QUrl tokenUrl() const { return service_.url(QStringLiteral("/identity/v1/token")); }
    QUrl appleAuthorizeUrl() const { return service_.url(QStringLiteral("/apple/auth/authorize")); }
    QUrl appleCallbackUrl() const { return service_.url(QStringLiteral("/auth/apple/callback")); }
    QUrl googleAuthorizeUrl() const { return service_.url(QStringLiteral("/google/o/oauth2/auth")); }
    QUrl googleTokenUrl() const { return service_.url(QStringLiteral("/google/token")); }

    // The person each provider's page signs in.
    struct Person {
        std::string subject;
        std::string email;
        std::optional<std::string> givenName;
        std::optional<std::string> familyName;
    };
    Person applePerson{"001234.apple-subject", "ada@privaterelay.example", "Ada", "Lovelace"};
    Person googlePerson{"google-subject-42", "grace@example.com", "Grace", "Hopper"};

    // How Apple's page answers the next sign-ins.
    struct AppleAnswer {
        std::optional<QString> error;  // "user_cancelled_authorize", "invalid_request", ...
        bool sendIdToken = true;
        bool sendUser = true;             // Apple sends the name only on a first sign-in
        std::optional<QString> userJson;  // replaces the "user" value built from applePerson
        std::optional<QString> state;     // replaces the state the page was given
    };
    AppleAnswer appleAnswer;
    // How Google's pages answer the next sign-ins.
    struct GoogleAnswer {
        std::optional<QString> error;  // "access_denied", ...
        bool sendIdToken = true;
        bool refuseExchange = false;  // the token endpoint answers invalid_grant
    };
    GoogleAnswer googleAnswer;
    QString googleClientId = QStringLiteral("google-client.apps.example");

    // Refusals of the identity service: the error message it answers with, e.g.
    // "INVALID_IDP_RESPONSE : Invalid Idp Response".
    std::optional<QString> signInRefusal;
    std::optional<QString> updateRefusal;
    // How long a Google sign-in at the identity service takes to answer.
    int signInDelayMs = 0;
    // Seconds every new ID token lives.
    int idTokenLifetime = 3600;
    // What the answers state as the token's lifetime instead ("expiresIn", "expires_in").
    std::optional<QString> expiresInText;
    // Every refresh token issued so far now answers "TOKEN_EXPIRED".
    void expireRefreshTokens();

    // Whether the double issued this ID token and it has not expired.
    bool isValidIdToken(const QString& token) const;

    // Keeps the accounts and the tokens issued to them in file, read now and rewritten after
    // every change, so a restarted double (the demo run again) still knows who signed in, as
    // the hosted service would. False, keeping nothing, when the file exists but cannot be read.
    bool keepStateIn(QString file);

    // What happened.
    struct AppleAuthorization {
        QList<QPair<QString, QString>> queryItems;  // in the order sent
    };
    std::vector<AppleAuthorization> appleAuthorizations;
    struct GoogleExchange {
        QString code;
        QString verifier;
        bool accepted = false;
    };
    std::vector<GoogleExchange> googleExchanges;
    std::vector<std::map<QString, QString>> signIns;  // the decoded postBody of each sign-in
    std::vector<QString> displayNameUpdates;
    int refreshCount = 0;
    std::vector<QString> issuedIdTokens;
    std::vector<QString> issuedRefreshTokens;

    // Provider tokens for tests that sign in to the identity service without a browser.
    QString appleIdToken(const QString& rawNonce);
    struct GoogleTokens {
        QString idToken;
        QString accessToken;
    };
    GoogleTokens googleTokens();

    // An unsigned JSON Web Token with these claims.
    static QString makeToken(const QJsonObject& claims);

private:
    struct Account {
        std::string uid;
        std::string providerId;
        std::string email;
        std::optional<std::string> displayName;
    };
    struct IssuedIdToken {
        std::string uid;
        qint64 expiresAt = 0;  // seconds since the epoch
    };
    struct PendingGoogleCode {
        QString challenge;
        QString redirectUri;
        bool used = false;
    };

    ServiceDouble::Response appleAuthorize(const ServiceDouble::Request& request);
    ServiceDouble::Response appleCallback(const ServiceDouble::Request& request);
    ServiceDouble::Response googleAuthorize(const ServiceDouble::Request& request);
    ServiceDouble::Response googleToken(const ServiceDouble::Request& request);
    ServiceDouble::Response signInWithIdp(const ServiceDouble::Request& request);
    ServiceDouble::Response update(const ServiceDouble::Request& request);
    ServiceDouble::Response refresh(const ServiceDouble::Request& request);

    bool hasKey(const ServiceDouble::Request& request) const;
    QString statedLifetime() const { return expiresInText.value_or(QString::number(idTokenLifetime)); }
    Account& accountFor(const std::string& providerId, const Person& person);
    QJsonObject session(const Account& account);
    QString issueIdToken(const Account& account);
    QString issueAppleIdToken(const QString& clientId, const QString& nonceHash);
    QString issueGoogleIdToken(const QString& accessToken);
    static ServiceDouble::Response refusal(const QString& message, int status = 400);
    void saveState() const;

    ServiceDouble& service_;
    QString apiKey_;
    std::map<QString, QString> appleTokens_;   // Apple ID token -> its nonce claim
    std::map<QString, QString> googleTokens_;  // Google ID token -> its access token
    std::map<QString, PendingGoogleCode> googleCodes_;
    std::map<std::string, Account> accounts_;  // by provider subject
    std::map<QString, IssuedIdToken> idTokens_;
    std::map<QString, std::string> refreshTokens_;  // -> uid
    std::set<QString> expiredRefreshTokens_;
    int counter_ = 0;
    QString stateFile_;
};

// The fields of an application/x-www-form-urlencoded text ("+" is a blank), the first of each name.
std::map<QString, QString> formFields(const QByteArray& body);
