#pragma once

// The Google account sign-in of the desktop: OAuth 2.0's authorization-code flow in the
// system browser (QtNetworkAuth), with PKCE (S256) and a redirect to a listener on 127.0.0.1
// at a free port. It gives the person's Google ID token, access token and names (from the ID
// token's claims). A person who cancels, declines, or does not finish within five minutes ends
// the sign-in with the cancellation code -5.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoro6/qcoro/qcorotask.h>

#include "Integrations/ClientError.hpp"

class QNetworkAccessManager;

struct GoogleProfile {
    std::optional<std::string> givenName;
    std::optional<std::string> familyName;
    std::optional<std::string> email;
};

struct GoogleUser {
    std::optional<QString> idToken;
    QString accessToken;
    std::optional<GoogleProfile> profile;
};

class GoogleSignInError : public ClientError {
public:
    static constexpr const char* errorDomain = "GoogleSignInErrorDomain";
    enum Code : long { unknown = -1, canceled = -5 };
    GoogleSignInError(long code, std::string description) : ClientError(errorDomain, code, std::move(description)) {}
};

class GoogleSignInClient : public QObject {
    Q_OBJECT

public:
    struct Endpoints {
        QUrl authorizeUrl;
        QUrl tokenUrl;
        QString clientSecret;  // sent at the token exchange when not empty
    };
    // Opens an address in the system browser; false when it could not.
    using BrowserOpener = std::function<bool(const QUrl&)>;

    GoogleSignInClient(Endpoints endpoints, BrowserOpener openBrowser, QObject* parent = nullptr);
    ~GoogleSignInClient() override;

    // The client id of the next sign-in; replaces any earlier one.
    void setClientId(QString clientId) { clientId_ = std::move(clientId); }
    const QString& clientId() const { return clientId_; }

    // Signs a person in. Throws GoogleSignInError: code -5 when the person cancels, declines
    // or lets the time run out; -1 for anything else (the cause as its underlying error).
    QCoro::Task<GoogleUser> signIn();
    // Ends a pending sign-in as cancelled; nothing when none is pending.
    void cancel();
    bool isSigningIn() const { return pending_ != nullptr; }
    // The page the pending sign-in handed to the browser; empty before it did and when none runs.
    QUrl authorizationUrl() const;
    // Forgets the signed-in Google user. Never fails.
    void signOut() { currentUser_.reset(); }
    const std::optional<GoogleUser>& currentUser() const { return currentUser_; }

    // How long the person has to finish in the browser.
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // PKCE: a verifier of 43 characters and its S256 challenge; exposed for tests.
    static QString makeCodeVerifier();
    static QString codeChallenge(const QString& verifier);
    // The names of an ID token's claims ("given_name", "family_name", "email"); nothing when the
    // token is not a readable JSON Web Token.
    static std::optional<GoogleProfile> profileFromIdToken(const QString& idToken);

private:
    class Attempt;

    Endpoints endpoints_;
    BrowserOpener openBrowser_;
    QString clientId_;
    std::chrono::milliseconds timeout_{std::chrono::minutes(5)};
    QNetworkAccessManager* network_;
    Attempt* pending_ = nullptr;  // a child of this client while it runs
    std::optional<GoogleUser> currentUser_;
};
