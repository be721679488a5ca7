/*
 * Holds the app's sign-in state and the accessors around it. The identity client owns the
 * signed-in user; handleAuthState copies each report from it into isAuthenticated, whose setter
 * signals a change, and the name, email and provider accessors read the user afresh on each call.
 * What the service depends on arrives in AuthServiceEnvironment, which standard() fills for the
 * running app and shared() uses to build the process's one instance. A sign-in is bracketed by
 * beginAttempt and endAttempt, and the current Attempt decides whether a late end or a browser
 * failure still counts. Impersonation tokens travel between memory and the secret store as JSON.
 */
#include "Services/AuthService/AuthService.hpp"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include "API/APIClient.hpp"
#include "API/ClientEnvironment.hpp"
#include "Codec/Codec.hpp"
#include "Config/AgentDebugLogger.hpp"
#include "Config/Constants.hpp"
#include "Config/UserDefaults.hpp"
#include "Foundation/Console.hpp"
#include "Integrations/GoogleSignIn.hpp"
#include "Services/AuthService/HostedIdentityService.hpp"
#include "Services/AuthService/IdentityAuth.hpp"
#include "Services/AuthService/SystemBrowser.hpp"
#include "Integrations/SecretStore.hpp"
#include "Integrations/SignInSettings.hpp"
#include "Integrations/WebAuthSession.hpp"
#include "Tracking/AdminOverride.hpp"
#include "Tracking/TrackTemplate.hpp"

namespace {

constexpr const char* kAdminOverrideKey = "admin_overridden_auth_token";
constexpr const char* kGivenNameKey = "authedGivenName";
constexpr const char* kSurnameKey = "authedSurname";

// Makes an absent value visible in logs as "nil"; an empty string stays empty, so the two can be
// told apart.
std::string orNil(const std::optional<std::string>& value) { return value.value_or("nil"); }

// The production tracker asks the shared service for the override token on every call.
class SharedServiceOverride : public AdminOverrideSource {
public:
    std::string adminOverriddenAuthToken() const override {
        return AuthService::shared().admin_overridden_auth_token();
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The environment and the shared instance.

AuthServiceEnvironment AuthServiceEnvironment::standard() {
    AuthServiceEnvironment environment;
    // In previews identity and appOptions stay unset. The constructor returns early there, and
    // elsewhere both are tested before use.
    if (Process::runtime() != Process::Runtime::previews) {
        const auto identity = HostedIdentityService::shared();
        if (!identity->auth()) identity->configure();  // the tracker's start-up normally did
        environment.identity = identity->auth();
        environment.appOptions = [identity] { return identity->defaultAppOptions(); };
    }
    const auto& settings = Integrations::signInSettings();
    environment.openBrowser = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    environment.watchBrowserFailures = [](QObject* receiver, std::function<void(const QUrl&)> failed) {
        return QObject::connect(&SystemBrowser::shared(), &SystemBrowser::openFailed, receiver, std::move(failed));
    };
    // Receives openBrowser as assigned above, so that assignment has to stay ahead of this one.
    environment.google = std::make_shared<GoogleSignInClient>(
        GoogleSignInClient::Endpoints{settings.googleAuthorizeUrl, settings.googleTokenUrl,
                                      settings.googleClientSecret},
        environment.openBrowser);
    environment.userDefaults = &UserDefaults::standard();
    environment.secrets = SecretStore::standard();
    environment.applicationIsActive = [] {
        // The cast yields null both without an application object and with a non-GUI one, so such
        // a process counts as inactive and the GUI state is never asked for.
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
               QGuiApplication::applicationState() == Qt::ApplicationActive;
    };
    environment.presentationAnchor = &AuthService::presentationAnchor;
    environment.appleAuthorizeUrl = settings.appleAuthorizeUrl;
    // A configured callback address wins; an empty setting falls back to the API client's own.
    environment.appleCallbackUrl =
        settings.appleCallbackUrl.isEmpty() ? APIClient::appleAuthCallbackUrl() : settings.appleCallbackUrl.toString();
    return environment;
}

AuthService& AuthService::shared() {
    // Built on the first call and never deleted, so no destructor runs at exit while others may
    // still hold the reference. Code run inside this initializer must not call shared() itself:
    // re-entering the initialization of a static is undefined behaviour.
    static AuthService* const service = [] {
        auto* created = new AuthService(AuthServiceEnvironment::standard());
        APIClient::setIdTokenSource(created);
        AdminOverride::install(std::make_shared<SharedServiceOverride>());
        return created;
    }();
    return *service;
}

// Prefers the focused window, then the first top-level one. Callers must accept null, which is the
// answer without a GUI application or before any window exists.
QObject* AuthService::presentationAnchor() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    if (QWindow* focused = QGuiApplication::focusWindow()) return focused;
    const auto windows = QGuiApplication::topLevelWindows();
    return windows.isEmpty() ? nullptr : windows.first();
}

// ---------------------------------------------------------------------------------------------
// Construction and the auth-state listener.

AuthService::AuthService(AuthServiceEnvironment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {
    // Initial values are stored directly: construction notifies nobody.
    if (environment_.userDefaults) environment_.userDefaults->remove(kAdminOverrideKey);
    // The stored override key has already been removed at this point, so that happens in previews
    // too.
    if (isPreviews()) return;  // no identity client, no listener
    // In the standard environment this is a Qt connection with the service as its context object,
    // so it ends when the service is destroyed.
    if (environment_.watchBrowserFailures)
        environment_.watchBrowserFailures(this, [this](const QUrl& url) { browserFailed(url); });

    identity_ = environment_.identity;
    // Read at once rather than left to the listener. A first report that agrees with it emits
    // nothing, while a first report of no user after starting signed in is tracked as a lost
    // state.
    isAuthenticated_ = identity_ && identity_->currentUser().has_value();
    if (identity_) identity_->useAppLanguage();

    const auto options = environment_.appOptions ? environment_.appOptions() : std::nullopt;
    AgentDebugLogger::log("H3", "AuthService.cpp:init", "Auth service initialized",
                          {{"bundleId", Constants::bundleIdentifier()},
                           {"env", std::string(rawValue(Process::env()))},
                           {"runtime", std::string(rawValue(environment_.runtime()))},
                           {"projectId", orNil(options ? options->projectId : std::nullopt)},
                           {"googleAppId", orNil(options ? options->googleAppId : std::nullopt)}});

    // Registered once the creator's current work is done, as a task queued behind it would be.
    QTimer::singleShot(0, this, &AuthService::startAuthStateListener);
}

AuthService::~AuthService() = default;

bool AuthService::isPreviews() const { return environment_.runtime() == Process::Runtime::previews; }

void AuthService::startAuthStateListener() {
    if (!identity_) return;
    identity_->addStateListener(this, [this](const std::optional<IdentityUser>& user) { handleAuthState(user); });
}

void AuthService::handleAuthState(const std::optional<IdentityUser>& user) {
    // Must run before setIsAuthenticated, because it compares the report with the previous state.
    // Signed in and then told of no user, it sends one event; a second report of no user finds the
    // flag already false and sends none. Whatever ended the sign-in, the event is the same.
    if (!user && isAuthenticated_) {
        const bool active = environment_.applicationIsActive && environment_.applicationIsActive();
        Track::shared().track(Track::TrackObject::account, "auth_state_lost",
                              {{"app_state", JSONValue(active ? "active" : "background")}});
    }
    setIsAuthenticated(user.has_value());
    Console::print("Auth user changed: " + (user ? user->uid : std::string("nil")) + " " +
                   (user ? orNil(user->email) : std::string("nil")));
}

void AuthService::browserFailed(const QUrl& url) {
    // Failures matter only while an uncancelled attempt runs. An empty address is dropped first,
    // since it could otherwise equal the unset address of a page.
    if (!attempt_ || attempt_->canceled || url.isEmpty()) return;
    WebAuthSession* session = appleWebAuthSession_;
    // The browser also opens pages unrelated to signing in, so the failed address must equal the
    // one a sign-in is waiting on. The attempt itself is left running; only the signal goes out.
    const bool applePage = session && session->isWaiting() && session->url() == url;
    const bool googlePage =
        environment_.google && environment_.google->isSigningIn() && environment_.google->authorizationUrl() == url;
    if (applePage || googlePage) emit signInPageNotOpened(url);
}

// ---------------------------------------------------------------------------------------------
// Observed fields.

void AuthService::setIsAuthenticated(bool value) {
    // An unchanged value emits nothing, and the field is written before the signal so that a slot
    // reading it back sees the new value. The other setters that compare first work the same way.
    if (isAuthenticated_ == value) return;
    isAuthenticated_ = value;
    emit isAuthenticatedChanged();
}

void AuthService::setIsAuthenticating(bool value) {
    if (isAuthenticating_ == value) return;
    isAuthenticating_ = value;
    emit isAuthenticatingChanged();
}

void AuthService::setShowGoogleSignIn(bool value) {
    if (showGoogleSignIn_ == value) return;
    showGoogleSignIn_ = value;
    emit showGoogleSignInChanged();
}

void AuthService::setImpersonationMetadata(ImpersonationMetadata value) {
    impersonationMetadata_ = std::move(value);
    emit impersonationMetadataChanged();  // no equality: every write notifies
}

std::shared_ptr<AuthService::Attempt> AuthService::beginAttempt(const char* provider) {
    // A fresh object for each attempt gives it an identity. If A is running and B begins, attempt_
    // points to B: endAttempt(A) then returns without effect and isAuthenticating stays true until
    // endAttempt(B).
    attempt_ = std::make_shared<Attempt>();
    attempt_->provider = provider;
    setIsAuthenticating(true);
    return attempt_;
}

void AuthService::endAttempt(const std::shared_ptr<Attempt>& attempt) {
    if (attempt_ != attempt) return;  // a cancelled attempt's late end: a newer one may run
    // Cleared before the signal, so a slot that starts a new attempt does not have it wiped
    // afterwards.
    attempt_.reset();
    setIsAuthenticating(false);
}

void AuthService::setAdmin_overridden_auth_token(std::string value) {
    if (adminOverriddenAuthToken_ == value) return;
    adminOverriddenAuthToken_ = std::move(value);
    emit admin_overridden_auth_tokenChanged();
}

void AuthService::setCurrentNonce(std::optional<std::string> value) {
    if (currentNonce_ == value) return;
    currentNonce_ = std::move(value);
    emit currentNonceChanged();
}

void AuthService::setAppleWebAuthSession(WebAuthSession* session) {
    // Compares addresses and swaps the pointer only; the previous session is neither cancelled nor
    // deleted here.
    if (appleWebAuthSession_ == session) return;
    appleWebAuthSession_ = session;
    emit appleWebAuthSessionChanged();
}

// ---------------------------------------------------------------------------------------------
// The signed-in user and the ID token.

const IdentityUser* AuthService::currentUser() const {
    if (!identity_ || !identity_->currentUser()) return nullptr;
    // Points into the identity client's own optional, so it must not be kept across a co_await or
    // a change of user. The accessors below copy what they need.
    return &*identity_->currentUser();
}

std::optional<std::string> AuthService::displayName() const {
    const auto* user = currentUser();
    return user ? user->displayName : std::nullopt;
}

std::optional<std::string> AuthService::email() const {
    const auto* user = currentUser();
    return user ? user->email : std::nullopt;
}

std::optional<std::string> AuthService::uid() const {
    const auto* user = currentUser();
    return user ? std::optional<std::string>(user->uid) : std::nullopt;
}

std::optional<std::string> AuthService::givenName() const {
    // A stored given name is returned as it is, even empty, whereas surname passes over an empty
    // one and goes on to the display name.
    if (environment_.userDefaults)
        if (auto stored = environment_.userDefaults->string(kGivenNameKey)) return stored;
    const auto name = displayName();
    if (!name) return std::nullopt;
    // Split at the blank (U+0020) only, empty pieces dropped: the first word.
    const auto begin = name->find_first_not_of(' ');
    if (begin == std::string::npos) return std::nullopt;
    // For "  Ana Maria Silva" begin is 2 and the next blank is at 5, giving three characters,
    // "Ana". With a single word find returns npos, and substr cuts the oversized length at the end
    // of the string.
    return name->substr(begin, name->find(' ', begin) - begin);
}

std::optional<std::string> AuthService::surname() const {
    if (environment_.userDefaults)
        if (auto stored = environment_.userDefaults->string(kSurnameKey); stored && !stored->empty()) return stored;
    const auto name = displayName();
    if (!name) return std::nullopt;
    // One split after the first word; the rest keeps its own blanks.
    const auto begin = name->find_first_not_of(' ');
    if (begin == std::string::npos) return std::nullopt;
    const auto end = name->find(' ', begin);
    if (end == std::string::npos) return std::nullopt;
    // For "Ana Maria Silva" end is 3, so the rest is "Maria Silva". For "Ana " the start equals
    // the string's length, which substr allows; the result is empty and counts as no surname.
    std::string rest = name->substr(end + 1);
    if (rest.empty()) return std::nullopt;
    return rest;
}

bool AuthService::signInEnded() const { return identity_ && identity_->endedBecause().has_value(); }

std::optional<std::string> AuthService::provider() const {
    const auto* user = currentUser();
    if (!user || user->providerIds.empty()) return std::nullopt;
    // Only the first provider listed is considered; one that is neither of these two gives no
    // value, even if a known one follows it.
    if (user->providerIds.front() == IdentityProviders::apple) return "apple";
    if (user->providerIds.front() == IdentityProviders::google) return "google";
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthService::getIdToken() {
    std::optional<QString> token;
    // A non-null currentUser() implies a non-null identity_, so no separate check is needed. After
    // the wait only the local token is used, not the service.
    if (currentUser()) token = co_await identity_->idToken(false);
    // Logs whether a token came and its audience; the token itself must stay out of the log.
    AgentDebugLogger::log("H2", "AuthService.cpp:getIdToken", "ID token fetched",
                          {{"hasToken", token.has_value()},
                           {"audience", orNil(token ? jwtAudience(token->toStdString()) : std::nullopt)}});
    co_return token;
}

// ---------------------------------------------------------------------------------------------
// Sign-out, identification and the impersonation tokens.

QCoro::Task<void> AuthService::signOut() {
    // Comes before the co_await, so the Google client is signed out without waiting for the
    // identity client. No field is set here: isAuthenticated follows the listener's report.
    if (environment_.google) environment_.google->signOut();
    if (identity_) co_await identity_->signOut();
}

void AuthService::identifyUser() {
    // While an override token is set, the tracker is not given the signed-in user's identity.
    if (!adminOverriddenAuthToken_.empty()) return;
    const auto id = uid();
    if (!id) return;
    // Its own task: it reaches the tracker after the caller's "sign_in_success".
    QTimer::singleShot(0, this,
                       [this, id = *id] { Track::shared().identify(id, std::nullopt, email(), std::nullopt); });
}

void AuthService::saveImpersonationMetadata() {
    QTimer::singleShot(0, this, [this] {
        // The coroutine takes its data as parameters because those are copied into its frame;
        // captures would live in the lambda object, which is gone after the first suspension. The
        // shared_ptr keeps the store alive during the write.
        [](QPointer<AuthService> self, std::shared_ptr<SecretStore> secrets) -> QCoro::Task<void> {
            if (!self || !secrets) co_return;
            // Encoded when the queued task runs, so metadata set after the call but before that
            // turn is what gets saved. It is also done ahead of the co_await, after which the
            // service is no longer touched.
            const std::string json = encodeImpersonationMetadata(self->impersonationMetadata_);
            try {
                co_await secrets->write(impersonationSecretKey, QString::fromStdString(json));
            } catch (const std::exception& error) {
                Console::print("COULD NOT SAVE: " + describeError(error));
            }
        }(this, environment_.secrets);
    });
}

QCoro::Task<void> AuthService::loadImpersonationMetadata() {
    // The service may be destroyed while the store is being read, so the pointer is checked again
    // before the result is assigned.
    QPointer<AuthService> self(this);
    try {
        // Thrown only to reach the handler below: a missing store, a missing entry and undecodable
        // JSON all end as a printed message, with the metadata in memory unchanged.
        if (!environment_.secrets) throw SecretStoreError(0, "No secret store is available.");
        const auto stored = co_await environment_.secrets->read(impersonationSecretKey);
        if (!stored) throw SecretStoreError(1, "No impersonation tokens are stored.");
        ImpersonationMetadata metadata = decodeImpersonationMetadata(stored->toStdString());
        // Both tokens are registered with the console before setImpersonationMetadata signals, so
        // before any slot can react to them.
        Console::registerSecret("impersonation_access_token", metadata.accessTokenBeforeImpersonation);
        Console::registerSecret("impersonation_refresh_token", metadata.refreshTokenBeforeImpersonation);
        if (self) setImpersonationMetadata(std::move(metadata));
    } catch (const std::exception& error) {
        Console::print("COULD NOT LOAD: " + describeError(error));
    }
}

std::string encodeImpersonationMetadata(const ImpersonationMetadata& metadata) {
    // The two key names must match those decodeImpersonationMetadata asks for, or saved tokens can
    // no longer be loaded.
    return JSONValue::object({{"accessTokenBeforeImpersonation", metadata.accessTokenBeforeImpersonation},
                              {"refreshTokenBeforeImpersonation", metadata.refreshTokenBeforeImpersonation}})
        .serialized();
}

ImpersonationMetadata decodeImpersonationMetadata(std::string_view json) {
    const JSONValue value = codec::parseJSON(json);
    if (!value.isObject())
        throw DecodingError::typeMismatch("Dictionary<String, Any>",
                                          {{}, "Expected to decode Dictionary<String, Any>."});
    // Both members are required and must be strings; an empty string passes and other members are
    // ignored. A missing key is reported with an empty path, a wrong value with the key as its
    // path. The text is returned by copy, so it outlives the parsed value.
    auto text = [&](const char* key) {
        const JSONValue* member = value.find(key);
        if (!member)
            throw DecodingError::keyNotFound(CodingKey::member(key),
                                             {{}, std::string("No value associated with key ") + key + "."});
        // Tested before isString, so that null is reported as a missing value rather than as a
        // wrong type.
        if (member->isNull())
            throw DecodingError::valueNotFound(
                "String", {{CodingKey::member(key)}, "Expected String value but found null instead."});
        if (!member->isString())
            throw DecodingError::typeMismatch("String", {{CodingKey::member(key)}, "Expected to decode String."});
        return member->asString();
    };
    // Braced initializers are evaluated left to right, so when both members are missing the error
    // names the access token.
    return ImpersonationMetadata{text("accessTokenBeforeImpersonation"), text("refreshTokenBeforeImpersonation")};
}

#include "moc_AuthService.cpp"
