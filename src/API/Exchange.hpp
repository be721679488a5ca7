#pragma once

// The exchange step of every HTTP call the application makes to the service or its media
// hosts: send one prepared request, follow same-host redirects hop by hop, and hand back the
// final answer read whole, or fail with a TransportError. It prints nothing and reports
// nothing; the request pipeline, uploads and downloads add their own steps around it.
//
// What a hostile or broken server cannot do to it: count a broken-off answer as complete (an
// answer that ends with a network error is a transport error whatever status it carried, and
// one whose framing cannot be believed, a Content-Length that is not one number or a chunk size
// that is not a number, is one too), make it buffer more than its body limit (refused from
// Content-Length before reading, or as soon as the bytes read pass the limit; what the network
// layer reads ahead of it is bounded from before the first byte, see Network::sendOnce), hold it
// forever (an inactivity time-out and an overall deadline), make it send a request more than
// twice or a write twice (Network::sendsAgain), or carry the token to another host.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <qcoro6/qcoro/qcorotask.h>

#include "API/BackendError.hpp"

class QNetworkAccessManager;

namespace APIClient {

struct Limits {
    // Far above any answer of the service; downloads pass their own (images, clips).
    std::int64_t maxResponseBytes = 64LL * 1024 * 1024;
    // Without a byte in either direction for this long, the request times out.
    std::chrono::milliseconds inactivityTimeout{60'000};
    // However steadily the bytes trickle in, the whole exchange ends by then.
    std::chrono::milliseconds deadline{300'000};
    // Same-host redirects followed before the exchange gives up.
    int maxRedirects = 10;

    // The most memory decoding one answer may take at any time, in bytes: eight times the body
    // limit (512 MiB). Its parse is held to it by the worst case the answer's bytes allow
    // (codec::parseMemoryBound), before it is parsed; the records built from it then by what
    // holds them, counted as they are built (each list's elements by their size, each map entry
    // with its node, each text longer than a string holds in itself, each boxed value), beside
    // what the parse still holds. An answer past it either way is refused as data corrupted, so
    // that no answer under the body limit costs a gigabyte, however many records its bytes would
    // make. Eight times leaves room to spare: the 42.8 MB demo feed needs 216 MiB of it (its
    // parse; its records fit beside the parsed document), the 2.7 MB account snapshot 18 MiB.
    std::int64_t decodeBudget() const { return 8 * maxResponseBytes; }
};

// One request, ready to go: the URL and headers set, the body encoded.
struct Outgoing {
    QNetworkRequest request;
    QByteArray method = "GET";          // "GET", "POST", "PATCH", "DELETE", ...
    std::optional<QByteArray> payload;  // sent as the body when present
};

// The final answer, after any redirects.
struct Answer {
    int status = 0;  // 0 when the answer was not HTTP
    QByteArray body;
    QUrl url;  // where it came from
    QList<QNetworkReply::RawHeaderPair> headers;
    // A redirect the exchange did not follow, in words (Network::unfollowedRedirectText): its
    // status is the answer's, its body never read. Empty for any other answer.
    std::string redirectNotFollowed;

    QByteArray header(const QByteArray& name) const;  // first value, name in any case; empty when absent
};

// An answer longer than the body limit: refused from its Content-Length before a byte of it
// was read, or when the bytes read passed the limit (nothing beyond it is kept).
class ResponseTooLargeError : public TransportError {
public:
    ResponseTooLargeError(std::int64_t limit, std::optional<std::int64_t> announcedLength);
    std::int64_t limit;
    std::optional<std::int64_t> announcedLength;  // the Content-Length that gave it away, if any
};

// Sends outgoing through session and reads the answer whole. Same-host redirects (same host and
// port, same or safer scheme) are followed hop by hop: 301 and 302 turn a POST, and 303 anything
// but GET, into a GET without body; 307 and 308 keep method and body. A redirect to another host
// or a less safe scheme, or one without a Location that is an address, is not followed: its 3xx
// status is the answer, and redirectNotFollowed says why. Throws TransportError
// (ResponseTooLargeError for a body over the limit). Each hop goes out, is read and is sent again
// as every transfer of the application's (Network::sendOnce, Network::readTry).
QCoro::Task<Answer> exchange(QNetworkAccessManager& session, Outgoing outgoing, Limits limits);

}  // namespace APIClient
