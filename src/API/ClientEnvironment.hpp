#pragma once

// Where the service client sends its requests and what it says of the machine it runs on: the
// base URL with the developer's local-server override, the public paths, the time zone and the
// sign-in callback. Kept out of APIClient.hpp, which every endpoint includes: only the client
// itself, the shell's options and tests read or set them.

#include <QString>
#include <QUrl>

namespace APIClient {

// The base URL: the developer's local server when the override is on (https, or http on a
// loopback host only), else the environment's API host.
QUrl serverUrl();
bool isPublicPath(const QString& path);
// The system's current time zone (normally an IANA name), read at each call.
QString timeZoneIdentifier();
QString appleAuthCallbackUrl();
bool hasParentProcess();

// Developer override, loaded from user defaults once per process; assignable in memory.
bool shouldUseLocalServer();
void setShouldUseLocalServer(bool value);
QString localServerUrl();
void setLocalServerUrl(const QString& value);
QString localServerUrlOrDefault();

}  // namespace APIClient
