#include "Integrations/WebAuthSession.hpp"

#include <QUrlQuery>

#include "Foundation/Console.hpp"

namespace {

// The one session that waits for the browser; a single sign-in runs at a time.
QPointer<WebAuthSession>& waitingSession() {
    static QPointer<WebAuthSession> session;
    return session;
}

void registerCallbackSecrets(const QUrl& url) {
    Console::registerSecret("web_callback_url", url.toString(QUrl::FullyEncoded).toStdString());
    Console::registerSecret("web_callback_url_decoded", url.toString(QUrl::PrettyDecoded).toStdString());
    // The token-bearing items; an "error" or "state" item is no secret and may be printed.
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        if (name == QLatin1String("id_token") || name == QLatin1String("code") || name == QLatin1String("user") ||
            name.endsWith(QLatin1String("token")))
            Console::registerSecret("web_callback_" + name.toStdString(), value.toStdString());
}

}  // namespace

WebAuthSession::WebAuthSession(QUrl url, QString callbackScheme, Recognizer isOwnCallback, Completion completion,
                               BrowserOpener openBrowser, QObject* parent)
    : QObject(parent),
      url_(std::move(url)),
      callbackScheme_(std::move(callbackScheme)),
      isOwnCallback_(std::move(isOwnCallback)),
      completion_(std::move(completion)),
      openBrowser_(std::move(openBrowser)) {}

WebAuthSession::~WebAuthSession() {
    if (waitingSession() == this) waitingSession().clear();
}

bool WebAuthSession::start() {
    if (completed_ || waiting_) return false;
    if (waitingSession() && waitingSession() != this) {
        complete(std::nullopt, WebAuthSessionError(WebAuthSessionError::presentationContextNotProvided,
                                                   "Another sign-in is already waiting for the browser."));
        return false;
    }
    waiting_ = true;
    waitingSession() = this;
    if (!openBrowser_ || !openBrowser_(url_)) {
        complete(std::nullopt, WebAuthSessionError(WebAuthSessionError::presentationContextNotProvided,
                                                   "The sign-in page could not be opened in the browser."));
        return false;
    }
    return true;
}

void WebAuthSession::cancel() {
    if (!waiting_) return;
    complete(std::nullopt, WebAuthSessionError(WebAuthSessionError::canceledLogin, "The user canceled the login."));
}

void WebAuthSession::complete(std::optional<QUrl> callbackUrl, std::optional<WebAuthSessionError> error) {
    if (completed_) return;
    completed_ = true;
    waiting_ = false;
    if (waitingSession() == this) waitingSession().clear();
    auto completion = std::move(completion_);
    if (completion) completion(std::move(callbackUrl), std::move(error));
}

bool WebAuthSession::deliver(const QUrl& callbackUrl) {
    registerCallbackSecrets(callbackUrl);
    WebAuthSession* session = waitingSession();
    if (!session || !session->waiting_) {
        Console::print("Ignored a sign-in callback: no sign-in is waiting for one");
        return false;
    }
    if (callbackUrl.scheme().compare(session->callbackScheme_, Qt::CaseInsensitive) != 0 ||
        (session->isOwnCallback_ && !session->isOwnCallback_(callbackUrl))) {
        Console::print("Ignored a sign-in callback that does not belong to the waiting sign-in");
        return false;
    }
    session->complete(callbackUrl, std::nullopt);
    return true;
}
