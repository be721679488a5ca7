/*
 * Mirrors the session store's sign-in state into properties for QML and passes the screen's
 * actions back to the store. A change signal from the store leads to refresh(), which derives all
 * the values anew, so nothing here sets them directly after an action.
 */
#include "Mac/SignIn/SignInScreenModel.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>

#include "Foundation/Observable.hpp"
#include "Mac/Session/MacSessionStore.hpp"
#include "Mac/SignIn/QrCode.hpp"

SignInScreenModel* SignInScreenModel::create(QQmlEngine*, QJSEngine*) {
    static SignInScreenModel* const model = new SignInScreenModel(&MacSessionStore::shared());
    // Without this the QML engine would own the object and delete it, while the static pointer
    // still hands it out.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

SignInScreenModel::SignInScreenModel(MacSessionStore* session, QObject* parent) : QObject(parent), session_(session) {
    if (session_) {
        connect(session_, &MacSessionStore::isAuthenticatingChanged, this, &SignInScreenModel::refresh);
        connect(session_, &MacSessionStore::errorMessageChanged, this, &SignInScreenModel::refresh);
        connect(session_, &MacSessionStore::promptDownloadAppChanged, this, &SignInScreenModel::refresh);
        connect(session_, &MacSessionStore::signInLinkChanged, this, &SignInScreenModel::refresh);
    }
    // The signals report only later changes, so the present state is read once here; without a
    // session the defaults stay.
    refresh();
}

void SignInScreenModel::refresh() {
    const bool showsMessage = session_ && session_->hasErrorMessage();
    const QString message = showsMessage ? session_->errorMessageText() : QString();
    // The code is built the first time the prompt shows, never before.
    const bool showsQrCode = showsMessage && session_->promptDownloadApp() && !QrCode::signInImage().isNull();
    const bool authenticating = session_ && session_->isAuthenticating();
    const QString link = session_ ? session_->signInLinkText() : QString();

    // All values are worked out before the first is stored. A handler of an earlier signal can
    // still see the old value of a property stored further down.
    setIfChanged(this, showsMessage_, showsMessage, &SignInScreenModel::showsMessageChanged);
    setIfChanged(this, message_, message, &SignInScreenModel::messageChanged);
    setIfChanged(this, showsQrCode_, showsQrCode, &SignInScreenModel::showsQrCodeChanged);
    setIfChanged(this, isAuthenticating_, authenticating, &SignInScreenModel::isAuthenticatingChanged);
    setIfChanged(this, link_, link, &SignInScreenModel::linkChanged);
}

void SignInScreenModel::continueWithApple() {
    // Asks the store rather than the cached isAuthenticating_, which is only as fresh as the last
    // refresh().
    if (session_ && !session_->isAuthenticating()) session_->signIn(SignInProvider::apple);
}

void SignInScreenModel::continueWithGoogle() {
    if (session_ && !session_->isAuthenticating()) session_->signIn(SignInProvider::google);
}

void SignInScreenModel::copyLink() {
    // An empty link must not wipe what the clipboard already holds.
    if (link_.isEmpty()) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(link_);
}

void SignInScreenModel::cancel() {
    if (session_) session_->cancelSignIn();
}

#include "moc_SignInScreenModel.cpp"
