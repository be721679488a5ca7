#pragma once

// What the service client prints and reports when a request fails or runs slow. Apart from
// APIClient.hpp, which every endpoint includes: only the pipeline itself and its tests call them.

#include <exception>
#include <optional>
#include <string>

#include <QByteArray>
#include <QString>

#include "API/APIClient.hpp"

namespace APIClient {

// Console block printed when a request with a body is rejected with a 4xx or fails in transport.
void printRequestDiagnostics(const QString& title, HTTPMethod method, const QString& path, std::optional<int> status,
                             const std::optional<Body>& body, const std::optional<QByteArray>& response,
                             const std::exception* error);

// Reports to the crash-reporting client (nothing at design-time previews).
void reportBackendStatus(const BackendError& error, const QString& urlPath, int statusCode,
                         const QString& backendMessage);
void reportDecodingError(const DecodingError& error, const std::string& typeName, const QByteArray& data);
void reportPerformance(const std::string& kind, long long thresholdMs, long long elapsedMs,
                       const JSONValue::Object& extra);

QString prettyPrintedBody(const QByteArray& bytes);

}  // namespace APIClient
