#pragma once

// The one client of the service's HTTPS JSON API. Endpoint functions build a path, a body and
// a query, call APIClient::request, and decode the bytes with APIClient::decode; every failure
// reaches their caller unchanged.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro6/qcoro/qcorotask.h>

#include "API/AuthHooks.hpp"
#include "API/BackendError.hpp"
#include "Codec/Codec.hpp"
#include "API/HTTPMethod.hpp"

namespace APIClient {

using Query = std::map<QString, QString>;

// A request body: any record, encoded when the request is about to be sent.
struct Body {
    std::function<JSONValue()> encode;
    std::string typeName;  // for diagnostics
};

template <class T>
Body body(T value) {
    return Body{[value = std::move(value)] { return codec::encodeToValue(value); }, codec::typeName<T>()};
}

inline constexpr double requestTimeout = 60.0;  // seconds

QCoro::Task<QByteArray> request(QString path, HTTPMethod method = HTTPMethod::GET, std::optional<Body> body = std::nullopt,
                                std::optional<Query> query = std::nullopt);

// One dynamic path segment (an id) percent-encoded as a single segment, "/" included. Fails
// before anything is sent for an empty, "." or ".." id.
QString segment(const QString& id);

// The base URL: the developer's local server when the override is on (https, or http on a
// loopback host only), else the environment's API host.
QUrl serverUrl();
bool isPublicPath(const QString& path);
QString appleAuthCallbackUrl();
bool hasParentProcess();

// Developer override, loaded from user defaults once per process; assignable in memory.
bool shouldUseLocalServer();
void setShouldUseLocalServer(bool value);
QString localServerUrl();
void setLocalServerUrl(const QString& value);
QString localServerUrlOrDefault();

// Wiring of the services the pipeline calls (they register themselves when created).
void setIdTokenSource(IdTokenSource* source);
void setAuthFailureSignOut(AuthFailureSignOut* signOut);

// Console block printed when a request with a body is rejected with a 4xx or fails in transport.
void printRequestDiagnostics(const QString& title, HTTPMethod method, const QString& path,
                             std::optional<int> status, const std::optional<Body>& body,
                             const std::optional<QByteArray>& response, const std::exception* error);

// Reports to the crash-reporting client (nothing at design-time previews).
void reportBackendStatus(const BackendError& error, const QString& urlPath, int statusCode, const QString& backendMessage);
void reportDecodingError(const DecodingError& error, const std::string& typeName, const QByteArray& data);
void reportPerformance(const std::string& kind, long long thresholdMs, long long elapsedMs, const JSONValue::Object& extra);

QString prettyPrintedBody(const QByteArray& bytes);

namespace detail {
void handleDecodingFailure(const DecodingError& error, const std::string& typeName, const QByteArray& bytes);
void printNonDecodingError(const std::exception& error);
}  // namespace detail

// Decodes a service body into T with the service's key and date rules. A decoding error is
// dumped to the console, reported, and rethrown unchanged.
template <class T>
T decode(const QByteArray& bytes) {
    try {
        return codec::decode<T>(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const DecodingError& error) {
        detail::handleDecodingFailure(error, codec::typeName<T>(), bytes);
        throw;
    } catch (const std::exception& error) {
        detail::printNonDecodingError(error);
        throw;
    }
}

}  // namespace APIClient
