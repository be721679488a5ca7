#pragma once

// The rules every network client of the application follows: no HTTP cache, no cookie jar,
// TLS verification on, proxies never for the developer's own machine, only https (or http to a
// loopback host) for addresses that come from settings or the service, and one way of sending a
// request and of sending it again.

#include <optional>

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace Network {

// https, or http to a loopback host (127.0.0.0/8, ::1, localhost): SafeAddress's rule on a
// QUrl.
bool isSafeServiceUrl(const QUrl& url);
bool isLoopbackHost(const QString& host);
// A hop from one address to the next that a client following redirects itself may take:
// SafeAddress's redirect rule on QUrls.
bool isSafeRedirect(const QUrl& from, const QUrl& to);

enum class Redirects {
    // Never followed by the session: its clients follow them themselves, hop by hop, each hop one
    // request (sendOnce). The service client's exchange follows them only to the same host and
    // port over the same or a safer scheme, so the bearer token never travels to another host.
    sameHostOnly,
    // Followed when not to a less safe scheme: for clients whose requests carry no bearer token.
    noLessSafe,
};

// A session with the rules above; the caller owns it through parent.
QNetworkAccessManager* makeSession(QObject* parent, Redirects redirects);

// The one process-wide session of the service client, created on first use on the thread that
// asks (the main thread); it follows no redirect itself (Redirects::sameHostOnly).
QNetworkAccessManager& sharedSession();

// Where an answer sends its request next: a 301, 302, 303, 307 or 308 with a Location, resolved
// against the address it answered for; none for any other answer. Whether to go there is the
// caller's rule.
std::optional<QUrl> redirectTarget(const QUrl& from, int status, const QByteArray& location);

// Sends one try of a request (method, with body as its body, empty for a GET) as the application's
// transfers send it: the service client's exchange and the clip downloads. The reply is the
// caller's.
// - The network layer never sends it again by itself. It would send a request without a body
//   again whenever its connection closed before the answer (a GET reached a server that closed
//   on it twice over http, four times over TLS), and follow a redirect on its own; here every
//   request goes out with a body it can read only once (empty for a GET), so such a try fails
//   instead, and redirects are the caller's to follow (the request asks for
//   ManualRedirectPolicy). What is sent again is the caller's choice, by sendsAgain.
// - A HEAD goes out the same way, so the network layer reads its answer as one that may have a
//   body: the caller counts it whole once its headers came (and the connection, on which the
//   network layer still awaits the body the headers announce, is not kept).
// - The network thread holds at most readBufferBytes of the answer ahead of the caller, from
//   before its first byte: the bound reaches that thread right behind the request itself
//   (QNetworkReply::setReadBufferSize alone arrives too late, or is lost, for a request the
//   network layer starts from the event loop, as it starts every request with a body).
QNetworkReply* sendOnce(QNetworkAccessManager& session, QNetworkRequest request, const QByteArray& method,
                        const QByteArray& body, qint64 readBufferBytes);

// How a try of a request ended, as far as whether it may go once more.
struct FailedTry {
    QByteArray method;
    int attempt = 1;  // 1: its first try
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool answerBegan = false;  // a status line or a byte of body had come
};

// The one rule of those transfers for sending a request again: a GET or HEAD whose
// connection closed before a byte of its answer (RemoteHostClosedError, or ContentReSendError
// where the network layer meant to send it again itself) goes once more, on its first try only,
// so no request reaches its server more than twice. That covers a kept-alive connection the
// server let go just as the request went out, and a request that never went out at all: the
// network layer fails every request still waiting for a connection to a host, with "Connection
// closed" and nothing of an answer, when another connection to that host breaks. It also allows
// a GET or HEAD the server did read, and closed on before answering, to be read once more, which
// HTTP permits of those methods. Nothing else goes again: not a time-out, not a refused
// connection, not a request that got part of an answer, not a try sent again (even one the
// network layer failed unsent in turn: QNetworkReply::requestSent, which would tell, is not
// emitted for every try a server read and reset), and never a write (POST, PUT, PATCH, DELETE),
// which may have been acted on.
bool sendsAgain(const FailedTry& failed);

}  // namespace Network
