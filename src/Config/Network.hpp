#pragma once

// The rules every network client of the application follows: no HTTP cache, no cookie jar,
// TLS verification on, proxies never for the developer's own machine, and only https (or http
// to a loopback host) for addresses that come from settings or the service.

#include <QNetworkAccessManager>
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
    // Never followed by the session: the service client's exchange follows them itself, hop by
    // hop, only to the same host and port over the same or a safer scheme, so the bearer token
    // never travels to another host and no request is sent twice.
    sameHostOnly,
    // Followed when not to a less safe scheme: for clients whose requests carry no bearer token.
    noLessSafe,
};

// A session with the rules above; the caller owns it through parent.
QNetworkAccessManager* makeSession(QObject* parent, Redirects redirects);

// The one process-wide session of the service client, created on first use on the thread that
// asks (the main thread); it follows no redirect itself (Redirects::sameHostOnly).
QNetworkAccessManager& sharedSession();

}  // namespace Network
