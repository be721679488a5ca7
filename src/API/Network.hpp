#pragma once

#include <QNetworkAccessManager>

class QNetworkReply;

namespace Network {

// The one process-wide session: no HTTP cache, no cookie jar, TLS verification on. Created on
// first use on the thread that asks (the main thread).
QNetworkAccessManager& sharedSession();

// Redirects are followed only to the same host and port over the same or a safer scheme, so a
// bearer token never travels to another host; any other redirect ends the transfer.
void guardRedirects(QNetworkReply* reply);

}  // namespace Network
