#pragma once

// Everything a sign-in touches, on loopback: the service double with its identity side, the
// test browser, the running instance's socket the browser's "tavlio:" addresses reach, the
// identity client over an in-memory keychain and a profile folder, the recording tracker and
// crash reporter, the console, and a session store stand-in whose account check is a real
// GET /account through the service client (the double accepts only the ID tokens it issued).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "API/APIClient.hpp"
#include "API/ClientEnvironment.hpp"
#include "Config/UserDefaults.hpp"
#include "Integrations/CrashReporting.hpp"
#include "Integrations/GoogleSignIn.hpp"
#include "Services/AuthService/IdentityAuth.hpp"
#include "Integrations/SecretStore.hpp"
#include "Integrations/SingleInstance.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "Tracking/RecordingTracker.hpp"
#include "service/IdentityDouble.hpp"
#include "service/ServiceDouble.hpp"
#include "service/TestBrowser.hpp"
#include "support/Await.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/WaitUntil.hpp"

// An identity client of the double, its profile in folder and its refresh token in secrets.
inline IdentityAuth::Configuration identityConfiguration(const IdentityDouble& identity, const QTemporaryDir& folder,
                                                         std::shared_ptr<SecretStore> secrets,
                                                         std::chrono::seconds refreshMargin = std::chrono::seconds(0)) {
    IdentityAuth::Configuration configuration;
    configuration.apiKey = identity.apiKey();
    configuration.accountsUrl = identity.accountsUrl();
    configuration.tokenUrl = identity.tokenUrl();
    configuration.profileFile = folder.filePath("identity-user.json");
    configuration.secrets = std::move(secrets);
    configuration.refreshMargin = refreshMargin;
    return configuration;
}

// The session store as a sign-in answers it: it follows an attempt to its outcome, keeps the
// message and notice the screen would show, and after a sign-in checks the account with a real
// GET /account through the service client (the double accepts only the ID tokens it issued).
class RecordingSession {
public:
    void follow(QCoro::Task<SignInOutcome> attempt) { running_.push_back(run(std::move(attempt))); }

    QCoro::Task<void> check() {
        ++checks;
        try {
            APIClient::Request account{.path = "/account"};
            co_await APIClient::request(std::move(account));
            accountAccepted.push_back(true);
        } catch (const std::exception&) {
            accountAccepted.push_back(false);
        }
    }

    int pending = 0;
    int checks = 0;
    std::vector<SignInOutcome> outcomes;
    std::vector<bool> accountAccepted;
    std::vector<std::optional<std::string>> messages;
    std::vector<std::optional<std::string>> notices;

private:
    QCoro::Task<void> run(QCoro::Task<SignInOutcome> attempt) {
        ++pending;
        const SignInOutcome outcome = co_await std::move(attempt);
        outcomes.push_back(outcome);
        if (outcome.message) messages.push_back(outcome.message);
        if (outcome.notice) notices.push_back(outcome.notice);
        if (outcome.result == SignInOutcome::Result::signedIn) co_await check();
        --pending;
    }
    std::vector<QCoro::Task<void>> running_;
};

struct SignInWorld {
    SignInWorld() {
        EXPECT_TRUE(folder.isValid());
        EXPECT_TRUE(service.listen());
        EXPECT_TRUE(instance.listen(folder.filePath("instance.socket")));
        browser.openInApp = [this](const QUrl& url) {
            // As the operating system would: a second instance forwards it and exits.
            QMetaObject::invokeMethod(
                &instance, [this, url] { SingleInstance::forward(url, instance.path(), 500); }, Qt::QueuedConnection);
        };
        service.setHandler("GET", "/account", [this](const ServiceDouble::Request& request) {
            const QByteArray bearer = request.header("Authorization");
            const bool valid =
                bearer.startsWith("Bearer ") && identity.isValidIdToken(QString::fromUtf8(bearer.mid(7)));
            return valid ? ServiceDouble::Response::json("{}")
                         : ServiceDouble::Response::json(R"({"message":"Unauthorized"})", 401);
        });
        // Addresses of the double are known once it listens.
        google = std::make_shared<GoogleSignInClient>(
            GoogleSignInClient::Endpoints{identity.googleAuthorizeUrl(), identity.googleTokenUrl(), QString()},
            [](const QUrl& url) { return QDesktopServices::openUrl(url); });
        APIClient::setShouldUseLocalServer(true);
        APIClient::setLocalServerUrl(service.baseUrl().toString());
        startIdentity();
    }

    ~SignInWorld() {
        APIClient::setIdTokenSource(nullptr);
        APIClient::setShouldUseLocalServer(false);
        auth.reset();
        identityAuth.reset();
    }

    void startIdentity() {
        identityAuth = std::make_unique<IdentityAuth>(identityConfiguration(identity, folder, secrets));
    }

    AuthServiceEnvironment environment() {
        AuthServiceEnvironment e;
        e.runtime = [this] { return runtime; };
        e.identity = identityAuth.get();
        e.appOptions = [this] {
            IdentityAppOptions options;
            if (appHasClientId) options.clientId = identity.googleClientId.toStdString();
            return std::optional<IdentityAppOptions>(options);
        };
        e.openBrowser = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
        e.google = google;
        e.userDefaults = &defaults;
        e.secrets = secrets;
        e.applicationIsActive = [this] { return active; };
        e.presentationAnchor = [this]() -> QObject* { return hasWindow ? &window : nullptr; };
        e.appleAuthorizeUrl = identity.appleAuthorizeUrl();
        e.appleCallbackUrl = identity.appleCallbackUrl().toString();
        if (!buildHasAppleClient) e.appleClientId.clear();
        return e;
    }

    // A new authentication service, as on a launch; the listener is registered once it returns.
    AuthService& start() {
        auth.reset();
        auth = std::make_unique<AuthService>(environment());
        APIClient::setIdTokenSource(auth.get());
        testing_support::settle(30);
        return *auth;
    }

    // A new launch over the same keychain, profile and settings.
    AuthService& restart() {
        auth.reset();
        identityAuth.reset();
        startIdentity();
        return start();
    }

    // Signs the identity client in with a Google credential, without a browser or the service.
    IdentityUser signInDirectlyWithGoogle() {
        const auto tokens = identity.googleTokens();
        IdentityCredential credential{IdentityProviders::google, tokens.idToken.toStdString(), std::nullopt,
                                      tokens.accessToken.toStdString()};
        return testing_support::await(identityAuth->signIn(std::move(credential)));
    }

    // The running attempt has answered and its account check is done.
    bool finishes() {
        return testing_support::waitUntil([this] { return auth && !auth->isAuthenticating() && session.pending == 0; },
                                          10000);
    }

    std::vector<std::string> actions() {
        std::vector<std::string> out;
        for (const auto& event : tracker->events) out.push_back(event.action);
        return out;
    }

    // Every token, refresh token, code and callback address the sign-ins produced.
    std::vector<std::string> secretsSeen() {
        std::vector<std::string> out;
        for (const auto& token : identity.issuedIdTokens) out.push_back(token.toStdString());
        for (const auto& token : identity.issuedRefreshTokens) out.push_back(token.toStdString());
        for (const auto& exchange : identity.googleExchanges) {
            out.push_back(exchange.code.toStdString());
            out.push_back(exchange.verifier.toStdString());
        }
        for (const auto& url : browser.handedToApp) {
            out.push_back(url.toString(QUrl::FullyEncoded).toStdString());
            const QString idToken = QUrlQuery(url).queryItemValue("id_token", QUrl::FullyDecoded);
            if (!idToken.isEmpty()) out.push_back(idToken.toStdString());
        }
        return out;
    }

    // No secret in a console line, an event or a crash report.
    void expectNoSecretsAnywhere() {
        std::vector<std::string> texts = console.lines;
        for (const auto& event : tracker->events)
            for (const auto& [key, value] : event.properties)
                if (value) texts.push_back(key + "=" + value->serialized());
        for (const auto& report : crashes->events) {
            texts.push_back(report.text);
            for (const auto& [key, value] : report.scope.tags()) texts.push_back(key + "=" + value);
            for (const auto& [key, value] : report.scope.extras()) texts.push_back(key + "=" + value.serialized());
        }
        for (const auto& secret : secretsSeen())
            for (const auto& text : texts) EXPECT_EQ(text.find(secret), std::string::npos) << "a secret in: " << text;
    }

    // Declared first: they outlive the services that report to them.
    ScopedRecordingTracker tracker;
    ScopedRecordingCrashReporter crashes;
    ConsoleCapture console;

    QTemporaryDir folder;
    ServiceDouble service;
    IdentityDouble identity{service};
    TestBrowser browser;
    SingleInstance::Server instance;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    UserDefaults defaults{std::filesystem::path()};
    std::shared_ptr<GoogleSignInClient> google;
    RecordingSession session;
    QObject window;
    bool hasWindow = true;
    bool appHasClientId = true;
    bool buildHasAppleClient = true;
    bool active = true;
    Process::Runtime runtime = Process::Runtime::local;
    std::unique_ptr<IdentityAuth> identityAuth;
    std::unique_ptr<AuthService> auth;
};
