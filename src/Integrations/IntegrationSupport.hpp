#pragma once

// What the three hosted-service clients (analytics, crash reporting, remote configuration)
// share: where their endpoints come from, how they reach the network, and how they keep
// their small state files on disk.

#include <memory>
#include <optional>
#include <string>

#include <QString>
#include <QUrl>

#include "Foundation/JSONValue.hpp"

class QNetworkAccessManager;
class QNetworkRequest;
class QObject;

namespace Integrations {

// Endpoint settings of the clients, compiled in from the CMake cache (cmake/IntegrationSettings.cmake:
// TAVLIO_ANALYTICS_HOST, TAVLIO_REMOTE_CONFIG_URL, TAVLIO_SEND_CRASH_REPORTS; empty / off by
// default) and overridden at run time by environment variables (TAVLIO_ANALYTICS_HOST,
// TAVLIO_REMOTE_CONFIG_URL, TAVLIO_CRASH_REPORTING_DSN). An empty value means "no endpoint":
// the client keeps working locally and sends nothing.
struct EndpointSettings {
    std::string analyticsHost;
    std::string remoteConfigUrl;
    // Whether crash reports go to the DSN of the constants; off in a default build.
    bool sendCrashReports = false;
    // When present, the DSN to use instead (an empty string disables sending).
    std::optional<std::string> crashReportingDsnOverride;
};
const EndpointSettings& endpointSettings();

// The value of an environment variable that overrides a build setting; nothing when unset.
std::optional<std::string> environmentValue(const char* name);

// The DSN the crash reporter starts with: the override when one is set, else the compiled-in
// DSN when sending is switched on, else none.
std::string effectiveCrashReportingDsn(const std::string& compiledIn);

// Only https, and http to a loopback host, are endpoints a client may talk to; anything else
// (another scheme, plain http to a remote host, a malformed URL) is treated as unset.
bool isAllowedEndpoint(const QUrl& url);

// A network session for one client, with the rules of every session of the application
// (Network::makeSession) and a transfer time-out of 30 s. Its requests go out as Network::Fetch
// sends them: redirects followed to any host over the same or a safer scheme (these clients
// carry their keys inside their bodies, never a bearer token).
QNetworkAccessManager* makeNetworkAccess(QObject* parent);

// The most of an answer a client reads (feature flags, a configuration): far above either.
inline constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;

// A JSON POST request to url with the given body type.
QNetworkRequest jsonRequest(const QUrl& url, const char* contentType = "application/json");

// Reads a JSON state file. A missing file gives nothing; a file that is not JSON is moved
// aside (suffix ".corrupt") with a console line, so its bytes are kept for inspection and the
// client starts afresh instead of failing on every launch.
std::optional<JSONValue> readJSONFile(const QString& path);
// Writes atomically (a temporary file renamed over the old one); false when that fails.
bool writeJSONFile(const QString& path, const JSONValue& value);

// Current time as ISO 8601 UTC with milliseconds ("2024-05-01T10:00:00.123Z").
std::string isoTimestampNow();

}  // namespace Integrations
