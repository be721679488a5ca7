#pragma once

// The desktop client's session: which of five states the window is in, the message a failed
// sign-in or account check leaves for the person, the signed-in user, and whether to prompt the
// person to get the phone client. One store serves the whole process (MacSessionStore::shared()):
// it is the pipeline's sign-out on a disowned account, and the owner of every sign-in attempt,
// which reads top-down in signIn(): the provider's sign-in and the identity service
// (AuthService), then the account check, which moves the window on.
//
// Everything runs on the main thread. A check or sign-out that resumes after a later one has
// started leaves the session to the later one: only the newest operation writes its outcome;
// a cancelled attempt's late answers change nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcoro6/qcoro/qcorotask.h>

#include "API/AuthHooks.hpp"
#include "Models/Users/User.hpp"
#include "Services/AuthService/SignInOutcome.hpp"

class AuthService;
class QJSEngine;
class QQmlEngine;
class ShownWait;

// What the store reads and awaits. standard() is the application's own: the shared
// authentication service and GET /account.
struct SessionStoreEnvironment {
    // Whether the identity service holds a signed-in user.
    std::function<bool()> isAuthenticated;
    // The identity sign-out; its failures are the store's to ignore.
    std::function<QCoro::Task<void>()> signOut;
    // The account snapshot's user; throws what the service client throws.
    std::function<QCoro::Task<User>()> fetchAccountUser;
    // Whether the identity service holds a user at this moment (isAuthenticated follows it a
    // moment later, once its listener has run).
    std::function<bool()> holdsSignIn;
    // Whether the identity service ended the kept sign-in itself (refused to renew it).
    std::function<bool()> signInEnded;
    // Calls back on receiver's thread whenever isAuthenticated changes.
    std::function<QMetaObject::Connection(QObject* receiver, std::function<void()> changed)> watchSignIn;
    // The provider's sign-in through to the identity service, and its cancel.
    std::function<QCoro::Task<SignInOutcome>(SignInProvider)> signIn;
    std::function<void()> cancelSignIn;
    // Calls back on receiver's thread with the page of the running sign-in that no browser
    // could show.
    std::function<QMetaObject::Connection(QObject* receiver, std::function<void(const QUrl&)> unopened)>
        watchUnopenedPages;

    // The application's own; under design-time previews, previews().
    static SessionStoreEnvironment standard();
    // Design-time previews, which send no request and open no browser: the sample learner is
    // signed in from the start and their account check answers the sample user. Signing out
    // shows the sign-in screen, whose buttons sign the sample learner in again.
    static SessionStoreEnvironment previews();
    // The identity side over an authentication service: everything but the account check,
    // which is left to the caller.
    static SessionStoreEnvironment over(AuthService& auth);
    // GET /account through the service client; the snapshot's user. A snapshot that does not
    // decode fails like any other answer the check cannot use.
    static QCoro::Task<User> accountUser();
};

class MacSessionStore : public QObject, public AuthFailureSignOut {
    Q_OBJECT
    QML_NAMED_ELEMENT(SessionStore)
    QML_SINGLETON
    // Screens switch on it by the enumeration's keys (SessionStore.SignedOut, ...).
    Q_PROPERTY(SessionState state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool hasErrorMessage READ hasErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(bool promptDownloadApp READ promptDownloadApp WRITE setPromptDownloadApp NOTIFY promptDownloadAppChanged)
    Q_PROPERTY(bool isAuthenticating READ isAuthenticating NOTIFY isAuthenticatingChanged)
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY noticeChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY userChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY userChanged)
    Q_PROPERTY(QString signInLink READ signInLinkText NOTIFY signInLinkChanged)

public:
    // Capitalised: QML reads an enumeration's keys only when they begin with a capital.
    enum class SessionState { Loading, SignedOut, Checking, CheckFailed, LoggedIn };
    Q_ENUM(SessionState)

    // The one store of the process, created on first use over the standard environment; it
    // installs itself as the pipeline's sign-out.
    static MacSessionStore& shared();
    static MacSessionStore* create(QQmlEngine*, QJSEngine*);

    explicit MacSessionStore(SessionStoreEnvironment environment, QObject* parent = nullptr);

    // Observed fields: a write notifies only when it changes the value.
    SessionState state() const { return state_; }
    void setState(SessionState value);
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<std::string> message);
    const std::optional<User>& user() const { return user_; }
    void setUser(std::optional<User> value);
    bool promptDownloadApp() const { return promptDownloadApp_; }
    void setPromptDownloadApp(bool value);
    // A one-line notice about the sign-in (it will not be remembered); the window shows it
    // until the person signs out.
    const std::optional<std::string>& notice() const { return notice_; }
    void setNotice(std::optional<std::string> notice);
    bool hasNotice() const { return notice_.has_value(); }
    QString noticeText() const;
    // A sign-in attempt runs, from the press of a sign-in button until the account check has
    // decided: the sign-in screen shows its progress and Cancel, and refuses a second attempt.
    bool isAuthenticating() const { return isAuthenticating_; }
    // Written by the attempt; design-time previews and tests set it to show the progress state.
    void setIsAuthenticating(bool value);

    // The page of the running attempt that no browser could show, for the person to open in a
    // browser elsewhere while the attempt still waits for it; empty otherwise.
    const QUrl& signInLink() const { return signInLink_; }
    QString signInLinkText() const { return signInLink_.toString(QUrl::FullyEncoded); }

    // The state's key ("Loading", "SignedOut", ...), for messages about the session.
    QString stateName() const;
    bool hasErrorMessage() const { return errorMessage_.has_value(); }
    QString errorMessageText() const;
    // The account menu's name (given name and surname) and e-mail; empty without a user.
    QString userName() const;
    QString userEmail() const;

    // Decides the first state; acts only while loading.
    QCoro::Task<void> bootstrap();
    // Fetches the account snapshot and moves to its outcome; never fails.
    QCoro::Task<void> check();
    QCoro::Task<void> signOut();
    QCoro::Task<void> signOutOnAuthFailure(QString reason) override;

    // One sign-in attempt, its whole way: the provider's sign-in, the identity service, the
    // account check. Does nothing while another runs.
    QCoro::Task<void> signIn(SignInProvider provider);
    // Ends the running attempt at whatever step it is; its late answers change nothing, and a
    // person the identity service already holds is signed out again.
    Q_INVOKABLE void cancelSignIn();

    // For screens: start the operation and return at once.
    Q_INVOKABLE void signInWithApple();
    Q_INVOKABLE void signInWithGoogle();
    Q_INVOKABLE void start();
    // The check again; one that fails at once still shows its progress for a moment (ShownWait).
    Q_INVOKABLE void retry();
    Q_INVOKABLE void requestSignOut();

    // Replaces what the store reads and awaits (the service double's tests).
    void setEnvironment(SessionStoreEnvironment environment);

    // The fixed texts of the outcomes, before localisation.
    static constexpr const char* noAccountMessage = "No Tavlio account found. Create one in the Tavlio iOS app first.";
    static constexpr const char* updateRequiredMessage = "This version of Tavlio needs an update.";
    static constexpr const char* connectionMessage = "Couldn't reach Tavlio. Check your connection.";
    static constexpr const char* signInEndedMessage = "Your sign-in has ended. Please sign in again.";

signals:
    void stateChanged();
    void errorMessageChanged();
    void userChanged();
    void promptDownloadAppChanged();
    void noticeChanged();
    void isAuthenticatingChanged();
    void signInLinkChanged();

private:
    struct SignInAttempt {
        bool canceled = false;
        bool checking = false;  // the person is signed in; the account check runs
    };
    // The check, whose failure waits until wait has been in view for its least time.
    QCoro::Task<void> check(ShownWait wait);
    void endSignIn(const std::shared_ptr<SignInAttempt>& attempt);
    void setSignInLink(QUrl link);
    // No browser could show the running attempt's page.
    void pageNotOpened(const QUrl& page);
    // The identity service lost its user (a refresh it refused for good, a sign-out elsewhere):
    // a signed-in window has nothing left to show but the sign-in screen.
    void signInChanged();
    QCoro::Task<void> identitySignOut();
    // What the sign-in screen says after the identity service let go of a kept sign-in.
    std::optional<std::string> endedMessage() const;
    // Starts a new operation; an older one that resumes later finds itself superseded.
    unsigned beginOperation() { return ++generation_; }
    bool isCurrent(unsigned operation) const { return operation == generation_; }

    SessionStoreEnvironment environment_;
    SessionState state_ = SessionState::Loading;
    std::optional<std::string> errorMessage_;
    std::optional<User> user_;
    bool promptDownloadApp_ = false;
    std::optional<std::string> notice_;
    unsigned generation_ = 0;
    QMetaObject::Connection signInWatch_;
    QMetaObject::Connection pageWatch_;
    QUrl signInLink_;
    bool isAuthenticating_ = false;
    std::shared_ptr<SignInAttempt> attempt_;
};
