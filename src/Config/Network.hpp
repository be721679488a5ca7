#pragma once

// The rules every network client of the application follows: no HTTP cache, no cookie jar,
// TLS verification on, proxies never for the developer's own machine, and only https (or http
// to a loopback host) for addresses that come from settings or the service.

#include <QNetworkAccessManager>
#include <QUrl>

class QNetworkReply;

namespace Network {

// https, or http to a loopback host (127.0.0.0/8, ::1, localhost): SafeAddress's rule on a
// QUrl.
bool isSafeServiceUrl(const QUrl& url);
bool isLoopbackHost(const QString& host);

enum class Redirects {
    // Followed only to the same host and port over the same or a safer scheme (each reply must
    // pass through guardRedirects); the bearer token never travels to another host.
    sameHostOnly,
    // Followed when not to a less safe scheme: for clients whose requests carry no bearer token.
    noLessSafe,
};

// A session with the rules above; the caller owns it through parent.
QNetworkAccessManager* makeSession(QObject* parent, Redirects redirects);

// The one process-wide session of the service client, created on first use on the thread that
// asks (the main thread), with same-host redirects.
QNetworkAccessManager& sharedSession();

// Allows a redirect of this reply only to the same host and port over the same or a safer scheme;
// any other redirect is refused, and the 3xx answer reaches the caller as it came.
void guardRedirects(QNetworkReply* reply);

}  // namespace Network
