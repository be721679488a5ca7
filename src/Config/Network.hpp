#pragma once

// The rules every network client of the application follows: no HTTP cache, no cookie jar,
// TLS verification on, proxies never for the developer's own machine, only https (or http to a
// loopback host) for addresses that come from settings or the service, HTTP/1.1, and one way of
// sending a request, of reading what a try of it came to, and of sending it again.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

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

// A session with the rules above; the caller owns it through parent. Every request it makes goes
// out by these rules, whoever built it (sendOnce, or a library's own, such as QtNetworkAuth's
// token request):
// - Over HTTP/1.1, never HTTP/2, which Qt 6.4 would otherwise offer a TLS server. Its HTTP/2
//   handler ignores a reply's read bound (it grants the server hundreds of megabytes whether or
//   not the application reads), and a request sent again after the server's GOAWAY is handed to
//   the connection going away, where it waits unwritten until it times out.
// - Never sent again by the network layer, and no redirect followed by it: a transfer follows its
//   redirects itself, hop by hop, and sends a try again only by sendsAgain. A request built
//   elsewhere goes once, with a body the network layer can read only once, and with
//   kUnreadAnswerBytes as its bound: its answer is refused past that, since such a request's
//   answer is read only when it is whole. (A HEAD built elsewhere goes as the network layer
//   sends it; none is.)
QNetworkAccessManager* makeSession(QObject* parent);

// What a request the application does not send itself may be answered with: far above an OAuth
// token answer.
inline constexpr qint64 kUnreadAnswerBytes = 1024 * 1024;

// The one process-wide session of the service client, created on first use on the thread that
// asks (the main thread).
QNetworkAccessManager& sharedSession();

// Whether a status sends its request elsewhere: 301, 302, 303, 307 or 308.
bool isRedirect(int status);

// Where an answer sends its request next: a redirect status with a Location, resolved against the
// address it answered for; none for any other answer, or where the Location is missing, empty or
// not an address. Whether to go there is the caller's rule.
std::optional<QUrl> redirectTarget(const QUrl& from, int status, const QByteArray& location);

// The method and whether the body goes along, where a redirect takes a request, as HTTP says: 301
// and 302 turn a POST into a GET, 303 turns anything but GET and HEAD into one; the body goes with
// the method. 307 and 308 keep both.
struct Redirected {
    QByteArray method;
    bool keepsBody = true;
};
Redirected redirectedMethod(int status, const QByteArray& method);

// Why a redirect answer is not followed, in one sentence that names its status: its Location is
// missing or not an address, or the transfer does not go to target (named by its origin, so
// that a signed address's query is never shown).
std::string unfollowedRedirectText(int status, const QByteArray& location, const std::optional<QUrl>& target);

// Sends one try of a request (method, with body as its body, empty for a GET) as the application's
// transfers send it: the service client's exchange, the clip downloads and the clients of the
// hosted services (Fetch). The reply is the caller's.
// - The network layer never sends it again by itself. It would send a request without a body
//   again whenever its connection closed before the answer (a GET reached a server that closed
//   on it twice over http, four times over TLS), and follow a redirect on its own; here every
//   request goes out with a body it can read only once, so such a try fails instead, and
//   redirects are the caller's to follow. What is sent again is the caller's choice, by
//   sendsAgain. The cost: a GET carries "Content-Length: 0", which Qt 6.4 writes for every
//   request with a body and has no way to leave out; Qt sends again every request without one
//   and offers no setting against it. Servers read it as no body (nginx, node's and Python's).
// - A HEAD goes out the same way, so the network layer reads its answer as one that may have a
//   body: the caller counts it whole once its headers came (and the connection, on which the
//   network layer still awaits the body the headers announce, is not kept).
// - The network thread holds at most readBufferBytes of the answer ahead of the caller, from
//   before its first byte: the bound reaches that thread right behind the request itself
//   (QNetworkReply::setReadBufferSize alone arrives too late, or is lost, for a request the
//   network layer starts from the event loop, as it starts every request with a body).
// session is one of makeSession's, whose rules (HTTP/1.1, no redirect followed) it goes out by.
QNetworkReply* sendOnce(QNetworkAccessManager& session, QNetworkRequest request, const QByteArray& method,
                        const QByteArray& body, qint64 readBufferBytes);

// Ends a transfer from the event loop, never inside one of the reply's own signals (where a
// coroutine waiting for it would go on on a stack the reply still uses). A reply the network
// layer ended or failed meanwhile is left to finish by itself.
void abortLater(QNetworkReply* reply);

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
// HTTP permits of those methods (a server that sent a broken status line and closed counts as
// one: the network layer tells nothing of the bytes it could not read as a status). Nothing else
// goes again: not a time-out, not a refused connection, not a request that got part of an
// answer, not a try sent again (even one the network layer failed unsent in turn:
// QNetworkReply::requestSent, which would tell, is not emitted for every try a server read and
// reset), and never a write (POST, PUT, PATCH, DELETE), which may have been acted on.
bool sendsAgain(const FailedTry& failed);

// The length an answer's Content-Length gives: absent, one length (repeated as HTTP allows, all
// alike), or none that can be believed (not a number, too large to be one, several that differ).
struct DeclaredLength {
    bool present = false;
    std::optional<std::int64_t> length;
};
DeclaredLength declaredLength(const QNetworkReply& reply);

// Whether an answer of this status has a body to read: not a 1xx, 204 or 304.
bool carriesBody(int status);

// reason, and how far an answer that broke off got: "… (the answer, status 200, broke off after
// 12 of 39 bytes of its body)", the "of" part where its length was declared.
std::string brokenOffText(std::string reason, int status, qint64 received, std::optional<std::int64_t> declared);

// "60 s", "0.3 s": a duration as a reader of a time-out message wants it.
std::string secondsText(std::chrono::milliseconds duration);

// Whether an answer whose body a transfer does not read (a redirect, a refusal) ends by itself at
// once: it announces a body of at most kUnreadBodyBytes (none, to a HEAD, whose answer carries
// none), which the network layer holds within every transfer's read bound and counts whole,
// keeping its connection. A transfer ends any other such answer itself, at its headers; ending
// one of these it would race the network layer's own end of it (Qt 6.4 then warns of an error
// reported twice).
bool endsByItself(const QNetworkReply& reply, const QByteArray& method);
inline constexpr qint64 kUnreadBodyBytes = 16 * 1024;

// What a finished try of a request came to, read off its reply the one way every transfer reads
// it. Where the transfer ended the try itself (a limit passed, its body no longer wanted), only
// status, location and redirect are read; error and failure are the network layer's word.
struct Try {
    std::optional<int> status;  // the answer's status, once its status line came
    QByteArray location;        // its Location, as sent
    // Where the answer sends the request next (redirectTarget). The network layer fails a 307 or
    // 308 to rewind the body, so as to follow it itself: that is read as the redirect it is.
    std::optional<QUrl> redirect;
    bool answerBegan = false;
    // The try's failure: NoError for an answer, whatever its status (a 4xx or 5xx is the status's
    // own word, not the transfer's); otherwise the network layer's error, a close named
    // RemoteHostClosedError however the network layer named it.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool again = false;   // it goes once more (sendsAgain)
    std::string failure;  // the failure in words; empty for an answer

    bool failed() const { return error != QNetworkReply::NoError; }
};

// Reads a finished try: the request's method and which try this was (1: its first), and the
// bytes of its body the transfer received as they came over the wire. An answer the network
// layer ended as whole is held to its own framing: a body shorter than its Content-Length, or a
// chunked body the close cut off, is a close before the whole answer.
Try readTry(const QNetworkReply& reply, const QByteArray& method, int attempt, qint64 bodyBytesReceived);

}  // namespace Network
