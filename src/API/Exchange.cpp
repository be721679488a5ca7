#include "API/Exchange.hpp"
#include "API/Timing.hpp"
#include "Config/Network.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QTimer>
#include <qcoro6/qcoro/qcoronetworkreply.h>
#include <zlib.h>

namespace APIClient {

namespace {

// What Qt may hold of an answer before we take it: bounds its buffering whatever the server
// sends, and is read into the body (itself bounded by the limit) as it arrives. Never more than
// the body limit; up to a few megabytes, so a large answer (the lessons feed) reaches the
// body in few pieces rather than in hundreds of hand-overs between the network thread and
// this one.
constexpr qint64 kMinReadBufferBytes = 256 * 1024;
constexpr qint64 kMaxReadBufferBytes = 4 * 1024 * 1024;

qint64 readBufferBytes(const Limits& limits) {
    // Never 0, which would leave Qt's buffering unbounded.
    const qint64 limit = std::max<qint64>(1, limits.maxResponseBytes);
    return std::clamp<qint64>(limit, std::min(kMinReadBufferBytes, limit), kMaxReadBufferBytes);
}

std::string mebibytesText(std::int64_t bytes) {
    if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
    return std::to_string(bytes) + " bytes";
}

int effectivePort(const QUrl& url) {
    return url.port(url.scheme().compare("https", Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// The same host and port over the same scheme, or the same host from http to https (on its
// default ports, or the same one): where the bearer token may follow.
bool mayFollow(const QUrl& from, const QUrl& to) {
    if (!to.isValid() || to.host().compare(from.host(), Qt::CaseInsensitive) != 0) return false;
    const QString fromScheme = from.scheme().toLower();
    const QString toScheme = to.scheme().toLower();
    const bool samePort = effectivePort(to) == effectivePort(from);
    if (toScheme == fromScheme) return samePort;
    const bool defaultPorts = effectivePort(from) == 80 && effectivePort(to) == 443;
    return fromScheme == "http" && toScheme == "https" && (samePort || defaultPorts);
}

// The request for the next hop, its method and body as HTTP says (Network::redirectedMethod).
Outgoing redirected(const Outgoing& current, int status, const QUrl& target) {
    Outgoing next = current;
    next.request.setUrl(target);
    const Network::Redirected method = Network::redirectedMethod(status, current.method);
    next.method = method.method;
    if (!method.keepsBody) next.payload.reset();
    return next;
}

// A header's value as an error message quotes it: at most a line's worth.
std::string quoted(const QByteArray& value) {
    return value.size() <= 64 ? value.toStdString() : value.left(64).toStdString() + "\u2026";
}

// A try that failed before a byte of its answer came, and whether it goes once more
// (Network::readTry, by Network::sendsAgain).
class Unanswered : public TransportError {
public:
    explicit Unanswered(const Network::Try& t) : TransportError(t.error, t.failure), again(t.again) {}
    bool again;
};

struct Hop {
    std::optional<int> status;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray location;
};

// Inflates a gzip or deflate body as it arrives, so that its size is bounded before it is held
// and a body that breaks off inside its stream is seen to. (The network layer's own inflating
// would hide both: it cannot be compared with Content-Length, and it ends a cut-off stream as
// if it were whole.)
class Inflater {
public:
    enum class Result { ok, overLimit, corrupt };

    explicit Inflater(bool rawDeflateFallback) : rawDeflateFallback_(rawDeflateFallback) { init(15 + 32); }
    ~Inflater() { inflateEnd(&stream_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Appends what input inflates to onto out, never letting out grow past limit.
    Result inflate(const QByteArray& input, QByteArray& out, std::int64_t limit) {
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
        stream_.avail_in = static_cast<uInt>(input.size());
        char buffer[64 * 1024];
        for (;;) {
            if (ended_) {
                if (stream_.avail_in == 0) return Result::ok;
                // Another gzip member may follow the first; anything else is not a body.
                if (inflateReset(&stream_) != Z_OK) return Result::corrupt;
                ended_ = false;
            }
            stream_.next_out = reinterpret_cast<Bytef*>(buffer);
            stream_.avail_out = sizeof buffer;
            const int status = ::inflate(&stream_, Z_NO_FLUSH);
            const auto produced = static_cast<qsizetype>(sizeof buffer - stream_.avail_out);
            if (status == Z_DATA_ERROR && rawDeflateFallback_ && stream_.total_out == 0 && out.isEmpty()) {
                // "deflate" as some servers send it: without the zlib wrapper.
                rawDeflateFallback_ = false;
                inflateEnd(&stream_);
                init(-15);
                stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
                stream_.avail_in = static_cast<uInt>(input.size());
                continue;
            }
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return Result::corrupt;
            if (out.size() + produced > limit) return Result::overLimit;
            out.append(buffer, produced);
            if (status == Z_STREAM_END) {
                ended_ = true;
                continue;
            }
            // All input taken and all its output out: wait for the next piece.
            if (stream_.avail_in == 0 && stream_.avail_out != 0) return Result::ok;
            if (status == Z_BUF_ERROR && produced == 0) return Result::ok;
        }
    }

    bool ended() const { return ended_; }

private:
    void init(int windowBits) {
        stream_ = z_stream{};
        inflateInit2(&stream_, windowBits);
    }

    z_stream stream_{};
    bool rawDeflateFallback_;
    bool ended_ = false;
};

enum class Stop { none, tooLarge, inactive, deadline, corrupt, unsupportedEncoding, brokenFraming, headersWhole };

// Reads one reply as it arrives and stops it the moment a limit is passed: the body limit
// (from Content-Length up front, then by the bytes held), the inactivity time-out (restarted
// by every sign of life in either direction) and what is left of the overall deadline.
class Receiver {
public:
    // The reply to try attempt (1: the first) of a request with method.
    Receiver(QNetworkReply* reply, const Limits& limits, std::chrono::milliseconds remaining, QByteArray method,
             int attempt)
        : reply_(reply), limits_(limits), method_(std::move(method)), attempt_(attempt) {
        inactivity_.setSingleShot(true);
        inactivity_.setInterval(limits.inactivityTimeout);
        deadline_.setSingleShot(true);
        deadline_.setInterval(remaining);
        QObject::connect(&inactivity_, &QTimer::timeout, [this] { stop(Stop::inactive); });
        QObject::connect(&deadline_, &QTimer::timeout, [this] { stop(Stop::deadline); });
        connections_ = {
            QObject::connect(reply_, &QNetworkReply::metaDataChanged, [this] { headersArrived(); }),
            QObject::connect(reply_, &QNetworkReply::readyRead, [this] { take(); }),
            QObject::connect(reply_, &QNetworkReply::downloadProgress, [this] { alive(); }),
            QObject::connect(reply_, &QNetworkReply::uploadProgress, [this] { alive(); }),
        };
        inactivity_.start();
        deadline_.start();
    }
    ~Receiver() {
        for (const auto& connection : connections_) QObject::disconnect(connection);
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // Once the reply has finished: its answer, or the failure that ended it.
    Hop finish() {
        take();
        inactivity_.stop();
        deadline_.stop();
        switch (stopped_) {
            case Stop::none: break;
            case Stop::headersWhole: return Hop{status_, {}, reply_->rawHeaderPairs(), reply_->rawHeader("Location")};
            case Stop::tooLarge: throw ResponseTooLargeError(limits_.maxResponseBytes, announcedLength_);
            case Stop::inactive:
                throw TransportError(
                    QNetworkReply::TimeoutError,
                    "The request timed out after " + Network::secondsText(limits_.inactivityTimeout) + " without data");
            case Stop::deadline:
                throw TransportError(QNetworkReply::TimeoutError,
                                     "The request did not finish within " + Network::secondsText(limits_.deadline));
            case Stop::corrupt: brokenOff(QNetworkReply::ProtocolFailure, "The compressed body is corrupt");
            case Stop::unsupportedEncoding:
                brokenOff(QNetworkReply::ProtocolFailure,
                          "The answer came in an encoding that was not asked for (" + encoding_.toStdString() + ")");
            case Stop::brokenFraming:
                throw TransportError(QNetworkReply::ProtocolFailure,
                                     "The answer's length is not one number (Content-Length: " +
                                         quoted(reply_->rawHeader("Content-Length")) + ")");
        }
        const Network::Try t = Network::readTry(*reply_, method_, attempt_, received_);
        status_ = t.status;
        if (t.failed() && !t.answerBegan) throw Unanswered(t);
        if (t.failed()) throw TransportError(t.error, t.failure);
        // Held to its own framing beyond what the network layer checks.
        if (status_ && Network::carriesBody(*status_)) {
            if (inflater_ && !inflater_->ended())
                brokenOff(QNetworkReply::RemoteHostClosedError, "Connection closed inside the compressed body");
            // The network layer reads a chunk size that is not a number as the last chunk, so a
            // broken first chunk looks like an empty body; an empty answer is framed by its length.
            if (chunked_ && received_ == 0)
                throw TransportError(QNetworkReply::ProtocolFailure,
                                     "The chunked body is empty or its chunk size is not a number (status " +
                                         std::to_string(*status_) + ")");
        }
        return Hop{status_, std::move(body_), reply_->rawHeaderPairs(), reply_->rawHeader("Location")};
    }

private:
    [[noreturn]] void brokenOff(QNetworkReply::NetworkError code, std::string reason) {
        if (status_) reason = Network::brokenOffText(std::move(reason), *status_, received_, contentLength_);
        throw TransportError(code, std::move(reason));
    }

    void alive() {
        if (stopped_ == Stop::none) inactivity_.start();
    }

    void headersArrived() {
        alive();
        const QVariant statusAttribute = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (statusAttribute.isValid()) status_ = statusAttribute.toInt();
        // The whole answer to a HEAD: its Content-Length tells of a body it never carries, which
        // the network layer would wait for (Network::sendOnce). A redirect's body is never read
        // either, followed or not: its status and Location are all of it the exchange uses, and
        // a body without end would hold the exchange until its deadline (Network::endsByItself).
        if (method_ == "HEAD" || (status_ && Network::isRedirect(*status_))) {
            if (!Network::endsByItself(*reply_, method_)) stop(Stop::headersWhole);
            return;
        }
        const Network::DeclaredLength declared = Network::declaredLength(*reply_);
        if (declared.present && !declared.length) {
            stop(Stop::brokenFraming);
            return;
        }
        contentLength_ = declared.length;
        chunked_ = reply_->rawHeader("Transfer-Encoding").toLower().contains("chunked");
        if (contentLength_ && *contentLength_ > limits_.maxResponseBytes) {
            announcedLength_ = contentLength_;
            stop(Stop::tooLarge);
            return;
        }
        // Room for the whole announced body at once, rather than growing (and copying) it.
        if (contentLength_ && body_.isEmpty()) body_.reserve(static_cast<qsizetype>(*contentLength_));
        encoding_ = reply_->rawHeader("Content-Encoding").trimmed().toLower();
        if (encoding_ == "gzip" || encoding_ == "x-gzip" || encoding_ == "deflate")
            inflater_.emplace(encoding_ == "deflate");
        else if (!encoding_.isEmpty() && encoding_ != "identity") stop(Stop::unsupportedEncoding);
    }

    void take() {
        alive();
        if (stopped_ != Stop::none) return;
        const qint64 available = reply_->bytesAvailable();
        if (available <= 0) return;
        if (!inflater_ && body_.size() + available > limits_.maxResponseBytes) {
            stop(Stop::tooLarge);
            return;
        }
        const QByteArray piece = reply_->read(available);
        if (received_ == 0) qCDebug(tavlioTiming).noquote() << "first byte" << reply_->url().path();
        received_ += piece.size();
        if (!inflater_) {
            body_.append(piece);
            return;
        }
        switch (inflater_->inflate(piece, body_, limits_.maxResponseBytes)) {
            case Inflater::Result::ok: break;
            case Inflater::Result::overLimit: stop(Stop::tooLarge); break;
            case Inflater::Result::corrupt: stop(Stop::corrupt); break;
        }
    }

    void stop(Stop reason) {
        if (stopped_ != Stop::none) return;
        stopped_ = reason;
        inactivity_.stop();
        deadline_.stop();
        Network::abortLater(reply_);
    }

    QNetworkReply* reply_;
    const Limits& limits_;
    QByteArray method_;
    int attempt_;
    QTimer inactivity_;
    QTimer deadline_;
    std::vector<QMetaObject::Connection> connections_;
    QByteArray body_;
    std::int64_t received_ = 0;  // bytes as they came over the wire
    std::optional<int> status_;
    std::optional<std::int64_t> contentLength_;
    bool chunked_ = false;
    QByteArray encoding_;
    std::optional<Inflater> inflater_;
    Stop stopped_ = Stop::none;
    std::optional<std::int64_t> announcedLength_;
};

struct DeleteLater {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// One hop: the request sent, its answer read, and sent again as Network::readTry says.
QCoro::Task<Hop> transfer(QNetworkAccessManager& session, const Outgoing& outgoing, const Limits& limits,
                          const QDeadlineTimer& deadline) {
    Outgoing hop = outgoing;
    // Asked for by name, compressed bodies reach the receiver as they came, to be inflated there.
    if (!hop.request.hasRawHeader("Accept-Encoding")) hop.request.setRawHeader("Accept-Encoding", "gzip, deflate");
    for (int attempt = 1;; ++attempt) {
        const auto remaining = std::chrono::milliseconds(deadline.remainingTime());
        if (remaining.count() <= 0)
            throw TransportError(QNetworkReply::TimeoutError,
                                 "The request did not finish within " + Network::secondsText(limits.deadline));
        std::unique_ptr<QNetworkReply, DeleteLater> reply(Network::sendOnce(
            session, hop.request, hop.method, hop.payload.value_or(QByteArray()), readBufferBytes(limits)));
        Receiver receiver(reply.get(), limits, remaining, hop.method, attempt);
        co_await qCoro(reply.get()).waitForFinished();
        try {
            co_return receiver.finish();
        } catch (const Unanswered& failed) {
            if (!failed.again) throw;
        }
    }
}

std::string pathText(const QUrl& url) {
    const QString path = url.path(QUrl::FullyEncoded);
    return path.isEmpty() ? "/" : path.toStdString();
}

}  // namespace

QByteArray Answer::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

ResponseTooLargeError::ResponseTooLargeError(std::int64_t limit, std::optional<std::int64_t> announcedLength)
    : TransportError(QNetworkReply::UnknownContentError,
                     "The response is larger than the limit of " + mebibytesText(limit) +
                         (announcedLength ? " (Content-Length: " + std::to_string(*announcedLength) + ")" : "")),
      limit(limit),
      announcedLength(announcedLength) {}

QCoro::Task<Answer> exchange(QNetworkAccessManager& session, Outgoing outgoing, Limits limits) {
    const QDeadlineTimer deadline(limits.deadline);
    // Every (method, URL) sent so far: a redirect back to one of them is a loop.
    std::vector<std::pair<QByteArray, QUrl>> sent;
    for (int redirects = 0;; ++redirects) {
        sent.emplace_back(outgoing.method, outgoing.request.url());
        Hop hop = co_await transfer(session, outgoing, limits, deadline);
        const QUrl url = outgoing.request.url();
        if (!hop.status) co_return Answer{0, std::move(hop.body), url, std::move(hop.headers)};
        const int status = *hop.status;
        const std::optional<QUrl> target = Network::redirectTarget(url, status, hop.location);
        if (!target || !mayFollow(url, *target)) {
            Answer answer{status, std::move(hop.body), url, std::move(hop.headers)};
            if (Network::isRedirect(status))
                answer.redirectNotFollowed = Network::unfollowedRedirectText(status, hop.location, target);
            co_return answer;
        }

        Outgoing next = redirected(outgoing, status, *target);
        const bool loop = std::any_of(sent.begin(), sent.end(), [&](const auto& earlier) {
            return earlier.first == next.method && earlier.second == *target;
        });
        if (loop)
            throw TransportError(QNetworkReply::TooManyRedirectsError,
                                 "The request was redirected in a loop (back to " + pathText(*target) + ")");
        if (redirects >= limits.maxRedirects)
            throw TransportError(
                QNetworkReply::TooManyRedirectsError,
                "The request was redirected more than " + std::to_string(limits.maxRedirects) + " times");
        outgoing = std::move(next);
    }
}

}  // namespace APIClient
