#pragma once

// The desktop's web authentication session: it opens an authorisation page in the system
// browser and waits for the browser to come back to the application through its own URL
// scheme ("tavlio:"). The way back is the operating system's: it starts the application with
// the URL, and that second instance hands it over to the running one (SingleInstance), which
// delivers it here.
//
// A callback is accepted only while a session is waiting, and only once. Offered as the answer
// to the session's own page (Claim::ifOwnState), it is taken only when it carries the state that
// page sent, so that with several applications waiting at once each takes its own. Otherwise the
// first address of the session's scheme that arrives ends the wait, whoever sent it; the sign-in
// then judges it (a state that is not its own ends that attempt as a mismatch and signs nobody
// in). Without a waiting session a callback is dropped and changes nothing.
// Callback addresses carry tokens: the one a waiting session takes has them registered as
// secrets as it takes it, and none is ever printed. They take a fixed few of the console's slots
// (the address as sent and as shown, and the credentials of Apple's answer as the sign-in reads
// them: five in all), whatever the address holds besides. While their answer lives, every line
// the console prints is masked against those five as well, which makes masking dearer by what
// five more secrets cost, and no more however long the link or however many tokens it repeats;
// the next callback taken replaces them, and they are forgotten once no copy of their answer is
// left.

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <qcoro6/qcoro/qcorotask.h>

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
    // The secrets of a taken callback, registered with the console for as long as this lives.
    class CallbackSecrets;
    // How the session ended: the callback address, or the error that ended it.
    struct Answer {
        std::optional<QUrl> callbackUrl;
        std::optional<WebAuthSessionError> error;
        // Shared by every copy of the answer: whoever reads the callback keeps its answer until
        // done with it, and the secrets stay masked until then.
        std::shared_ptr<const CallbackSecrets> callbackSecrets;
    };
    using BrowserOpener = std::function<bool(const QUrl&)>;

    WebAuthSession(QUrl url, QString callbackScheme, BrowserOpener openBrowser, QObject* parent = nullptr);
    ~WebAuthSession() override;

    // Opens the page and waits for its answer, once. Another session already waiting answers
    // an error (code 2) at once, and so does a page that cannot be opened, its error then
    // saying that no browser could be opened (ClientError::isNoBrowser).
    QCoro::Task<Answer> start();
    // Ends a waiting session as cancelled by the person (code 1).
    void cancel();
    bool isWaiting() const { return waiting_; }
    // The page the session opens.
    const QUrl& url() const { return url_; }

    // Which callbacks a waiting session takes: only one that answers its own page (it carries
    // the page's state), or any of its scheme.
    enum class Claim { ifOwnState, ifWaiting };
    // Hands a callback address to the waiting session. True when a session took it. Asked only
    // whether the callback is its own, the session says nothing when it is not.
    static bool deliver(const QUrl& callbackUrl, Claim claim = Claim::ifWaiting);
    // The first value of each named item of an address's query, percent-decoded; items without
    // a value are left out. The state is read so wherever it is judged.
    static std::map<QString, QString> queryItems(const QUrl& url);

signals:
    void completed();

private:
    void complete(Answer answer);
    // Whether callbackUrl carries the state this session's page sent (a page without one owns
    // no callback).
    bool answersItsPage(const QUrl& callbackUrl) const;

    QUrl url_;
    QString callbackScheme_;
    BrowserOpener openBrowser_;
    bool started_ = false;
    bool waiting_ = false;
    std::optional<Answer> answer_;
};
