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


// body as a request's one-shot body, the request told its length and not to keep a copy of it
// (which the network layer would rewind, and send again).
OneShotBody* oneShot(QNetworkRequest& request, QByteArray body) {
    auto* device = new OneShotBody(std::move(body));
    request.setHeader(QNetworkRequest::ContentLengthHeader, device->size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    return device;
}

// A request built elsewhere is read by its builder only once it has finished: an answer past
// bytes, as announced or as it comes, is refused rather than left to stall, the network thread
// holding no more than twice that (it hands over whole pieces only, so a bound of just over bytes
// could stall at bytes). It ends at once, in the reply's own signal, before the rest of the
// answer can finish it: its builder waits for no coroutine of ours.
void refusePast(QNetworkReply* reply, qint64 bytes) {
    new ReadBoundAtStart(reply, 2 * bytes);
    const auto refuse = [reply] {
        if (!reply->isFinished()) reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, bytes, refuse] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > bytes) refuse();
    });
    // (downloadProgress, emitted at most every so often, may never tell of the piece that fills
    // the buffer.)
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, bytes, refuse] {
        if (reply->bytesAvailable() > bytes) refuse();
    });
}

class Session : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& original, QIODevice* data) override {
        QNetworkRequest request(original);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // sendOnce's requests carry their one-shot body and their bound already.
        if (dynamic_cast<OneShotBody*>(data) || operation == HeadOperation)
            return QNetworkAccessManager::createRequest(operation, request, data);
        QByteArray verb;
        switch (operation) {
            case GetOperation: verb = "GET"; break;
            case PutOperation: verb = "PUT"; break;
            case PostOperation: verb = "POST"; break;
            case DeleteOperation: verb = "DELETE"; break;
            case CustomOperation: verb = request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray(); break;
            default: return QNetworkAccessManager::createRequest(operation, request, data);
        }
        request.setAttribute(QNetworkRequest::CustomVerbAttribute, verb);
        OneShotBody* body = oneShot(request, data ? data->readAll() : QByteArray());
        QNetworkReply* reply = QNetworkAccessManager::createRequest(CustomOperation, request, body);
        body->setParent(reply);
        refusePast(reply, Network::kUnreadAnswerBytes);
        return reply;
    }
};

// The errors the network layer raises for a complete answer whose status is 400 or above: the
// status's own, not a failure of the transfer.
bool isStatusError(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ProtocolInvalidOperationError:
        case QNetworkReply::AuthenticationRequiredError:
        case QNetworkReply::ProxyAuthenticationRequiredError:
        case QNetworkReply::ContentAccessDenied:
        case QNetworkReply::ContentOperationNotPermittedError:
        case QNetworkReply::ContentNotFoundError:
        case QNetworkReply::ContentConflictError:
        case QNetworkReply::ContentGoneError:
        case QNetworkReply::UnknownContentError:
        case QNetworkReply::InternalServerError:
        case QNetworkReply::OperationNotImplementedError:
        case QNetworkReply::ServiceUnavailableError:
        case QNetworkReply::UnknownServerError:
        case QNetworkReply::ProtocolUnknownError: return true;
        default: return false;
    }
}

// What a request whose connection closed before its answer was whole says, however far it got.
constexpr const char* kClosedBeforeTheAnswer = "Connection closed before the whole answer came";

// The network layer's own words for a failure, but where it has none worth reading.
std::string errorText(const QNetworkReply& reply) {
    QString reason = reply.errorString().trimmed();
    if (reason.endsWith(QLatin1Char(':'))) reason.chop(1);
    if (reason.isEmpty() || reason == QLatin1String("Unknown error"))
        return "The transfer failed (network error " + std::to_string(int(reply.error())) + ")";
    return reason.toStdString();
}

// A try whose answer began and broke off: its words say how far it got.
Network::Try brokenOff(Network::Try t, QNetworkReply::NetworkError error, const std::string& reason,
                       qint64 received, std::optional<std::int64_t> declared) {
    t.error = error;
    t.failure = Network::brokenOffText(reason, *t.status, received, declared);
    return t;
}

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

QNetworkAccessManager* makeSession(QObject* parent) {
    auto* manager = new Session(parent);
    manager->setCookieJar(new NoCookies(manager));
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager->setAutoDeleteReplies(false);
    manager->setProxyFactory(new LoopbackBypassingProxies());
    return manager;
}

QNetworkAccessManager& sharedSession() {
    static QNetworkAccessManager* session = makeSession(nullptr);
    return *session;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<QUrl> redirectTarget(const QUrl& from, int status, const QByteArray& location) {
    if (!isRedirect(status) || location.trimmed().isEmpty()) return std::nullopt;
    const QUrl target = from.resolved(QUrl::fromEncoded(location.trimmed()));
    if (!target.isValid()) return std::nullopt;
    return target;
}

Redirected redirectedMethod(int status, const QByteArray& method) {
    const bool toGet = ((status == 301 || status == 302) && method == "POST") ||
                       (status == 303 && method != "GET" && method != "HEAD");
    if (toGet) return {"GET", false};
    return {method, true};
}

std::string unfollowedRedirectText(int status, const QByteArray& location, const std::optional<QUrl>& target) {
    std::string text = "The server answered with status " + std::to_string(status) + ", a redirect ";
    if (location.trimmed().isEmpty()) return text + "without a Location";
    if (!target) return text + "to a Location that is not an address";
    const QUrl& to = *target;
    if (to.host().isEmpty()) return text + "to a " + to.scheme().toStdString() + ": address that is not followed";
    QString origin = to.scheme() + QStringLiteral("://") + to.host(QUrl::FullyEncoded);
    if (to.port() != -1) origin += QLatin1Char(':') + QString::number(to.port());
    return text + "to " + origin.toStdString() + " that is not followed";
}

QNetworkReply* sendOnce(QNetworkAccessManager& session, QNetworkRequest request, const QByteArray& method,
                        const QByteArray& body, qint64 readBufferBytes) {
    OneShotBody* device = oneShot(request, body);
    QNetworkReply* reply = session.sendCustomRequest(request, method, device);
    device->setParent(reply);
    new ReadBoundAtStart(reply, readBufferBytes);
    return reply;
}

void abortLater(QNetworkReply* reply) {
    QMetaObject::invokeMethod(
        reply,
        [reply] {
            if (!reply->isFinished() && reply->error() == QNetworkReply::NoError) reply->abort();
        },
        Qt::QueuedConnection);
}

bool sendsAgain(const FailedTry& failed) {
    const bool idempotent = failed.method == "GET" || failed.method == "HEAD";
    const bool closed =
        failed.error == QNetworkReply::RemoteHostClosedError || failed.error == QNetworkReply::ContentReSendError;
    return idempotent && failed.attempt == 1 && closed && !failed.answerBegan;
}

DeclaredLength declaredLength(const QNetworkReply& reply) {
    if (!reply.hasRawHeader("Content-Length")) return {};
    std::optional<std::int64_t> length;
    // The network layer joins repeated fields with ", ".
    for (const QByteArray& item : reply.rawHeader("Content-Length").split(',')) {
        const QByteArray digits = item.trimmed();
        const bool number = !digits.isEmpty() && digits.size() <= 18 &&
                            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!number || (length && *length != digits.toLongLong())) return {true, std::nullopt};
        length = digits.toLongLong();
    }
    return {true, length};
}

bool carriesBody(int status) { return status >= 200 && status != 204 && status != 304; }

std::string brokenOffText(std::string reason, int status, qint64 received, std::optional<std::int64_t> declared) {
    reason += " (the answer, status " + std::to_string(status) + ", broke off after " + std::to_string(received);
    if (declared) reason += " of " + std::to_string(*declared);
    return reason + " bytes of its body)";
}

std::string secondsText(std::chrono::milliseconds duration) {
    const auto ms = duration.count();
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    std::string text = std::to_string(static_cast<double>(ms) / 1000.0);
    while (!text.empty() && text.back() == '0') text.pop_back();
    return text + " s";
}

bool endsByItself(const QNetworkReply& reply, const QByteArray& method) {
    const std::optional<std::int64_t> length = declaredLength(reply).length;
    return length && *length <= (method == "HEAD" ? 0 : kUnreadBodyBytes);
}

Try readTry(const QNetworkReply& reply, const QByteArray& method, int attempt, qint64 bodyBytesReceived) {
    Try t;
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (statusAttribute.isValid()) t.status = statusAttribute.toInt();
    t.location = reply.rawHeader("Location");
    if (t.status) t.redirect = redirectTarget(reply.url(), *t.status, t.location);
    t.answerBegan = t.status.has_value() || bodyBytesReceived > 0;
    const QNetworkReply::NetworkError error = reply.error();
    const bool closed = error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::ContentReSendError;

    if (error != QNetworkReply::NoError && !t.answerBegan) {
        t.error = closed ? QNetworkReply::RemoteHostClosedError : error;
        t.again = sendsAgain({.method = method, .attempt = attempt, .error = error});
        if (!closed)
            t.failure = errorText(reply);
        else if (t.again || attempt == 1)
            t.failure = std::string(kClosedBeforeTheAnswer) + "; the request is not sent again";
        else
            t.failure = std::string(kClosedBeforeTheAnswer) + ", also when the request was sent a second time";
        return t;
    }
    if (!t.status) return t;

    const std::optional<std::int64_t> declared = declaredLength(reply).length;
    if (error == QNetworkReply::ContentReSendError) {
        // Rewound to follow a 307 or 308: the redirect is the answer.
        if (*t.status == 307 || *t.status == 308) return t;
        // Also rewound when the close that ends an answer comes while the network layer still
        // counts the request as going out (the answer began before the request was written
        // whole). That close is judged by the answer's framing below like any other: it is the
        // end of an answer framed by the close, or it fell short of the Content-Length. A chunked
        // answer it ends is not whole.
        if (reply.rawHeader("Transfer-Encoding").toLower().contains("chunked"))
            return brokenOff(t, QNetworkReply::RemoteHostClosedError,
                             std::string(kClosedBeforeTheAnswer) + "; the request is not sent again", bodyBytesReceived,
                             declared);
    } else if (error != QNetworkReply::NoError && !(*t.status >= 400 && isStatusError(error))) {
        return brokenOff(t, error, errorText(reply), bodyBytesReceived, declared);
    }
    // The network layer may end an answer whose connection broke as if it were whole.
    if (carriesBody(*t.status) && declared && bodyBytesReceived != *declared)
        return brokenOff(t, QNetworkReply::RemoteHostClosedError, "Connection closed", bodyBytesReceived, declared);
    return t;
}

}  // namespace Network
