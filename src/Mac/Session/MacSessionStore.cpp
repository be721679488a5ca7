/*
 * Drives the window's session as coroutines over a set of replaceable callbacks. A check or
 * sign-out takes a number from generation_, awaits the service, and writes its outcome only if
 * that number is still the newest. A sign-in attempt carries its own flags in attempt_ as well,
 * because the account check inside it takes a new number. Outcomes go out through the setters,
 * whose signals the screens follow, with the state written last. The end of the file builds the
 * callbacks over the authentication service or over an in-memory sample for previews.
 */
#include "Mac/Session/MacSessionStore.hpp"

#include <QMetaEnum>
#include <QPointer>
#include <QQmlEngine>

#include "API/APIClient.hpp"
#include "API/Account.hpp"
#include "API/BackendError.hpp"
#include "Codec/Codec.hpp"
#include "Config/LocalStorageWiper.hpp"
#include "Config/Process.hpp"
#include "Foundation/Localization.hpp"
#include "Foundation/Observable.hpp"
#include "Mac/Ui/ShownWait.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "Tracking/TrackTemplate.hpp"

namespace {

std::string localized(const char* text) { return Localization::localizedString(text, "Localizable", text); }

// The ways a check can end without a user. Success has no entry, since check() returns before it
// classifies.
enum class Outcome { noAccount, updateRequired, checkFailed };

// Rethrows the stored exception to get its type back. Just two status kinds mean the service gave
// a verdict on this person or client; a BackendError without a status code, or an exception of
// another type, ends as checkFailed, which can leave the sign-in in place for a Retry.
Outcome classify(const std::exception_ptr& failure) {
    // std::rethrow_exception must not be given a null pointer.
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
    // The static initialiser runs once, so the sign-out hook is installed once, before a caller
    // gets the store. The store is never deleted, which keeps the pointer given to APIClient valid
    // until the process ends.
    static MacSessionStore* const store = [] {
        auto* created = new MacSessionStore(SessionStoreEnvironment::standard());
        APIClient::setAuthFailureSignOut(created);
        return created;
    }();
    return *store;
}

MacSessionStore* MacSessionStore::create(QQmlEngine*, QJSEngine*) {
    MacSessionStore* store = &shared();
    // Without this the QML engine would own the singleton it gets from create() and delete it on
    // shutdown, while shared() still hands it out.
    QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
    return store;
}

MacSessionStore::MacSessionStore(SessionStoreEnvironment environment, QObject* parent) : QObject(parent) {
    setEnvironment(std::move(environment));
}

// Swaps the callbacks and moves both watches to the new source. The state, the messages and a
// running attempt stay as they are.
void MacSessionStore::setEnvironment(SessionStoreEnvironment environment) {
    // The old watches go first, or the previous service would go on calling this store. On the
    // first call both handles are empty and disconnecting them does nothing.
    disconnect(signInWatch_);
    disconnect(pageWatch_);
    environment_ = std::move(environment);
    if (environment_.watchSignIn) signInWatch_ = environment_.watchSignIn(this, [this] { signInChanged(); });
    if (environment_.watchUnopenedPages)
        pageWatch_ = environment_.watchUnopenedPages(this, [this](const QUrl& page) { pageNotOpened(page); });
}

void MacSessionStore::pageNotOpened(const QUrl& page) {
    // Once the check runs, the person is already signed in, so a page to open elsewhere would have
    // no use.
    if (!attempt_ || attempt_->canceled || attempt_->checking) return;
    // The attempt goes on waiting: the page still signs the person in from a browser elsewhere.
    setErrorMessage(localized(AuthService::noBrowserMessage));
    setSignInLink(page);
}

void MacSessionStore::setSignInLink(QUrl link) {
    setIfChanged(this, signInLink_, std::move(link), &MacSessionStore::signInLinkChanged);
}

void MacSessionStore::signInChanged() {
    // The watch reports changes both ways; only the loss of the user is acted on.
    if (!environment_.isAuthenticated || environment_.isAuthenticated()) return;
    // A check or sign-out under way decides for itself; the lost user only ends a session shown.
    if (state_ != SessionState::LoggedIn && state_ != SessionState::CheckFailed) return;
    // signOut() leaves the state at LoggedIn while it waits, so this can run in the middle of it.
    // The new number then makes signOut() return after its cache wipe without writing over what is
    // set here.
    beginOperation();
    setErrorMessage(endedMessage());
    setNotice(std::nullopt);
    setState(SessionState::SignedOut);
}

// Answers nothing when the service did not end the sign-in itself; callers pass that straight to
// setErrorMessage(), which then clears the message.
std::optional<std::string> MacSessionStore::endedMessage() const {
    if (!environment_.signInEnded || !environment_.signInEnded()) return std::nullopt;
    return localized(signInEndedMessage);
}

// ---------------------------------------------------------------------------------------------
// Observed fields.

void MacSessionStore::setState(SessionState value) {
    setIfChanged(this, state_, value, &MacSessionStore::stateChanged);
}

void MacSessionStore::setErrorMessage(std::optional<std::string> message) {
    setIfChanged(this, errorMessage_, std::move(message), &MacSessionStore::errorMessageChanged);
}

void MacSessionStore::setUser(std::optional<User> value) {
    setIfChanged(this, user_, std::move(value), &MacSessionStore::userChanged);
}

void MacSessionStore::setNotice(std::optional<std::string> notice) {
    setIfChanged(this, notice_, std::move(notice), &MacSessionStore::noticeChanged);
}

QString MacSessionStore::noticeText() const { return notice_ ? QString::fromStdString(*notice_) : QString(); }

void MacSessionStore::setIsAuthenticating(bool value) {
    setIfChanged(this, isAuthenticating_, value, &MacSessionStore::isAuthenticatingChanged);
}

void MacSessionStore::setPromptDownloadApp(bool value) {
    setIfChanged(this, promptDownloadApp_, value, &MacSessionStore::promptDownloadAppChanged);
}

QString MacSessionStore::stateName() const {
    // Yields the bare key, so SessionState::Checking gives "Checking". A value outside the
    // enumeration has no key and gives an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<SessionState>().valueToKey(static_cast<int>(state_)));
}

QString MacSessionStore::errorMessageText() const {
    return errorMessage_ ? QString::fromStdString(*errorMessage_) : QString();
}

QString MacSessionStore::userName() const {
    if (!user_) return {};
    // The space is added only with a surname: "Ana" and "Cruz" give "Ana Cruz", "Ana" alone gives
    // "Ana". With an empty given name the sum is " Cruz", and trimmed() drops the leading space.
    return QString::fromStdString(user_->givenName + (user_->surname.empty() ? "" : " " + user_->surname)).trimmed();
}

QString MacSessionStore::userEmail() const { return user_ ? QString::fromStdString(user_->email) : QString(); }

// ---------------------------------------------------------------------------------------------
// Operations.

QCoro::Task<void> MacSessionStore::bootstrap() {
    // A second start() does nothing: check() sets Checking before its first wait, and the other
    // branch sets SignedOut, so Loading is left during the first call.
    if (state_ != SessionState::Loading) co_return;
    const bool signedIn = environment_.isAuthenticated && environment_.isAuthenticated();
    if (signedIn) {
        co_await check();
    } else {
        setState(SessionState::SignedOut);
    }
}

// Used by bootstrap() and signIn(). Only retry() passes a wait made by ShownWait::beginning().
QCoro::Task<void> MacSessionStore::check() { return check(ShownWait()); }

QCoro::Task<void> MacSessionStore::check(ShownWait wait) {
    // The store can be destroyed while this coroutine is suspended. Members may be touched after a
    // wait only once self has been tested, which is why self comes first in the conditions below.
    QPointer<MacSessionStore> self(this);
    const unsigned operation = beginOperation();
    // All three before the first wait, the state last: no screen sees "checking" with an old
    // message or prompt, not even from the state's own notification.
    setErrorMessage(std::nullopt);
    setPromptDownloadApp(false);
    setState(SessionState::Checking);

    std::optional<User> fetched;
    // Kept outside the try block because a coroutine cannot co_await inside a catch handler, and
    // both the holding wait and the identity sign-out come later.
    std::exception_ptr failure;
    try {
        // A missing callback takes the same path as a request that failed.
        if (!environment_.fetchAccountUser) throw BackendError("no account source");
        auto fetching = environment_.fetchAccountUser();
        fetched = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    // Example: this check holds 1 and signOut() then takes 2. When the fetch answers, isCurrent(1)
    // is false and the fetched user is dropped.
    if (!self || !isCurrent(operation)) co_return;
    if (!fetched) {
        // A Retry that failed at once is seen to have run before its failure shows.
        auto holding = wait.held();
        co_await std::move(holding);
        // The hold is a wait like the fetch, so a newer operation may have begun during it.
        if (!self || !isCurrent(operation)) co_return;
    }

    if (fetched) {
        // The user is written before the state, so whatever reacts to LoggedIn already finds the
        // new name and e-mail. The notice is left alone, which lets one set by signIn() stay in
        // view.
        setUser(std::move(fetched));
        setState(SessionState::LoggedIn);
        // Recorded for every check that succeeds and is still current, including the one at launch
        // and a Retry, not just after a fresh sign-in.
        Track::shared().track(Track::TrackObject::account, "login", {{"platform", JSONValue("macos")}});
        co_return;
    }
    switch (classify(failure)) {
        case Outcome::noAccount:
            // The state stays Checking during this wait, so signInChanged() ignores the loss of
            // the user it causes and the message below is the one shown.
            co_await identitySignOut();
            if (!self || !isCurrent(operation)) co_return;
            setErrorMessage(localized(noAccountMessage));
            setNotice(std::nullopt);
            // The one outcome that raises the prompt; the next check or sign-in attempt lowers it.
            setPromptDownloadApp(true);
            setState(SessionState::SignedOut);
            Track::shared().track(Track::TrackObject::account, "mac_login_rejected_no_account");
            break;
        case Outcome::updateRequired:
            co_await identitySignOut();
            if (!self || !isCurrent(operation)) co_return;
            setErrorMessage(localized(updateRequiredMessage));
            setNotice(std::nullopt);
            setState(SessionState::SignedOut);
            break;
        case Outcome::checkFailed:
            // A kept sign-in the identity service refused for good is gone: a Retry could never
            // succeed, so the person signs in again.
            if (environment_.holdsSignIn && !environment_.holdsSignIn()) {
                setErrorMessage(endedMessage());
                setNotice(std::nullopt);
                setState(SessionState::SignedOut);
                break;
            }
            // The sign-in is kept here, so retry() can run the check again without a new one.
            setErrorMessage(localized(connectionMessage));
            setState(SessionState::CheckFailed);
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// A sign-in attempt, top to bottom.

QCoro::Task<void> MacSessionStore::signIn(SignInProvider provider) {
    // The flag is set before the first wait below, so a second press of a button finds it and
    // returns.
    if (isAuthenticating_ || !environment_.signIn) co_return;
    QPointer<MacSessionStore> self(this);
    // Shared, so this coroutine can still read its own canceled flag after cancelSignIn() has
    // reset attempt_ or a newer attempt has replaced it.
    const auto attempt = std::make_shared<SignInAttempt>();
    attempt_ = attempt;
    setIsAuthenticating(true);
    // The last attempt's words do not speak for this one.
    setErrorMessage(std::nullopt);
    setPromptDownloadApp(false);
    setNotice(std::nullopt);

    // 1. The provider (Apple's web flow or Google, in the browser), then the identity service.
    //    The service reports its own failures; it answers what the screen is to say.
    auto signingIn = environment_.signIn(provider);
    const SignInOutcome outcome = co_await std::move(signingIn);
    // A canceled attempt writes nothing more: cancelSignIn() has already cleaned up, and the
    // fields may belong to a newer attempt.
    if (!self || attempt->canceled) co_return;
    if (outcome.notice) setNotice(outcome.notice);
    if (outcome.message) setErrorMessage(outcome.message);

    // 2. Signed in: the account check moves the window to the shelves, or back to the sign-in
    //    screen with its message.
    if (outcome.result == SignInOutcome::Result::signedIn) {
        // Set before the check starts, so that a cancel from here on knows it must also sign the
        // person out of the identity service.
        attempt->checking = true;
        co_await check();
        if (!self || attempt->canceled) co_return;
    }
    endSignIn(attempt);
}

void MacSessionStore::cancelSignIn() {
    // A copy of its own, since endSignIn() resets attempt_ and the flags are still needed
    // afterwards.
    const std::shared_ptr<SignInAttempt> attempt = attempt_;
    if (!attempt) return;
    // Marked before the service is told to cancel, so signIn() finds the flag however soon its
    // wait ends.
    attempt->canceled = true;
    endSignIn(attempt);
    // What the attempt said (no browser could show its page) goes with it.
    setErrorMessage(std::nullopt);
    if (environment_.cancelSignIn) environment_.cancelSignIn();  // the browser, the identity service
    if (attempt->checking) {
        // The identity service holds the person already: cancelling lets go of them again, and
        // the check's answer, when it comes, changes nothing.
        beginOperation();
        setNotice(std::nullopt);
        setState(SessionState::SignedOut);
        // Not awaited: the sign-in screen shows at once while the sign-out runs on. Its failures
        // are swallowed inside, so none is lost here.
        identitySignOut();
    }
}

void MacSessionStore::endSignIn(const std::shared_ptr<SignInAttempt>& attempt) {
    // An attempt that is no longer the running one must not clear the link or the progress of its
    // successor.
    if (attempt_ != attempt) return;
    attempt_.reset();
    setSignInLink(QUrl());
    setIsAuthenticating(false);
}

QCoro::Task<void> MacSessionStore::signOut() {
    QPointer<MacSessionStore> self(this);
    // Taken before the wait, so a check already under way cannot bring the session back to
    // LoggedIn when its answer arrives.
    const unsigned operation = beginOperation();
    co_await identitySignOut();
    // What was downloaded for this person (pictures, recorded answers) goes with them.
    LocalStorageWiper::wipeCaches();
    // Tested only after the wipe, so the caches go even when a newer operation owns the session or
    // the store is gone.
    if (!self || !isCurrent(operation)) co_return;
    setErrorMessage(std::nullopt);
    setNotice(std::nullopt);
    setState(SessionState::SignedOut);
}

// The reason is taken by value: it is read after the wait, when a reference to the caller's string
// could be dangling.
QCoro::Task<void> MacSessionStore::signOutOnAuthFailure(QString reason) {
    QPointer<MacSessionStore> self(this);
    const unsigned operation = beginOperation();
    co_await identitySignOut();
    LocalStorageWiper::wipeCaches();
    // A condition around the writes instead of an early return, so the event below is reached in
    // both cases. Nothing after this block touches a member.
    if (self && isCurrent(operation)) {
        setErrorMessage(std::nullopt);
        setNotice(std::nullopt);
        setState(SessionState::SignedOut);
    }
    // The event records the service's rejection even when a later operation owns the session.
    Track::shared().track(Track::TrackObject::account, "auto_signout_on_auth_failure",
                          {{"reason", JSONValue(reason.toStdString())}});
}

// Lets no failure of the service out, so callers can go on to write SignedOut without a handler of
// their own.
QCoro::Task<void> MacSessionStore::identitySignOut() {
    if (!environment_.signOut) co_return;
    try {
        auto signingOut = environment_.signOut();
        co_await std::move(signingOut);
    } catch (...) {
        // The person is signed out of the session whatever the identity service answered.
    }
}

// A QCoro task starts when called and runs on after its Task object is dropped, so these five
// return at the operation's first wait.
void MacSessionStore::signInWithApple() { signIn(SignInProvider::apple); }
void MacSessionStore::signInWithGoogle() { signIn(SignInProvider::google); }
void MacSessionStore::start() { bootstrap(); }
void MacSessionStore::retry() { check(ShownWait::beginning()); }
void MacSessionStore::requestSignOut() { signOut(); }

// The callbacks hold the service through a QPointer and may outlive it; each tests it first and
// then answers false, an empty connection or a default outcome, or does nothing. fetchAccountUser
// stays unset, and until the caller fills it in a check fails.
SessionStoreEnvironment SessionStoreEnvironment::over(AuthService& auth) {
    SessionStoreEnvironment environment;
    QPointer<AuthService> service(&auth);
    environment.isAuthenticated = [service] { return service && service->isAuthenticated(); };
    environment.signOut = [service]() -> QCoro::Task<void> {
        if (service) co_await service->signOut();
    };
    // Reads uid() directly instead of isAuthenticated(), which can still be true just after the
    // service let go of the user.
    environment.holdsSignIn = [service] { return service && service->uid().has_value(); };
    environment.signInEnded = [service] { return service && service->signInEnded(); };
    environment.watchSignIn = [service](QObject* receiver, std::function<void()> changed) {
        if (!service) return QMetaObject::Connection();
        // With receiver as the context object, Qt drops the connection when the store is
        // destroyed, so the callback's captured pointer is not used after that.
        return QObject::connect(service.data(), &AuthService::isAuthenticatedChanged, receiver, std::move(changed));
    };
    environment.signIn = [service](SignInProvider provider) -> QCoro::Task<SignInOutcome> {
        if (!service) co_return SignInOutcome{};
        if (provider == SignInProvider::apple) co_return co_await service->signInWithAppleWeb();
        co_return co_await service->signInWithGoogle();
    };
    environment.cancelSignIn = [service] {
        if (service) service->cancelSignIn();
    };
    environment.watchUnopenedPages = [service](QObject* receiver, std::function<void(const QUrl&)> unopened) {
        if (!service) return QMetaObject::Connection();
        return QObject::connect(service.data(), &AuthService::signInPageNotOpened, receiver, std::move(unopened));
    };
    return environment;
}

SessionStoreEnvironment SessionStoreEnvironment::previews() {
    SessionStoreEnvironment environment;
    // One flag shared by the closures, so a sign-out through one is seen by the others, also after
    // the environment has been moved into a store.
    const auto signedIn = std::make_shared<bool>(true);
    environment.isAuthenticated = [signedIn] { return *signedIn; };
    environment.holdsSignIn = [signedIn] { return *signedIn; };
    environment.signOut = [signedIn]() -> QCoro::Task<void> {
        *signedIn = false;
        co_return;
    };
    environment.signIn = [signedIn](SignInProvider) -> QCoro::Task<SignInOutcome> {
        *signedIn = true;
        co_return SignInOutcome{SignInOutcome::Result::signedIn};
    };
    environment.fetchAccountUser = []() -> QCoro::Task<User> { co_return User(AccountData::preview().user); };
    // The watches, signInEnded and cancelSignIn stay unset; the store tests each before calling
    // it.
    return environment;
}

SessionStoreEnvironment SessionStoreEnvironment::standard() {
    // Decided before AuthService::shared() is reached, so previews do not bring up the real
    // service from here.
    if (Process::runtime() == Process::Runtime::previews) return previews();
    SessionStoreEnvironment environment = over(AuthService::shared());
    environment.fetchAccountUser = &SessionStoreEnvironment::accountUser;
    return environment;
}

QCoro::Task<User> SessionStoreEnvironment::accountUser() {
    // The whole snapshot decodes, as the service sends it: a broken member fails the check.
    const AccountData account = co_await API::Account::fetch();
    // Only the user leaves this function; the rest of the snapshot is dropped. An exception from
    // the fetch passes through to the handler in check().
    co_return User(account.user);
}

#include "moc_MacSessionStore.cpp"
