#include "Mac/Session/MacSessionStore.hpp"

#include "API/Account.hpp"

#include <QMetaEnum>
#include <QPointer>
#include <QQmlEngine>

#include "API/APIClient.hpp"
#include "API/BackendError.hpp"
#include "Codec/Codec.hpp"
#include "Foundation/Localization.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "Tracking/TrackTemplate.hpp"

namespace {

std::string localized(const char* text) { return Localization::localizedString(text, "Localizable", text); }

enum class Outcome { noAccount, updateRequired, checkFailed };

Outcome classify(const std::exception_ptr& failure) {
    if (!failure) return Outcome::checkFailed;
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError& error) {
        if (error.statusCode && error.statusCode->kind() == ErrorStatusCode::Case::notFound) return Outcome::noAccount;
        if (error.statusCode && error.statusCode->kind() == ErrorStatusCode::Case::updateRequired)
            return Outcome::updateRequired;
    } catch (...) {
    }
    return Outcome::checkFailed;
}

}  // namespace

MacSessionStore& MacSessionStore::shared() {
    static MacSessionStore* const store = [] {
        auto* created = new MacSessionStore(SessionStoreEnvironment::standard());
        APIClient::setAuthFailureSignOut(created);
        SignInSession::install(created);
        return created;
    }();
    return *store;
}

MacSessionStore* MacSessionStore::create(QQmlEngine*, QJSEngine*) {
    MacSessionStore* store = &shared();
    QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
    return store;
}

MacSessionStore::MacSessionStore(SessionStoreEnvironment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {}

// ---------------------------------------------------------------------------------------------
// Observed fields.

void MacSessionStore::setState(SessionState value) {
    if (state_ == value) return;
    state_ = value;
    emit stateChanged();
}

void MacSessionStore::setErrorMessage(std::optional<std::string> message) {
    if (errorMessage_ == message) return;
    errorMessage_ = std::move(message);
    emit errorMessageChanged();
}

void MacSessionStore::setUser(std::optional<User> value) {
    if (user_ == value) return;
    user_ = std::move(value);
    emit userChanged();
}

void MacSessionStore::setPromptDownloadApp(bool value) {
    if (promptDownloadApp_ == value) return;
    promptDownloadApp_ = value;
    emit promptDownloadAppChanged();
}

QString MacSessionStore::stateName() const {
    return QString::fromLatin1(QMetaEnum::fromType<SessionState>().valueToKey(static_cast<int>(state_)));
}

QString MacSessionStore::errorMessageText() const {
    return errorMessage_ ? QString::fromStdString(*errorMessage_) : QString();
}

QString MacSessionStore::userName() const {
    if (!user_) return {};
    return QString::fromStdString(user_->givenName + (user_->surname.empty() ? "" : " " + user_->surname)).trimmed();
}

QString MacSessionStore::userEmail() const { return user_ ? QString::fromStdString(user_->email) : QString(); }

// ---------------------------------------------------------------------------------------------
// Operations.

QCoro::Task<void> MacSessionStore::bootstrap() {
    if (state_ != SessionState::Loading) co_return;
    const bool signedIn = environment_.isAuthenticated && environment_.isAuthenticated();
    if (signedIn) {
        co_await check();
    } else {
        setState(SessionState::SignedOut);
    }
}

QCoro::Task<void> MacSessionStore::check() {
    QPointer<MacSessionStore> self(this);
    const unsigned operation = beginOperation();
    // All three before the first wait, the state last: no screen sees "checking" with an old
    // message or prompt, not even from the state's own notification.
    setErrorMessage(std::nullopt);
    setPromptDownloadApp(false);
    setState(SessionState::Checking);

    std::optional<User> fetched;
    std::exception_ptr failure;
    try {
        if (!environment_.fetchAccountUser) throw BackendError("no account source");
        auto fetching = environment_.fetchAccountUser();
        fetched = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(operation)) co_return;

    if (fetched) {
        setUser(std::move(fetched));
        setState(SessionState::LoggedIn);
        Track::shared().track(Track::TrackObject::account, "login", {{"platform", JSONValue("macos")}});
        co_return;
    }
    switch (classify(failure)) {
        case Outcome::noAccount:
            co_await identitySignOut();
            if (!self || !isCurrent(operation)) co_return;
            setErrorMessage(localized(noAccountMessage));
            setPromptDownloadApp(true);
            setState(SessionState::SignedOut);
            Track::shared().track(Track::TrackObject::account, "mac_login_rejected_no_account");
            break;
        case Outcome::updateRequired:
            co_await identitySignOut();
            if (!self || !isCurrent(operation)) co_return;
            setErrorMessage(localized(updateRequiredMessage));
            setState(SessionState::SignedOut);
            break;
        case Outcome::checkFailed:
            setErrorMessage(localized(connectionMessage));
            setState(SessionState::CheckFailed);
            break;
    }
}

QCoro::Task<void> MacSessionStore::signOut() {
    QPointer<MacSessionStore> self(this);
    const unsigned operation = beginOperation();
    co_await identitySignOut();
    if (!self || !isCurrent(operation)) co_return;
    setErrorMessage(std::nullopt);
    setState(SessionState::SignedOut);
}

QCoro::Task<void> MacSessionStore::signOutOnAuthFailure(QString reason) {
    QPointer<MacSessionStore> self(this);
    const unsigned operation = beginOperation();
    co_await identitySignOut();
    if (self && isCurrent(operation)) {
        setErrorMessage(std::nullopt);
        setState(SessionState::SignedOut);
    }
    // The event records the service's rejection even when a later operation owns the session.
    Track::shared().track(Track::TrackObject::account, "auto_signout_on_auth_failure",
                          {{"reason", JSONValue(reason.toStdString())}});
}

QCoro::Task<void> MacSessionStore::identitySignOut() {
    if (!environment_.signOut) co_return;
    try {
        auto signingOut = environment_.signOut();
        co_await std::move(signingOut);
    } catch (...) {
        // The person is signed out of the session whatever the identity service answered.
    }
}

void MacSessionStore::start() { bootstrap(); }
void MacSessionStore::retry() { check(); }
void MacSessionStore::requestSignOut() { signOut(); }

SessionStoreEnvironment SessionStoreEnvironment::standard() {
    SessionStoreEnvironment environment;
    environment.isAuthenticated = [] { return AuthService::shared().isAuthenticated(); };
    environment.signOut = [] { return AuthService::shared().signOut(); };
    environment.fetchAccountUser = &SessionStoreEnvironment::accountUser;
    return environment;
}

QCoro::Task<User> SessionStoreEnvironment::accountUser() {
    // The whole snapshot decodes, as the service sends it: a broken member fails the check.
    const AccountData account = co_await API::Account::fetch();
    co_return User(account.user);
}
