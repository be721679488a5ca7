/*
 * Turns a Request value into one HTTP exchange and its outcome into a body or an exception.
 * prepare() builds the URL, headers, token and payload; request() sends them through the shared
 * session and returns the body of a 2xx answer; any other status goes to throwRejection(), which
 * reads the body on a worker thread, prints, reports and throws. The typed fetch templates build
 * on request() and come back here when decoding fails. The local-server choice sits behind a
 * mutex, while the token source, sign-out hook and limits are plain globals without a lock. Both
 * hooks may be null, and their step is then skipped.
 */
#include "API/APIClient.hpp"

#include "API/ClientEnvironment.hpp"
#include "API/RequestDiagnostics.hpp"
#include "API/Timing.hpp"

#include <unistd.h>

#include <memory>
#include <mutex>

#include <QNetworkRequest>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro6/qcoro/qcorofuture.h>

#include "Codec/Diagnostics.hpp"
#include "Config/Network.hpp"
#include "Config/Process.hpp"
#include "Config/UserDefaults.hpp"
#include "Config/UserDefaultsKey.hpp"
#include "Config/Version.hpp"
#include "Foundation/Console.hpp"
#include "Foundation/URL.hpp"
#include "Integrations/CrashReporting.hpp"
#include "Models/Users/Language.hpp"

// The warning threshold keeps the qCDebug lines below silent until a logging rule enables debug
// output for this category.
Q_LOGGING_CATEGORY(tavlioTiming, "tavlio.timing", QtWarningMsg)

namespace APIClient {

namespace {

constexpr const char* kProductionHost = "https://api.tavlio.app";
constexpr const char* kDevelopmentHost = "https://api.dev.tavlio.app";
// The developer's own machine; no third-party tunnel is built in.
constexpr const char* kDefaultLocalServer = "http://127.0.0.1:8080";

// In-memory copies of two settings. An empty optional means "not read from UserDefaults yet",
// which differs from a stored false or an empty text. The mutex guards both fields.
struct Overrides {
    std::mutex mutex;
    std::optional<bool> useLocalServer;
    std::optional<QString> localServerUrl;
};
// A function-local static is built on first use, and C++ makes that construction thread-safe, so
// callers need no start-up order.
Overrides& overrides() {
    static Overrides o;
    return o;
}

// Borrowed pointers, not owned: nothing here deletes them, so each object must outlive the
// requests that may call it, or be replaced with null first.
IdTokenSource* tokenSource = nullptr;
AuthFailureSignOut* authFailureSignOut = nullptr;
// Main thread only, like the requests that read them.
Limits currentLimits;
// Ties two constants kept in different headers: 60.0 seconds * 1000 gives 60000, which the default
// inactivity count must equal. Changing only one of them stops the build.
static_assert(Limits{}.inactivityTimeout.count() == static_cast<long long>(requestTimeout * 1000),
              "the inactivity time-out is the request time-out");

std::string methodText(HTTPMethod method) { return std::string(codec::rawValue(method)); }

// Characters a URL path may carry as they are: RFC 3986 pchar and "/". A "%" that already
// starts an escape is kept, so an id encoded by segment() is not encoded twice.
QByteArray encodePath(const QString& path) {
    // "?" and "#" are left out on purpose: in a path they must be escaped, or they would start a
    // query or a fragment. "/a?b" becomes "/a%3Fb".
    static const QByteArray allowed = "-._~!$&'()*+,;=:@/";
    QByteArray utf8 = path.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        char c = utf8[i];
        // isalnum depends on the C locale, so the 0x80 test keeps bytes of a multi-byte UTF-8
        // character from passing as letters.
        bool plain = std::isalnum(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 0x80;
        if (plain || allowed.contains(c)) {
            // Only the "%" is appended here; its two hex digits pass as plain characters in the
            // next two rounds. "%2F" stays "%2F", while "%zz" becomes "%25zz" and a trailing "%4"
            // becomes "%254".
            out.append(c);
        } else if (c == '%' && i + 2 < utf8.size() && isHex(utf8[i + 1]) && isHex(utf8[i + 2])) {
            out.append(c);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            auto u = static_cast<unsigned char>(c);
            // Writes the high four bits, then the low four. "é" is the bytes C3 A9 in UTF-8: C3
            // gives 12 and 3, so "%C3", and the next round adds "%A9".
            out.append('%').append(hex[u >> 4]).append(hex[u & 0xF]);
        }
    }
    return out;
}

QUrl buildUrl(const QUrl& base, const QString& path, const Query& query) {
    QByteArray text = base.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (text.endsWith('/')) text.chop(1);
    QByteArray encodedPath = encodePath(path);
    if (!encodedPath.startsWith('/')) text.append('/');
    text.append(encodedPath);
    // A present but empty query still writes the "?". Names and values are encoded separately, so
    // an "&" or "=" inside a value becomes "%26" or "%3D" and cannot split the item.
    if (query.isPresent()) {
        text.append('?');
        bool first = true;
        for (const auto& [name, value] : query) {
            if (!first) text.append('&');
            first = false;
            text.append(QUrl::toPercentEncoding(name)).append('=').append(QUrl::toPercentEncoding(value));
        }
    }
    // The text is already encoded, so it is parsed as such and not encoded again. Strict mode
    // rejects malformed text instead of repairing it, and the host test refuses a URL that parses
    // but names no server.
    QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) throw BackendError("Invalid URL");
    return url;
}

void print(const std::string& line) { Console::print(line); }

bool isPreviews() { return Process::runtime() == Process::Runtime::previews; }

}  // namespace

QString timeZoneIdentifier() { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); }

// ---------------------------------------------------------------------------------------------

bool shouldUseLocalServer() {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    // The stored setting is read once and then cached, so a later change in UserDefaults alone is
    // not seen. The lock is held across the read, so a concurrent setter's value cannot be
    // overwritten by the stored one.
    if (!o.useLocalServer)
        o.useLocalServer = UserDefaults::standard().boolean(UserDefaultsKey::shouldUseLocalServer).value_or(false);
    return *o.useLocalServer;
}

void setShouldUseLocalServer(bool value) {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    // Changes the in-memory value only; nothing is written to UserDefaults here. The next call of
    // serverUrl() sees it.
    o.useLocalServer = value;
}

QString localServerUrl() {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    // A missing setting is cached as an empty text, which localServerUrlOrDefault() turns into the
    // default address.
    if (!o.localServerUrl)
        o.localServerUrl =
            QString::fromStdString(UserDefaults::standard().string(UserDefaultsKey::localServerUrl).value_or(""));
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

// Worked out anew for each prepared request, so switching servers takes effect with the next one.
// The local address is a setting, so it is checked first, and a refused one throws before a token
// is fetched for the request.
QUrl serverUrl() {
    if (shouldUseLocalServer()) {
        QUrl url(localServerUrlOrDefault(), QUrl::StrictMode);
        if (!Network::isSafeServiceUrl(url)) throw BackendError("bad local server url");
        return url;
    }
    return QUrl(QString::fromLatin1(Process::env() == Process::Env::dev ? kDevelopmentHost : kProductionHost));
}

// Decides only whether a missing token is an error; a token that is available is sent on these
// paths too. The prefix needs its final slash, so "/public" alone does not match, and the second
// path must match exactly.
bool isPublicPath(const QString& path) { return path.startsWith("/public/") || path == "/account/impersonate"; }

// Depends on the environment alone: choosing a local server does not change this callback address.
QString appleAuthCallbackUrl() {
    return QString::fromLatin1(Process::env() == Process::Env::dev ? kDevelopmentHost : kProductionHost) +
           "/auth/apple/callback";
}

// Process 1 (launchd on macOS) is the parent of what it starts itself and adopts processes whose
// parent has ended, so 1 means no other process is waiting above this one.
bool hasParentProcess() { return getppid() != 1; }

QString segment(const QString& id) {
    const QByteArray utf8 = id.toUtf8();
    return detail::encodedSegment(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString detail::encodedSegment(std::string_view id) {
    auto encoded = PercentEncoding::encodedPathSegment(id);
    if (!encoded) throw BackendError("Invalid path segment \"" + std::string(id) + "\"");
    return QString::fromLatin1(encoded->data(), static_cast<qsizetype>(encoded->size()));
}

// Returns a reference to the one global value, so a later setLimits() shows through a reference
// still held. Copy the value if it must stay fixed.
const Limits& limits() { return currentLimits; }
void setLimits(const Limits& value) { currentLimits = value; }

QString prettyPrintedBody(const QByteArray& bytes) {
    return QString::fromStdString(codec::diagnostics::prettyPrintedBody(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

// ---------------------------------------------------------------------------------------------

void printRequestDiagnostics(const QString& title, HTTPMethod method, const QString& path, std::optional<int> status,
                             const std::optional<Body>& body, const std::optional<QByteArray>& response,
                             const std::exception* error) {
    const std::string m = methodText(method);
    print("🔴 ===== " + title.toStdString() + " =====");
    print("🔴 " + m + " " + path.toStdString() + " → " + (status ? std::to_string(*status) : "(no response)"));
    // An empty json function marks a raw body. Only the type before the ";" is printed, so
    // "multipart/form-data; boundary=x" shows as "multipart/form-data".
    if (body && !body->json) {
        // Bytes of another kind (a multipart form, a recording) are named, never printed.
        print("🔴 Request body sent: <" + std::to_string(body->bytes.size()) + " bytes, " +
              body->contentType.split(';').first().trimmed().toStdString() + ">");
    } else if (body) {
        try {
            // Secrets in the body never reach the console.
            print("🔴 Request body sent:");
            // The record is encoded afresh for printing, which can throw. The handler keeps such
            // an error from replacing the request failure that is being described.
            print(body->json().redactingSecrets().prettySerialized());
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

void reportBackendStatus(const BackendError& error, const QString& urlPath, int statusCode,
                         const QString& backendMessage) {
    // A 401 is left out of the crash reports; the caller still gets the error, since
    // throwRejection() throws it after this returns.
    if (error.statusCode && error.statusCode->kind() == ErrorStatusCode::Case::unauthorized) return;
    if (isPreviews()) return;
    const std::string body = codec::diagnostics::redactedPrettyBody(error.additionalData.value_or(""));
    // setTag and setExtra take the value first and the key second. The callback borrows this
    // function's locals by reference, so it is valid only while this call runs.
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
    const std::string body = codec::diagnostics::redactedPrettyBody(
        std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    CrashReporting::shared().captureError(error, [&](CrashScope& scope) {
        scope.setTag("decode", "error_kind");
        scope.setTag(typeName, "decoded_type");
        scope.setTag(std::string(codec::diagnostics::decodingErrorKind(error)), "decode_error_type");
        scope.setExtra(JSONValue(codec::diagnostics::codingPathText(error)), "coding_path");
        scope.setExtra(JSONValue(body), "response_body");
    });
}

void reportPerformance(const std::string& kind, long long thresholdMs, long long elapsedMs,
                       const JSONValue::Object& extra) {
    if (isPreviews()) return;
    Breadcrumb crumb;
    crumb.level = CrashLevel::info;
    crumb.category = "perf";
    crumb.message = kind + " elapsedMs=" + std::to_string(elapsedMs);
    // The caller's items are copied first, so the two measured entries below win if a name is the
    // same.
    crumb.data = extra;
    crumb.data["elapsed_ms"] = JSONValue(elapsedMs);
    crumb.data["threshold_ms"] = JSONValue(thresholdMs);
    CrashReporting::shared().addBreadcrumb(std::move(crumb));
    // Each measurement leaves a breadcrumb, but only one at or above the threshold also sends a
    // message: with 5000, a request of 4999 ms leaves just the breadcrumb.
    if (elapsedMs >= thresholdMs) {
        CrashReporting::shared().captureMessage("Slow " + kind + " (>" + std::to_string(thresholdMs) + "ms)",
                                                [&](CrashScope& scope) {
                                                    scope.setTag(kind, "perf_kind");
                                                    scope.setExtra(JSONValue(elapsedMs), "elapsed_ms");
                                                    scope.setExtra(JSONValue(thresholdMs), "threshold_ms");
                                                    for (const auto& [key, value] : extra) scope.setExtra(value, key);
                                                });
    }
}

namespace detail {

// Rethrows inside a try so the stored exception can be sorted by type. The bare "throw" passes on
// the original object with its full type, and an exception not derived from std::exception leaves
// without a printed line. failure must not be null.
void rethrowDecodingFailure(const std::exception_ptr& failure, const std::string& typeName, const QByteArray& bytes) {
    try {
        std::rethrow_exception(failure);
    } catch (const DecodingError& error) {
        std::string_view body(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        for (const auto& line : codec::diagnostics::decodingErrorLines(error, typeName, body)) print(line);
        reportDecodingError(error, typeName, bytes);
        throw;
    } catch (const std::exception& error) {
        print("🔴 Non-decoding error: " + describeError(error));
        throw;
    }
}

QCoro::Task<void> decodeOnWorkerThread(std::function<void()> decoding, qsizetype bytes) {
    qCDebug(tavlioTiming) << "decode start" << bytes;
    // The function is moved into the pool's task, so it does not depend on this coroutine's frame.
    // co_await suspends rather than blocks, which leaves the calling thread's event loop running.
    QFuture<void> done = QtConcurrent::run(std::move(decoding));
    co_await done;
    qCDebug(tavlioTiming) << "decode end";
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------

QCoro::Task<Prepared> prepare(Request request) {
    Prepared prepared;
    prepared.clock.start();  // monotonic: a wall-clock change never skews a measurement
    // This reference stays valid across the co_await below because request is a by-value
    // parameter, kept in the coroutine's frame.
    const QString& path = request.path.text();
    // Built before the token is fetched, so a bad server address or path fails without asking the
    // token source.
    const QUrl url = buildUrl(serverUrl(), path, request.query);
    prepared.url = url;

    QNetworkRequest& network = prepared.outgoing.request;
    network.setUrl(url);
    network.setRawHeader("Content-Type", request.body ? request.body->contentType : QByteArray("application/json"));
    network.setRawHeader("Platform", "macos");
    network.setRawHeader("Version", QByteArray::fromStdString(Version::current()));
    network.setRawHeader("App-Language", QByteArray::fromStdString(Language::appLanguage().rawValue()));
    if (request.sendsTimeZone) network.setRawHeader("Timezone", timeZoneIdentifier().toUtf8());

    std::optional<QString> token;
    if (tokenSource) {
        try {
            token = co_await tokenSource->getIdToken();
        } catch (...) {
            token.reset();  // a failed token fetch counts as no token
        }
    }
    if (token) {
        // Registered before the token goes into a header, so the console knows it before any later
        // step can print it.
        Console::registerSecret("id_token", token->toStdString());
        network.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    }
    // Fails locally with status 401, and nothing is sent. Three things let a request go on without
    // a token: tokenOptional, a "/public/" path, or the impersonate path.
    if (!token && !request.tokenOptional && !isPublicPath(path))
        throw BackendError("No auth token available", std::nullopt, ErrorStatusCode(401), std::nullopt, url);

    for (const auto& [name, value] : request.headers) {
        // A line break would end the header and start another the endpoint never meant.
        const auto breaks = [](const QByteArray& text) { return text.contains('\r') || text.contains('\n'); };
        // The message names the header but not its value, and simplified() turns line breaks in
        // the name into spaces so the error stays on one line.
        if (name.isEmpty() || breaks(name) || breaks(value))
            throw BackendError("Invalid header \"" + QString::fromUtf8(name).simplified().toStdString() + "\"");
        // Runs after the fixed headers because setRawHeader replaces one of the same name: an
        // endpoint can thus override even "Content-Type" or "Authorization".
        network.setRawHeader(name, value);
    }

    prepared.outgoing.method = QByteArray::fromStdString(methodText(request.method));
    // A record is turned into JSON only now, so an encoding error leaves prepare() before anything
    // is sent. When json is set, the bytes field is ignored.
    if (request.body)
        prepared.outgoing.payload =
            request.body->json ? QByteArray::fromStdString(request.body->json().serialized()) : request.body->bytes;
    co_return prepared;
}

QCoro::Task<QByteArray> request(Request request) {
    if (isPreviews()) co_return QByteArray();

    // Passes a copy, since request is still needed for the log lines and for mapping a failure.
    Prepared prepared = co_await prepare(request);
    const std::string line = methodText(request.method) + " " + request.path.text().toStdString();
    print("➡️ " + line);
    qCDebug(tavlioTiming).noquote() << "sent" << QString::fromStdString(line);
    Answer answer;
    try {
        answer = co_await exchange(Network::sharedSession(), prepared.outgoing, limits());
    } catch (const TransportError& error) {
        // Only transport errors get the diagnostics block; the bare "throw" then hands the caller
        // the same object.
        noteTransportFailure(request, error);
        throw;
    }
    print("⬅️ " + line);
    qCDebug(tavlioTiming).noquote() << "answered" << QString::fromStdString(line) << answer.status << answer.body.size();
    // Without an HTTP status there is nothing to map, so this ends before the range test and never
    // reaches throwRejection().
    if (answer.status == 0) throw BackendError("Invalid response");

    if (answer.status >= 200 && answer.status <= 299) {
        // The clock started at the top of prepare(), so the time includes fetching the token as
        // well as the exchange. Only 2xx answers are measured.
        reportPerformance("api_request", 5000, prepared.clock.elapsed(),
                          {{"path", JSONValue(request.path.text().toStdString())},
                           {"method", JSONValue(methodText(request.method))},
                           {"status_code", JSONValue(answer.status)}});
        co_return std::move(answer.body);
    }
    co_await throwRejection(std::move(request), std::move(prepared), std::move(answer));
    co_return QByteArray();  // not reached: the rejection always throws
}

// The qualified name is needed because the parameter, also called request, hides the function.
QCoro::Task<void> send(Request request) { co_await APIClient::request(std::move(request)); }

void noteTransportFailure(const Request& request, const TransportError& error) {
    if (request.body)
        printRequestDiagnostics("URLSESSION FAILED", request.method, request.path.text(), std::nullopt, request.body,
                                std::nullopt, &error);
}

// Takes everything by value, so the references below point into this coroutine's own frame and
// survive each co_await.
QCoro::Task<void> throwRejection(Request request, Prepared prepared, Answer answer) {
    const QString& path = request.path.text();
    const int status = answer.status;
    const QByteArray& data = answer.body;
    const QUrl& url = prepared.url;

    const ErrorStatusCode code(status);
    // Only the exact path "/users" counts. The sign-out is awaited first, so it has ended by the
    // time the caller sees the error.
    if (code.kind() == ErrorStatusCode::Case::notFound && path == "/users" && authFailureSignOut)
        co_await authFailureSignOut->signOutOnAuthFailure("users_404");

    // The body is read on a worker thread, as a large answer is decoded: it may be anything up to
    // the body limit. It is parsed once, for its readable text and the three texts, and only when
    // no larger than the diagnostics inspect; past that the status alone names the failure.
    // The worker holds what it needs by value: the request may be gone by the time it ends.
    struct Reading {
        codec::diagnostics::BodyReading body;  // texts: "message", "error_code", "display_message"
        std::exception_ptr failure;
    };
    auto reading = std::make_shared<Reading>();
    // Named, not written inside the co_await (GCC 12 destroys such a temporary twice).
    std::function<void()> read = [reading, data] {
        try {
            reading->body = codec::diagnostics::readBody(
                std::string_view(data.constData(), static_cast<std::size_t>(data.size())),
                {"message", "error_code", "display_message"});
            // The message becomes the error's description, which is printed, reported and kept by
            // whoever shows the failure: a long one is kept only as its excerpt from here on.
            if (std::optional<std::string>& message = reading->body.texts[0])
                message = codec::diagnostics::maskedExcerpt(*message);
        } catch (...) {
            reading->failure = std::current_exception();
        }
    };
    co_await detail::decodeOnWorkerThread(std::move(read), data.size());
    // A failure while reading the body is raised here, back in the coroutine, and takes the place
    // of the mapped error: nothing below it is printed or reported.
    if (reading->failure) std::rethrow_exception(reading->failure);
    // The indexes follow the order of the names given to readBody(), so both must change together.
    const std::optional<std::string>& message = reading->body.texts[0];
    const std::optional<std::string>& errorCode = reading->body.texts[1];
    const std::optional<std::string>& display = reading->body.texts[2];
    const std::string& readable = reading->body.readable;
    const std::string backendMessage = message.value_or(std::string());

    // Printed from the readable text, which made again is itself: the body is not parsed here.
    if (status >= 400 && status <= 499 && request.body)
        printRequestDiagnostics("BACKEND REJECTED REQUEST", request.method, path, status, request.body,
                                QByteArray::fromStdString(readable), nullptr);

    std::optional<BackendError> error;
    // The error text is chosen in order: the backend's message, then the note on a redirect not
    // followed, then the bare status. A 500 without a message gives "Request failed with status
    // 500".
    if (message) {
        // A taken username leaves here as its own type, before reportBackendStatus(), so it is not
        // sent as a crash report. It needs the conflict status, the error code and a message
        // together.
        if (code.kind() == ErrorStatusCode::Case::conflict && errorCode == "username_taken")
            throw UsernameError::taken();
        error.emplace(*message, display, code, readable, url);
    } else if (!answer.redirectNotFollowed.empty()) {
        error.emplace(answer.redirectNotFollowed, std::nullopt, code, readable, url);
    } else {
        error.emplace("Request failed with status " + std::to_string(status), std::nullopt, code, readable, url);
    }
    // The backend's own message is passed separately and is empty when there was none, so a report
    // can tell it from a text made up here.
    reportBackendStatus(*error, path, status, QString::fromStdString(backendMessage));
    throw *error;
}

}  // namespace APIClient
