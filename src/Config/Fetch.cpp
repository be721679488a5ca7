/*
 * Runs one request as a chain of transfers. The constructor arms the deadline and calls send();
 * the reply's signals then lead through take() to finished(), which either sends again (a followed
 * redirect, a second try) or closes with end(). stopped_ links the steps: whatever cuts a transfer
 * short records its reason there first, and finished() chooses the result by it.
 */
#include "Config/Fetch.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "Config/Network.hpp"

namespace {

// What a fetch's network thread holds of its answer ahead of it: enough that a small answer
// comes in one piece.
constexpr qint64 kReadBufferBytes = 64 * 1024;
// take() leaves an unread body in the buffer, so a body larger than the buffer would stall there
// and its finish would not come.
static_assert(kReadBufferBytes >= Network::kUnreadBodyBytes, "an unread body that ends by itself fits");
constexpr int kMaxRedirects = 10;

}  // namespace

namespace Network {

Fetch::Fetch(QNetworkAccessManager& session, Request request, QObject* parent)
    : QObject(parent), session_(session), request_(std::move(request)), hop_(request_.request.url()) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        stopped_ = Stopped::deadline;
        stop();
    });
    // Started once and not by send(), so one deadline spans all hops and tries together.
    deadline_.start(request_.deadline);
    send();
}

Fetch::~Fetch() {
    if (!reply_) return;
    // abort() emits finished() at once; without disconnecting first, finished() would run on a
    // fetch that is being destroyed.
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
}

void Fetch::send() {
    QNetworkRequest request = request_.request;
    request.setUrl(hop_);
    reply_ = sendOnce(session_, request, request_.method, request_.body, kReadBufferBytes);
    // The reason and the bytes of the previous hop or try must not count against this one.
    stopped_ = Stopped::no;
    received_ = 0;
    body_.clear();
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (stopped_ != Stopped::no) return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0) return;
        const bool success = status >= 200 && status <= 299;
        if (!success || request_.maxBodyBytes == 0) {
            stopped_ = Stopped::atItsHeaders;
            if (!endsByItself(*reply, request_.method)) stop();
        } else if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > request_.maxBodyBytes) {
            stopped_ = Stopped::tooLarge;
            stop();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, &Fetch::take);
    connect(reply, &QNetworkReply::finished, this, &Fetch::finished);
}

void Fetch::take() {
    if (stopped_ != Stopped::no) return;
    const QByteArray piece = reply_->read(reply_->bytesAvailable());
    received_ += piece.size();
    // Checked before appending, so body_ stays within the bound: with a bound of 1000 and 900
    // held, a piece of 200 stops the transfer.
    if (body_.size() + piece.size() > request_.maxBodyBytes) {
        stopped_ = Stopped::tooLarge;
        stop();
        return;
    }
    body_.append(piece);
}

void Fetch::stop() {
    if (reply_) abortLater(reply_);
}

void Fetch::finished() {
    // Drains what is still buffered while reply_ is set; readTry compares received_ with the
    // declared length.
    take();
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    const Try t = readTry(*reply, request_.method, attempt_, received_);
    const int status = t.status.value_or(0);
    switch (stopped_) {
        case Stopped::deadline:
            return end({status, {}, "The request did not finish within " + secondsText(request_.deadline)});
        case Stopped::tooLarge:
            return end({status, {}, "The answer is larger than " + std::to_string(request_.maxBodyBytes) + " bytes"});
        case Stopped::atItsHeaders:
            if (!isRedirect(status)) return end({status, {}, {}});
            if (!t.redirect || !isSafeRedirect(hop_, *t.redirect))
                return end({status, {}, unfollowedRedirectText(status, t.location, t.redirect)});
            // Ten redirects have been followed by now, so the eleventh ends the fetch.
            if (redirects_ == kMaxRedirects)
                return end({status, {}, "The request was redirected more than " + std::to_string(kMaxRedirects) + " times"});
            ++redirects_;
            hop_ = *t.redirect;
            // The new address gets a second try of its own.
            attempt_ = 1;
            // A POST answered with 303 goes on as a GET, without body or content type; after a 307
            // both stay.
            if (const Redirected next = redirectedMethod(status, request_.method); !next.keepsBody) {
                request_.method = next.method;
                request_.body.clear();
                request_.request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
            }
            return send();
        case Stopped::no: break;
    }
    if (t.again) {
        ++attempt_;
        return send();
    }
    // Qt ends a transfer that waited past the session's transfer time-out as an abort.
    if (t.error == QNetworkReply::OperationCanceledError)
        return end({status, {},
                    "The request timed out after " +
                        secondsText(std::chrono::milliseconds(session_.transferTimeout())) + " without data"});
    if (t.failed()) return end({status, {}, t.failure});
    if (status == 0) return end({0, {}, "The server sent no HTTP answer"});
    end({status, std::move(body_), {}});
}

void Fetch::end(Result result) {
    deadline_.stop();
    // Stored before done() is emitted, so that a slot can read result().
    result_ = std::move(result);
    emit done();
}

}  // namespace Network

#include "moc_Fetch.cpp"
