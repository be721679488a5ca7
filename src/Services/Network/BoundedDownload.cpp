#include "Services/Network/BoundedDownload.hpp"

#include <memory>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <qcoro6/qcoro/qcorosignal.h>

#include "Config/Network.hpp"

QCoro::Task<BoundedDownload> boundedDownload(QNetworkAccessManager& session, BoundedDownload::Request request) {
    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(request.timeoutMs);
    if (!request.accept.isEmpty()) networkRequest.setRawHeader("Accept", request.accept);
    // The reply's signals are cut before it goes, so nothing reaches this finished coroutine.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(session.get(networkRequest), [](QNetworkReply* r) {
        r->disconnect();
        r->deleteLater();
    });
    QNetworkReply* raw = reply.get();
    Network::guardRedirects(raw);
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 limit = request.maxBytes;
    auto checkSize = [raw, limit, tooLarge](qint64 size) {
        if (size > limit && !*tooLarge) {
            *tooLarge = true;
            raw->abort();
        }
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, checkSize] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) checkSize(length.toLongLong());
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [checkSize](qint64 received, qint64) { checkSize(received); });
    if (!raw->isFinished()) co_await qCoro(raw, &QNetworkReply::finished);

    BoundedDownload result;
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.status = status.isValid() ? status.toInt() : 0;
    if (*tooLarge) {
        result.outcome = BoundedDownload::Outcome::tooLarge;
    } else if (status.isValid() && (result.status < 200 || result.status > 299)) {
        result.outcome = BoundedDownload::Outcome::httpStatus;
    } else if (raw->error() != QNetworkReply::NoError) {
        result.outcome = BoundedDownload::Outcome::transfer;
        result.errorText = raw->errorString();
    } else {
        result.body = raw->readAll();
        result.outcome = result.body.size() > limit ? BoundedDownload::Outcome::tooLarge : BoundedDownload::Outcome::ok;
        if (result.outcome != BoundedDownload::Outcome::ok) result.body.clear();
    }
    co_return result;
}
