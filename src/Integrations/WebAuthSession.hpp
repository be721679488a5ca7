#pragma once

// The desktop's web authentication session: it opens an authorisation page in the system
// browser and waits for the browser to come back to the application through its own URL
// scheme ("tavlio:"). The way back is the operating system's: it starts the application with
// the URL, and that second instance hands it over to the running one (SingleInstance), which
// delivers it here.
//
// A callback is accepted only while a session is waiting, only once, and only when the
// session recognises it as its own (the sign-in checks the state it sent); anything else
// (a link opened by another page, a replay, a second delivery) is dropped and changes nothing.
// Callback addresses carry tokens: they are registered as secrets on arrival and never printed.

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "Integrations/ClientError.hpp"

class WebAuthSessionError : public ClientError {
public:
    static constexpr const char* errorDomain = "WebAuthenticationSessionErrorDomain";
    enum Code : long { canceledLogin = 1, presentationContextNotProvided = 2, presentationContextInvalid = 3 };
    WebAuthSessionError(long code, std::string description) : ClientError(errorDomain, code, std::move(description)) {}
};

class WebAuthSession : public QObject {
    Q_OBJECT

public:
    // Called once: with the callback address, or with the error that ended the session.
    using Completion = std::function<void(std::optional<QUrl> callbackUrl, std::optional<WebAuthSessionError> error)>;
    using Recognizer = std::function<bool(const QUrl& callbackUrl)>;
    using BrowserOpener = std::function<bool(const QUrl&)>;

    WebAuthSession(QUrl url, QString callbackScheme, Recognizer isOwnCallback, Completion completion,
                   BrowserOpener openBrowser, QObject* parent = nullptr);
    ~WebAuthSession() override;

    // Opens the page and starts waiting. A page that cannot be opened, or another session
    // already waiting, completes the session with an error (code 2) at once; false then.
    bool start();
    // Ends a waiting session as cancelled by the person (code 1).
    void cancel();
    bool isWaiting() const { return waiting_; }

    // Hands a callback address to the waiting session. True when a session took it.
    static bool deliver(const QUrl& callbackUrl);

private:
    void complete(std::optional<QUrl> callbackUrl, std::optional<WebAuthSessionError> error);

    QUrl url_;
    QString callbackScheme_;
    Recognizer isOwnCallback_;
    Completion completion_;
    BrowserOpener openBrowser_;
    bool waiting_ = false;
    bool completed_ = false;
};
