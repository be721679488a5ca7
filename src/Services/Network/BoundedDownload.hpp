#pragma once

// One GET of a small resource (an image, a feed) over a network session with the shared
// network rules and the service client's exchange step: same-host redirects, an inactivity time-out, and a size cap that abandons the body
// as soon as its announced length or its received bytes pass it. Callers turn the outcome into
// their own errors.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro6/qcoro/qcorotask.h>

class QNetworkAccessManager;

struct BoundedDownload {
    enum class Outcome { ok, tooLarge, httpStatus, transfer };

    Outcome outcome = Outcome::transfer;
    int status = 0;     // the HTTP status, when an answer came
    QString errorText;  // the transfer's own description, for Outcome::transfer
    QByteArray body;    // for Outcome::ok only

    struct Request {
        QUrl url;
        qint64 maxBytes = 0;
        int timeoutMs = 30000;
        QByteArray accept;
    };
};

// Never throws; a 2xx answer within the cap is Outcome::ok.
QCoro::Task<BoundedDownload> boundedDownload(QNetworkAccessManager& session, BoundedDownload::Request request);
