#include "Mac/SignIn/SignInScreenModel.hpp"

#include <QQmlEngine>

#include "Mac/Session/MacSessionStore.hpp"
#include "Mac/SignIn/QrCode.hpp"
#include "Services/AuthService/AuthService.hpp"

SignInScreenModel* SignInScreenModel::create(QQmlEngine*, QJSEngine*) {
    static SignInScreenModel* const model = new SignInScreenModel(&AuthService::shared(), &MacSessionStore::shared());
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

SignInScreenModel::SignInScreenModel(AuthService* auth, MacSessionStore* session, QObject* parent)
    : QObject(parent), auth_(auth), session_(session) {
    if (auth_) connect(auth_, &AuthService::isAuthenticatingChanged, this, &SignInScreenModel::refresh);
    if (session_) {
        connect(session_, &MacSessionStore::errorMessageChanged, this, &SignInScreenModel::refresh);
        connect(session_, &MacSessionStore::promptDownloadAppChanged, this, &SignInScreenModel::refresh);
    }
    refresh();
}

void SignInScreenModel::refresh() {
    const bool showsMessage = session_ && session_->hasErrorMessage();
    const QString message = showsMessage ? session_->errorMessageText() : QString();
    // The code is built the first time the prompt shows, never before.
    const bool showsQrCode = showsMessage && session_->promptDownloadApp() && !QrCode::signInImage().isNull();
    const bool authenticating = auth_ && auth_->isAuthenticating();

    if (showsMessage_ != showsMessage) {
        showsMessage_ = showsMessage;
        emit showsMessageChanged();
    }
    if (message_ != message) {
        message_ = message;
        emit messageChanged();
    }
    if (showsQrCode_ != showsQrCode) {
        showsQrCode_ = showsQrCode;
        emit showsQrCodeChanged();
    }
    if (isAuthenticating_ != authenticating) {
        isAuthenticating_ = authenticating;
        emit isAuthenticatingChanged();
    }
}

void SignInScreenModel::continueWithApple() {
    if (auth_ && !auth_->isAuthenticating()) auth_->signInWithAppleWeb();
}

void SignInScreenModel::continueWithGoogle() {
    if (auth_ && !auth_->isAuthenticating()) auth_->signInWithGoogle();
}

void SignInScreenModel::cancel() {
    if (auth_ && auth_->isAuthenticating()) auth_->cancelSignIn();
}
