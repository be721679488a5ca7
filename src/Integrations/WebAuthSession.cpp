#include "Integrations/WebAuthSession.hpp"

#include <array>
#include <cstdint>

#include <qcoro6/qcoro/qcorosignal.h>

#include "Foundation/Console.hpp"

namespace {

// The one session that waits for the browser; a single sign-in runs at a time.
QPointer<WebAuthSession>& waitingSession() {
    static QPointer<WebAuthSession> session;
    return session;
}

// Counts the callbacks whose secrets were registered: the slots hold the last one's.
std::uint64_t& registeredCallbacks() {
    static std::uint64_t count = 0;
    return count;
}

// The slots of a taken callback's secrets: its address, as sent and as shown, and the items of
// Apple's answer that carry credentials (the sign-in reads the identity token and the user; the
// code it never reads, but the code is Apple's credential all the same). No other item takes one,
// whatever its name: the sign-in reads none of them, a link is whatever a second launch hands over
// (up to 64 KiB), and every slot adds to the work of each later mask.
constexpr const char* kAddressSlot = "web_callback_url";
constexpr const char* kShownAddressSlot = "web_callback_url_decoded";
constexpr std::array<const char*, 3> kCredentialItems{"id_token", "code", "user"};

std::string itemSlot(const char* item) { return std::string("web_callback_") + item; }

}  // namespace

// The secrets of the callback a waiting sign-in took, and of no other link: a link nobody takes
// is never printed, and what it holds would only garble ordinary lines. Every slot is written, an
// item the callback lacks emptying its own, so nothing of an earlier callback is left. An address
// without a query or fragment carries nothing secret, and masking it ("tavlio:") would garble
// every line that names the scheme.
class WebAuthSession::CallbackSecrets {
public:
    explicit CallbackSecrets(const QUrl& url) : callback_(++registeredCallbacks()) {
        const bool carries = url.hasQuery() || url.hasFragment();
        Console::registerSecret(kAddressSlot, carries ? url.toString(QUrl::FullyEncoded).toStdString() : "");
        Console::registerSecret(kShownAddressSlot, carries ? url.toString(QUrl::PrettyDecoded).toStdString() : "");
        // As the sign-in reads them: the first value of each name.
        const auto items = WebAuthSession::queryItems(url);
        for (const char* item : kCredentialItems) {
            const auto found = items.find(QString::fromLatin1(item));
            Console::registerSecret(itemSlot(item), found == items.end() ? "" : found->second.toStdString());
        }
    }
    // A later callback's secrets, which took the slots over, are that callback's answer's to forget.
    ~CallbackSecrets() {
        if (registeredCallbacks() != callback_) return;
        Console::forgetSecret(kAddressSlot);
        Console::forgetSecret(kShownAddressSlot);
        for (const char* item : kCredentialItems) Console::forgetSecret(itemSlot(item));
    }
    CallbackSecrets(const CallbackSecrets&) = delete;
    CallbackSecrets& operator=(const CallbackSecrets&) = delete;

private:
    std::uint64_t callback_;
};

WebAuthSession::WebAuthSession(QUrl url, QString callbackScheme, BrowserOpener openBrowser, QObject* parent)
    : QObject(parent),
      url_(std::move(url)),
      callbackScheme_(std::move(callbackScheme)),
      openBrowser_(std::move(openBrowser)) {}

WebAuthSession::~WebAuthSession() {
    if (waitingSession() == this) waitingSession().clear();
}

QCoro::Task<WebAuthSession::Answer> WebAuthSession::start() {
    if (started_) {
        co_return Answer{std::nullopt, WebAuthSessionError(WebAuthSessionError::presentationContextNotProvided,
                                                           "The sign-in session has already started.")};
    }
    started_ = true;
    if (waitingSession() && waitingSession() != this) {
        complete({std::nullopt, WebAuthSessionError(WebAuthSessionError::presentationContextNotProvided,
                                                    "Another sign-in is already waiting for the browser.")});
    } else {
        waiting_ = true;
        waitingSession() = this;
        if (!openBrowser_ || !openBrowser_(url_)) {
            WebAuthSessionError error(WebAuthSessionError::presentationContextNotProvided,
                                      "The sign-in page could not be opened in the browser.");
            error.underlying = ClientError::noBrowser();
            complete({std::nullopt, std::move(error)});
        }
    }
    if (!answer_) co_await qCoro(this, &WebAuthSession::completed);
    co_return Answer(*answer_);
}

void WebAuthSession::cancel() {
    if (!waiting_) return;
    complete({std::nullopt, WebAuthSessionError(WebAuthSessionError::canceledLogin, "The user canceled the login.")});
}

void WebAuthSession::complete(Answer answer) {
    if (answer_) return;
    answer_ = std::move(answer);
    waiting_ = false;
    if (waitingSession() == this) waitingSession().clear();
    emit completed();
}

std::map<QString, QString> WebAuthSession::queryItems(const QUrl& url) {
    std::map<QString, QString> items;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString& item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const auto equals = item.indexOf(QLatin1Char('='));
        if (equals < 0) continue;  // no value
        const QString name = QUrl::fromPercentEncoding(item.left(equals).toUtf8());
        const QString value = QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
        items.emplace(name, value);  // the first occurrence wins
    }
    return items;
}

bool WebAuthSession::answersItsPage(const QUrl& callbackUrl) const {
    const QString state = QStringLiteral("state");
    const auto sent = queryItems(url_);
    const auto ownState = sent.find(state);
    if (ownState == sent.end() || ownState->second.isEmpty()) return false;
    const auto returned = queryItems(callbackUrl);
    const auto returnedState = returned.find(state);
    return returnedState != returned.end() && returnedState->second == ownState->second;
}

bool WebAuthSession::deliver(const QUrl& callbackUrl, Claim claim) {
    // A callback that is not this session's own answer is offered again to whichever session
    // waits, which then says what became of it: one line for it, not two.
    const bool quiet = claim == Claim::ifOwnState;
    WebAuthSession* session = waitingSession();
    if (!session || !session->waiting_) {
        if (!quiet) Console::print("Ignored a sign-in callback: no sign-in is waiting for one");
        return false;
    }
    if (callbackUrl.scheme().compare(session->callbackScheme_, Qt::CaseInsensitive) != 0) {
        if (!quiet) Console::print("Ignored a sign-in callback of another scheme");
        return false;
    }
    if (claim == Claim::ifOwnState && !session->answersItsPage(callbackUrl)) return false;
    session->complete({callbackUrl, std::nullopt, std::make_shared<const CallbackSecrets>(callbackUrl)});
    return true;
}

#include "moc_WebAuthSession.cpp"
