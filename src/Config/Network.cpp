#include "Config/Network.hpp"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QIODevice>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>

#include "Foundation/SafeAddress.hpp"

namespace {
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// The system proxy for outside services; never for the developer's own machine, whose server
// a proxy could not reach.
class LoopbackBypassingProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        if (Network::isLoopbackHost(query.peerHostName())) return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

// A request body the network layer can read only once. The network layer sends a request again by
// itself when its connection closes before it counts the answer whole; it first rewinds the body,
// and this one refuses, so the reply fails instead (ContentReSendError) and nothing is delivered
// twice: the transfer decides what is sent again.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 size() const override { return bytes_.size(); }
    qint64 bytesAvailable() const override { return bytes_.size() - position_ + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return position_ >= bytes_.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = std::min<qint64>(maxSize, bytes_.size() - position_);
        std::copy_n(bytes_.constData() + position_, count, data);
        position_ += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 position_ = 0;
};

// Hands the read bound to the network thread the moment the request starts. The network layer
// starts a request with a body from the event loop, as the first call it queues for the reply;
// only then does the reply's read bound have a way to its network thread, and a bound set before
// is lost. So that call is made here, and the bound set right after it, in the same step: it
// then reaches the network thread just behind the request, before anything of the answer can be
// read there, whatever else the event loop has queued or however long it is held next.
class ReadBoundAtStart : public QObject {
public:
    ReadBoundAtStart(QNetworkReply* reply, qint64 bytes) : QObject(reply), reply_(reply), bytes_(bytes) {
        reply_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MetaCall) return false;
        reply_->removeEventFilter(this);
        reply_->event(event);  // the start
        reply_->setReadBufferSize(bytes_);
        deleteLater();
        return true;
    }

private:
    QNetworkReply* reply_;
    qint64 bytes_;
};

}  // namespace

namespace Network {

bool isLoopbackHost(const QString& host) { return SafeAddress::isLoopbackHost(host.toStdString()); }

bool isSafeServiceUrl(const QUrl& url) {
    // QUrl has already put the host in its canonical form ("127.1" reads "127.0.0.1", an
    // IPv6 literal is compressed), which is the form the rule knows.
    return url.isValid() && SafeAddress::isSafe(url.scheme().toStdString(), url.host().toStdString());
}

bool isSafeRedirect(const QUrl& from, const QUrl& to) {
    return to.isValid() && SafeAddress::isSafeRedirect(from.scheme().toStdString(), to.scheme().toStdString(),
                                                       to.host().toStdString());
}

QNetworkAccessManager* makeSession(QObject* parent, Redirects redirects) {
    auto* manager = new QNetworkAccessManager(parent);
    manager->setCookieJar(new NoCookies(manager));
    manager->setRedirectPolicy(redirects == Redirects::sameHostOnly ? QNetworkRequest::ManualRedirectPolicy
                                                                    : QNetworkRequest::NoLessSafeRedirectPolicy);
    manager->setAutoDeleteReplies(false);
    manager->setProxyFactory(new LoopbackBypassingProxies());
    return manager;
}

QNetworkAccessManager& sharedSession() {
    static QNetworkAccessManager* session = makeSession(nullptr, Redirects::sameHostOnly);
    return *session;
}

QNetworkReply* sendOnce(QNetworkAccessManager& session, QNetworkRequest request, const QByteArray& method,
                        const QByteArray& body, qint64 readBufferBytes) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    auto* device = new OneShotBody(body);
    request.setHeader(QNetworkRequest::ContentLengthHeader, device->size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    QNetworkReply* reply = session.sendCustomRequest(request, method, device);
    device->setParent(reply);
    new ReadBoundAtStart(reply, readBufferBytes);
    return reply;
}

std::optional<QUrl> redirectTarget(const QUrl& from, int status, const QByteArray& location) {
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!redirect || location.isEmpty()) return std::nullopt;
    return from.resolved(QUrl::fromEncoded(location));
}

bool sendsAgain(const FailedTry& failed) {
    const bool idempotent = failed.method == "GET" || failed.method == "HEAD";
    const bool closed =
        failed.error == QNetworkReply::RemoteHostClosedError || failed.error == QNetworkReply::ContentReSendError;
    return idempotent && failed.attempt == 1 && closed && !failed.answerBegan;
}

}  // namespace Network
