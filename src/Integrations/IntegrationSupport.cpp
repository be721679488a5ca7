/*
 * Gathers what the hosted-service clients need before they can talk or remember: endpoint settings
 * read once from the environment over compiled-in defaults, request set-up that bypasses cache and
 * cookies, and JSON state files. Missing or unreadable files come back as nothing, so a client
 * must be ready to start from empty state.
 */
#include "Integrations/IntegrationSupport.hpp"

#include "Config/AtomicFile.hpp"
#include "Config/Network.hpp"

#include <cstdlib>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include "Codec/Codec.hpp"
#include "Foundation/Console.hpp"

#ifndef TAVLIO_ANALYTICS_HOST
#define TAVLIO_ANALYTICS_HOST ""
#endif
#ifndef TAVLIO_REMOTE_CONFIG_URL
#define TAVLIO_REMOTE_CONFIG_URL ""
#endif
#ifndef TAVLIO_SEND_CRASH_REPORTS
#define TAVLIO_SEND_CRASH_REPORTS 0
#endif

namespace Integrations {

// A variable that is set but empty still counts as present and gives an empty string, which is how
// a run can switch an endpoint off.
std::optional<std::string> environmentValue(const char* name) {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

const EndpointSettings& endpointSettings() {
    // Built on the first call and kept for the life of the process, so later changes to the
    // environment are not seen.
    static const EndpointSettings settings = [] {
        EndpointSettings s;
        s.analyticsHost = environmentValue("TAVLIO_ANALYTICS_HOST").value_or(TAVLIO_ANALYTICS_HOST);
        s.remoteConfigUrl = environmentValue("TAVLIO_REMOTE_CONFIG_URL").value_or(TAVLIO_REMOTE_CONFIG_URL);
        s.sendCrashReports = TAVLIO_SEND_CRASH_REPORTS != 0;
        s.crashReportingDsnOverride = environmentValue("TAVLIO_CRASH_REPORTING_DSN");
        return s;
    }();
    return settings;
}

// The override wins even when it is empty: with sending compiled in and an override of "", the
// result is "" and not the compiled-in DSN.
std::string effectiveCrashReportingDsn(const std::string& compiledIn) {
    const auto& settings = endpointSettings();
    if (settings.crashReportingDsnOverride) return *settings.crashReportingDsnOverride;
    return settings.sendCrashReports ? compiledIn : std::string();
}

bool isAllowedEndpoint(const QUrl& url) { return Network::isSafeServiceUrl(url); }

QNetworkAccessManager* makeNetworkAccess(QObject* parent) {
    auto* manager = Network::makeSession(parent);
    manager->setTransferTimeout(30000);
    return manager;
}

QNetworkRequest jsonRequest(const QUrl& url, const char* contentType) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(contentType));
    // Every request reaches the server: a cached answer would hide it, and nothing is stored or
    // sent along as a cookie.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

std::optional<JSONValue> readJSONFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        Console::print("Could not read " + path.toStdString() + ": " + file.errorString().toStdString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // Closed before parsing, because the failure path renames the file and Windows refuses that
    // while it is open.
    file.close();
    try {
        return codec::parseJSON(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const std::exception& error) {
        const QString aside = path + QStringLiteral(".corrupt");
        // QFile::rename does not overwrite, so an earlier aside copy goes first; only the latest
        // unreadable file is kept.
        QFile::remove(aside);
        QFile::rename(path, aside);
        Console::print("Unreadable state file " + path.toStdString() + " moved aside (" + error.what() + ")");
        return std::nullopt;
    }
}

bool writeJSONFile(const QString& path, const JSONValue& value) {
    return AtomicFile::write(path, QByteArray::fromStdString(value.serialized()));
}

std::string isoTimestampNow() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString(); }

}  // namespace Integrations
