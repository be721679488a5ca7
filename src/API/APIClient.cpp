#include "API/APIClient.hpp"

#include <unistd.h>

#include <memory>
#include <mutex>

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>
#include <qcoro6/qcoro/qcoronetworkreply.h>

#include "Codec/Diagnostics.hpp"
#include "Config/AgentDebugLogger.hpp"
#include "Config/Network.hpp"
#include "Config/Process.hpp"
#include "Config/UserDefaults.hpp"
#include "Config/UserDefaultsKey.hpp"
#include "Config/Version.hpp"
#include "Foundation/Console.hpp"
#include "Integrations/CrashReporting.hpp"
#include "Models/Users/Language.hpp"

namespace APIClient {

namespace {

constexpr const char* kProductionHost = "https://api.tavlio.app";
constexpr const char* kDevelopmentHost = "https://api.dev.tavlio.app";
// The developer's own machine; no third-party tunnel is built in.
constexpr const char* kDefaultLocalServer = "http://127.0.0.1:8080";

struct Overrides {
    std::mutex mutex;
    std::optional<bool> useLocalServer;
    std::optional<QString> localServerUrl;
};
Overrides& overrides() {
    static Overrides o;
    return o;
}

IdTokenSource* tokenSource = nullptr;
AuthFailureSignOut* authFailureSignOut = nullptr;

std::string methodText(HTTPMethod method) { return std::string(codec::rawValue(method)); }

// Characters a URL path may carry as they are: RFC 3986 pchar and "/". A "%" that already
// starts an escape is kept, so an id encoded by segment() is not encoded twice.
QByteArray encodePath(const QString& path) {
    static const QByteArray allowed = "-._~!$&'()*+,;=:@/";
    QByteArray utf8 = path.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        char c = utf8[i];
        bool plain = std::isalnum(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 0x80;
        if (plain || allowed.contains(c)) {
            out.append(c);
        } else if (c == '%' && i + 2 < utf8.size() && isHex(utf8[i + 1]) && isHex(utf8[i + 2])) {
            out.append(c);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            auto u = static_cast<unsigned char>(c);
            out.append('%').append(hex[u >> 4]).append(hex[u & 0xF]);
        }
    }
    return out;
}

QUrl buildUrl(const QUrl& base, const QString& path, const std::optional<Query>& query) {
    QByteArray text = base.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (text.endsWith('/')) text.chop(1);
    QByteArray encodedPath = encodePath(path);
    if (!encodedPath.startsWith('/')) text.append('/');
    text.append(encodedPath);
    if (query) {
        text.append('?');
        bool first = true;
        for (const auto& [name, value] : *query) {
            if (!first) text.append('&');
            first = false;
            text.append(QUrl::toPercentEncoding(name)).append('=').append(QUrl::toPercentEncoding(value));
        }
    }
    QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) throw BackendError("Invalid URL");
    return url;
}

QString timeZoneIdentifier() { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); }

std::optional<JSONValue> parseObject(const QByteArray& bytes) {
    return codec::diagnostics::jsonObject(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void print(const std::string& line) { Console::print(line); }

bool isPreviews() { return Process::runtime() == Process::Runtime::previews; }

std::string hostOf(const QUrl& url) { return url.host().isEmpty() ? "nil" : url.host().toStdString(); }

}  // namespace

// ---------------------------------------------------------------------------------------------

bool shouldUseLocalServer() {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    if (!o.useLocalServer)
        o.useLocalServer =
            UserDefaults::standard().boolean(UserDefaultsKey::shouldUseLocalServer).value_or(false);
    return *o.useLocalServer;
}

void setShouldUseLocalServer(bool value) {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    o.useLocalServer = value;
}

QString localServerUrl() {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    if (!o.localServerUrl)
        o.localServerUrl = QString::fromStdString(
            UserDefaults::standard().string(UserDefaultsKey::localServerUrl).value_or(""));
    return *o.localServerUrl;
}

void setLocalServerUrl(const QString& value) {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    o.localServerUrl = value;
}

QString localServerUrlOrDefault() {
    QString url = localServerUrl();
    return url.isEmpty() ? QString::fromLatin1(kDefaultLocalServer) : url;
}

void setIdTokenSource(IdTokenSource* source) { tokenSource = source; }
void setAuthFailureSignOut(AuthFailureSignOut* signOut) { authFailureSignOut = signOut; }

QUrl serverUrl() {
    if (shouldUseLocalServer()) {
        QUrl url(localServerUrlOrDefault(), QUrl::StrictMode);
        if (!Network::isSafeServiceUrl(url)) throw BackendError("bad local server url");
        return url;
    }
    return QUrl(QString::fromLatin1(Process::env() == Process::Env::dev ? kDevelopmentHost : kProductionHost));
}

bool isPublicPath(const QString& path) { return path.startsWith("/public/") || path == "/account/impersonate"; }

QString appleAuthCallbackUrl() {
    return QString::fromLatin1(Process::env() == Process::Env::dev ? kDevelopmentHost : kProductionHost) +
           "/auth/apple/callback";
}

bool hasParentProcess() { return getppid() != 1; }

QString segment(const QString& id) {
    if (id.isEmpty() || id == "." || id == "..")
        throw BackendError("Invalid path segment \"" + id.toStdString() + "\"");
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString prettyPrintedBody(const QByteArray& bytes) {
    return QString::fromStdString(
        codec::diagnostics::prettyPrintedBody(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

// ---------------------------------------------------------------------------------------------

void printRequestDiagnostics(const QString& title, HTTPMethod method, const QString& path, std::optional<int> status,
                             const std::optional<Body>& body, const std::optional<QByteArray>& response,
                             const std::exception* error) {
    const std::string m = methodText(method);
    print("🔴 ===== " + title.toStdString() + " =====");
    print("🔴 " + m + " " + path.toStdString() + " → " + (status ? std::to_string(*status) : "(no response)"));
    if (body) {
        try {
            // Secrets in the body never reach the console.
            print("🔴 Request body sent:");
            print(body->encode().redactingSecrets().prettySerialized());
        } catch (const std::exception& encodingError) {
            print("🔴 Failed to re-encode request body for diagnostics: " + describeError(encodingError));
            print("🔴 Request body type: " + body->typeName);
        }
    }
    if (response && !response->isEmpty()) {
        print("🔴 Backend response:");
        print(codec::diagnostics::redactedPrettyBody(
            std::string_view(response->constData(), static_cast<std::size_t>(response->size()))));
    }
    if (error) print("🔴 Transport error: " + describeError(*error));
    print("🔴 ===== END " + title.toStdString() + " =====");
}

void reportBackendStatus(const BackendError& error, const QString& urlPath, int statusCode, const QString& backendMessage) {
    if (error.statusCode && error.statusCode->kind() == ErrorStatusCode::Case::unauthorized) return;
    if (isPreviews()) return;
    const std::string body = codec::diagnostics::redactedPrettyBody(error.additionalData.value_or(""));
    CrashReporting::shared().captureError(error, [&](CrashScope& scope) {
        scope.setTag("backend_status", "error_kind");
        scope.setTag(std::to_string(statusCode), "status_code");
        scope.setTag(urlPath.toStdString(), "url_path");
        scope.setExtra(JSONValue(body), "response_body");
        scope.setExtra(JSONValue(backendMessage.toStdString()), "backend_message");
    });
}

void reportDecodingError(const DecodingError& error, const std::string& typeName, const QByteArray& data) {
    if (isPreviews()) return;
    const std::string body =
        codec::diagnostics::redactedPrettyBody(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    CrashReporting::shared().captureError(error, [&](CrashScope& scope) {
        scope.setTag("decode", "error_kind");
        scope.setTag(typeName, "decoded_type");
        scope.setTag(std::string(codec::diagnostics::decodingErrorKind(error)), "decode_error_type");
        scope.setExtra(JSONValue(codec::diagnostics::codingPathText(error)), "coding_path");
        scope.setExtra(JSONValue(body), "response_body");
    });
}

void reportPerformance(const std::string& kind, long long thresholdMs, long long elapsedMs, const JSONValue::Object& extra) {
    if (isPreviews()) return;
    Breadcrumb crumb;
    crumb.level = CrashLevel::info;
    crumb.category = "perf";
    crumb.message = kind + " elapsedMs=" + std::to_string(elapsedMs);
    crumb.data = extra;
    crumb.data["elapsed_ms"] = JSONValue(elapsedMs);
    crumb.data["threshold_ms"] = JSONValue(thresholdMs);
    CrashReporting::shared().addBreadcrumb(std::move(crumb));
    if (elapsedMs >= thresholdMs) {
        CrashReporting::shared().captureMessage(
            "Slow " + kind + " (>" + std::to_string(thresholdMs) + "ms)", [&](CrashScope& scope) {
                scope.setTag(kind, "perf_kind");
                scope.setExtra(JSONValue(elapsedMs), "elapsed_ms");
                scope.setExtra(JSONValue(thresholdMs), "threshold_ms");
                for (const auto& [key, value] : extra) scope.setExtra(value, key);
            });
    }
}

namespace detail {

void handleDecodingFailure(const DecodingError& error, const std::string& typeName, const QByteArray& bytes) {
    std::string_view body(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    for (const auto& line : codec::diagnostics::decodingErrorLines(error, typeName, body)) print(line);
    reportDecodingError(error, typeName, bytes);
}

void printNonDecodingError(const std::exception& error) { print("🔴 Non-decoding error: " + describeError(error)); }

}  // namespace detail

// ---------------------------------------------------------------------------------------------

QCoro::Task<QByteArray> request(QString path, HTTPMethod method, std::optional<Body> body, std::optional<Query> query) {
    if (isPreviews()) co_return QByteArray();

    QElapsedTimer clock;  // monotonic: a wall-clock change never skews a measurement
    clock.start();
    const std::string m = methodText(method);
    const std::string p = path.toStdString();

    const QUrl url = buildUrl(serverUrl(), path, query);
    AgentDebugLogger::log("H5", "APIClient.cpp:request", "Preparing API request",
                          {{"path", p},
                           {"method", m},
                           {"baseUrl", url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash).toString().toStdString()},
                           {"host", hostOf(url)},
                           {"env", std::string(rawValue(Process::env()))},
                           {"runtime", std::string(rawValue(Process::runtime()))},
                           {"shouldUseLocalServer", shouldUseLocalServer()}});

    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(requestTimeout * 1000));
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Platform", "macos");
    request.setRawHeader("Version", QByteArray::fromStdString(Version::current()));
    request.setRawHeader("App-Language", QByteArray::fromStdString(Language::appLanguage().rawValue()));
    request.setRawHeader("Timezone", timeZoneIdentifier().toUtf8());

    std::optional<QString> token;
    if (tokenSource) {
        try {
            token = co_await tokenSource->getIdToken();
        } catch (...) {
            token.reset();  // a failed token fetch counts as no token
        }
    }
    if (token) {
        Console::registerSecret("id_token", token->toStdString());
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    }
    AgentDebugLogger::log("H2", "APIClient.cpp:request", "API request headers prepared",
                          {{"path", p}, {"host", hostOf(url)}, {"didAttachAuthHeader", token.has_value()}});
    if (!token && !isPublicPath(path))
        throw BackendError("No auth token available", std::nullopt, ErrorStatusCode(401), std::nullopt, url);

    QByteArray payload;
    if (body) payload = QByteArray::fromStdString(body->encode().serialized());

    print("➡️ " + m + " " + p);
    auto& session = Network::sharedSession();
    QNetworkReply* raw = nullptr;
    switch (method) {
        case HTTPMethod::GET: raw = body ? session.sendCustomRequest(request, "GET", payload) : session.get(request); break;
        case HTTPMethod::POST: raw = session.post(request, payload); break;
        case HTTPMethod::PATCH: raw = session.sendCustomRequest(request, "PATCH", payload); break;
        case HTTPMethod::DELETE:
            raw = body ? session.sendCustomRequest(request, "DELETE", payload) : session.deleteResource(request);
            break;
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });
    Network::guardRedirects(reply.get());
    co_await qCoro(reply.get()).waitForFinished();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid() && reply->error() != QNetworkReply::NoError) {
        TransportError error(reply->error(), reply->errorString().toStdString());
        AgentDebugLogger::log("H1", "APIClient.cpp:request", "URLSession request failed",
                              {{"path", p},
                               {"host", hostOf(url)},
                               {"method", m},
                               {"errorDomain", error.domain()},
                               {"errorCode", static_cast<long long>(error.code())},
                               {"error", error.description()},
                               {"elapsedMs", static_cast<long long>(clock.elapsed())}});
        if (body) printRequestDiagnostics("URLSESSION FAILED", method, path, std::nullopt, body, std::nullopt, &error);
        throw error;
    }
    const QByteArray data = reply->isOpen() ? reply->readAll() : QByteArray();
    print("⬅️ " + m + " " + p);
    if (!statusAttribute.isValid()) throw BackendError("Invalid response");
    const int status = statusAttribute.toInt();
    AgentDebugLogger::log("H3", "APIClient.cpp:request", "API response received",
                          {{"path", p},
                           {"host", hostOf(url)},
                           {"statusCode", status},
                           {"elapsedMs", static_cast<long long>(clock.elapsed())}});

    if (status >= 200 && status <= 299) {
        reportPerformance("api_request", 5000, clock.elapsed(),
                          {{"path", JSONValue(p)}, {"method", JSONValue(m)}, {"status_code", JSONValue(status)}});
        co_return data;
    }

    const ErrorStatusCode code(status);
    if (code.kind() == ErrorStatusCode::Case::notFound && path == "/users" && authFailureSignOut)
        co_await authFailureSignOut->signOutOnAuthFailure("users_404");

    const auto object = parseObject(data);
    const JSONValue* message = object ? object->find("message") : nullptr;
    const bool hasMessage = message && message->isString();
    const std::string backendMessage = hasMessage ? message->asString() : std::string();

    if (status >= 400 && status <= 499 && body)
        printRequestDiagnostics("BACKEND REJECTED REQUEST", method, path, status, body, data, nullptr);
    AgentDebugLogger::log("H4", "APIClient.cpp:request", "Backend returned non-2xx",
                          {{"path", p},
                           {"statusCode", status},
                           {"errorStatusCode", code.caseText()},
                           {"backendMessage", backendMessage},
                           {"elapsedMs", static_cast<long long>(clock.elapsed())}});

    const std::string readable = prettyPrintedBody(data).toStdString();
    std::optional<BackendError> error;
    if (hasMessage) {
        const JSONValue* errorCode = object->find("error_code");
        const JSONValue* display = object->find("display_message");
        if (code.kind() == ErrorStatusCode::Case::conflict && errorCode && errorCode->isString() &&
            errorCode->asString() == "username_taken")
            throw UsernameError::taken();
        error.emplace(backendMessage,
                      display && display->isString() ? std::optional<std::string>(display->asString()) : std::nullopt,
                      code, readable, url);
    } else {
        error.emplace("Request failed with status " + std::to_string(status), std::nullopt, code, readable, url);
    }
    reportBackendStatus(*error, path, status, QString::fromStdString(backendMessage));
    throw *error;
}

}  // namespace APIClient
