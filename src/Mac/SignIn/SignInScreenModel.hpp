#pragma once

// What the sign-in screen shows and does, decided from the session store, which owns the
// sign-in attempt: the message, whether the QR code shows, the progress state of the two
// sign-in buttons and the Cancel of a running attempt. Each property notifies only when its
// value changes.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class MacSessionStore;
class QJSEngine;
class QQmlEngine;

class SignInScreenModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SignInModel)
    QML_SINGLETON
    Q_PROPERTY(bool showsMessage READ showsMessage NOTIFY showsMessageChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool showsQrCode READ showsQrCode NOTIFY showsQrCodeChanged)
    Q_PROPERTY(bool isAuthenticating READ isAuthenticating NOTIFY isAuthenticatingChanged)
    Q_PROPERTY(bool buttonsEnabled READ buttonsEnabled NOTIFY isAuthenticatingChanged)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY isAuthenticatingChanged)
    Q_PROPERTY(QString qrCodeSource READ qrCodeSource CONSTANT)
    Q_PROPERTY(bool showsLink READ showsLink NOTIFY linkChanged)
    Q_PROPERTY(QString link READ link NOTIFY linkChanged)

public:
    // The screen's model over the shared session store.
    static SignInScreenModel* create(QQmlEngine*, QJSEngine*);
    explicit SignInScreenModel(MacSessionStore* session, QObject* parent = nullptr);

    // The session's message, while it has one (an empty text counts).
    bool showsMessage() const { return showsMessage_; }
    QString message() const { return message_; }
    // With the message, after the account check found no account, when the code could be built.
    bool showsQrCode() const { return showsQrCode_; }
    // A sign-in runs: the progress indicator shows and both buttons are disabled.
    bool isAuthenticating() const { return isAuthenticating_; }
    bool buttonsEnabled() const { return !isAuthenticating_; }
    // The attempt can be abandoned at any step while it runs.
    bool canCancel() const { return isAuthenticating_; }
    QString qrCodeSource() const { return QStringLiteral("image://qrcode/app"); }
    // The sign-in page no browser could show, while its attempt waits for it.
    bool showsLink() const { return !link_.isEmpty(); }
    QString link() const { return link_; }

    // The buttons; each does nothing while a sign-in runs.
    Q_INVOKABLE void continueWithApple();
    Q_INVOKABLE void continueWithGoogle();
    Q_INVOKABLE void cancel();
    // Puts the link on the clipboard, for a browser the application could not start.
    Q_INVOKABLE void copyLink();

signals:
    void showsMessageChanged();
    void messageChanged();
    void showsQrCodeChanged();
    void isAuthenticatingChanged();
    void linkChanged();

private:
    void refresh();

    QPointer<MacSessionStore> session_;
    bool showsMessage_ = false;
    QString message_;
    bool showsQrCode_ = false;
    bool isAuthenticating_ = false;
    QString link_;
};
