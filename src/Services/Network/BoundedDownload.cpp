/*
 * Runs one request through APIClient::exchange and folds the way it ended into a BoundedDownload
 * value. An oversized response and a transport failure arrive as exceptions and become outcomes
 * here, while an answer outside 200 to 299 is told apart by its status.
 */
#include "Services/Network/BoundedDownload.hpp"

#include <chrono>

#include "API/Exchange.hpp"

QCoro::Task<BoundedDownload> boundedDownload(QNetworkAccessManager& session, BoundedDownload::Request request) {
    // The service client's own exchange: same-host redirects hop by hop, a broken-off answer
    // counted as a failure, the size cap enforced before the body is buffered.
    APIClient::Outgoing outgoing;
    outgoing.request = QNetworkRequest(request.url);
    if (!request.accept.isEmpty()) outgoing.request.setRawHeader("Accept", request.accept);
    APIClient::Limits limits;
    limits.maxResponseBytes = request.maxBytes;
    limits.inactivityTimeout = std::chrono::milliseconds(request.timeoutMs);

    BoundedDownload result;
    try {
        APIClient::Answer answer = co_await APIClient::exchange(session, std::move(outgoing), limits);
        // Stored before the range test, so a caller given httpStatus can read which status it was.
        // After either caught exception it is still 0.
        result.status = answer.status;
        if (answer.status < 200 || answer.status > 299) {
            result.outcome = BoundedDownload::Outcome::httpStatus;
        } else {
            result.outcome = BoundedDownload::Outcome::ok;
            // The body is handed over only for a 2xx answer; an error page's content is dropped.
            result.body = std::move(answer.body);
        }
    } catch (const APIClient::ResponseTooLargeError&) {
        result.outcome = BoundedDownload::Outcome::tooLarge;
    } catch (const TransportError& error) {
        result.outcome = BoundedDownload::Outcome::transfer;
        result.errorText = QString::fromStdString(error.description());
    }
    co_return result;
}
