#include "service/ServiceDouble.hpp"

#include <algorithm>
#include <exception>
#include <set>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <zlib.h>

namespace {

// Name of the dynamic property in which connectionNumber stores a socket's number. The number
// lives on the socket itself, so it disappears with the connection and needs no cleaning up.
const char* const connectionProperty = "serviceDoubleConnection";

// Gives the upper-case text that route keys are compared with; the route setters upper-case their
// method for the same reason. A method outside the list becomes "UNKNOWN" and normally ends in the
// 404 of answerFor.
QByteArray methodName(QHttpServerRequest::Method method) {
    using Method = QHttpServerRequest::Method;
    switch (method) {
        case Method::Get: return "GET";
        case Method::Put: return "PUT";
        case Method::Delete: return "DELETE";
        case Method::Post: return "POST";
        case Method::Head: return "HEAD";
        case Method::Options: return "OPTIONS";
        case Method::Patch: return "PATCH";
        case Method::Connect: return "CONNECT";
        case Method::Trace: return "TRACE";
        default: return "UNKNOWN";
    }
}

// Clients act on the number and not on the phrase, so a status outside this list still makes a
// well-formed status line with the filler "Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 413: return "Payload Too Large";
        case 422: return "Unprocessable Entity";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "Status";
    }
}

// HTTP header names ignore case, so "content-length" from a handler must be recognised as
// "Content-Length" when write filters the framing headers.
bool sameName(const QByteArray& left, const QByteArray& right) { return left.compare(right, Qt::CaseInsensitive) == 0; }

// A header that carries a line break would split the answer; such headers are left out.
bool isSafeHeader(const QPair<QByteArray, QByteArray>& header) {
    const auto hasBreak = [](const QByteArray& text) { return text.contains('\r') || text.contains('\n'); };
    return !header.first.isEmpty() && !hasBreak(header.first) && !hasBreak(header.second);
}

// Expects a method that is already upper-cased, as loadFixtures passes it. Only A to Z is
// accepted, so "GET " with a blank or an empty text is refused.
bool isValidMethod(const QByteArray& method) {
    return !method.isEmpty() && std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// JSON is decided by the suffix alone, whatever the system's MIME database says, because
// loadFixtures switches on the {{baseUrl}} replacement by this exact type. Other files are matched
// by extension without reading them, so a deliberately broken file keeps its type.
QByteArray contentTypeForFile(const QFileInfo& file) {
    if (file.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0) return "application/json";
    return QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().toUtf8();
}

void setError(QString* error, const QString& message) {
    if (error) *error = message;
}

}  // namespace

// Request

QByteArray ServiceDouble::Request::header(const QByteArray& name) const {
    // The first header of that name wins. An absent header and an empty one both give an empty
    // value; hasHeader tells them apart.
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) return value;
    }
    return {};
}

bool ServiceDouble::Request::hasHeader(const QByteArray& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return sameName(header.first, name); });
}

// Names are compared exactly, case included, and the first of several equal names wins. An absent
// item gives a null QString.
QString ServiceDouble::Request::queryItem(const QString& name) const {
    for (const auto& [key, value] : queryItems) {
        if (key == name) return value;
    }
    return {};
}

// Response

ServiceDouble::Response ServiceDouble::Response::json(const QByteArray& body, int status) {
    Response response;
    response.status = status;
    response.body = body;
    return response;
}

ServiceDouble::Response ServiceDouble::Response::json(const QJsonDocument& document, int status) {
    return json(document.toJson(QJsonDocument::Compact), status);
}

ServiceDouble::Response ServiceDouble::Response::bytes(const QByteArray& body, const QByteArray& contentType,
                                                       int status) {
    Response response;
    response.status = status;
    response.body = body;
    response.contentType = contentType;
    return response;
}

// Clearing the content type makes write leave out the Content-Type header. The answer still states
// "Content-Length: 0", unless the status is one that has no body at all.
ServiceDouble::Response ServiceDouble::Response::empty(int status) {
    Response response;
    response.status = status;
    response.contentType.clear();
    return response;
}

// No byte is sent: deliver waits delayMs and then aborts the connection, so the client sees a
// reset. Status and body play no part.
ServiceDouble::Response ServiceDouble::Response::dropped(int delayMs) {
    Response response;
    response.drop = true;
    response.delayMs = delayMs;
    return response;
}

// Like dropped, but Ending::close makes deliver shut the connection down in the orderly way, so
// the client reads an end of stream instead of a reset.
ServiceDouble::Response ServiceDouble::Response::closedUnanswered() {
    Response response;
    response.drop = true;
    response.ending = Ending::close;
    return response;
}

// The bytes go out exactly as given, status line and headers included, and write skips all its own
// framing. An empty wire counts as not set and would lead to an ordinary answer.
ServiceDouble::Response ServiceDouble::Response::raw(const QByteArray& wire, Ending ending) {
    Response response;
    response.wire = wire;
    response.ending = ending;
    return response;
}

// The length header still announces the whole body, while Transmission stops at afterBytes and
// then aborts. With a body of 1000 bytes and afterBytes 100, the client is told 1000, reads 100
// and loses the connection.
ServiceDouble::Response ServiceDouble::Response::brokenOff(const QByteArray& body, qint64 afterBytes, int status) {
    Response response = json(body, status);
    response.sentBytes = afterBytes;
    response.ending = Ending::drop;
    return response;
}

// The whole body is sent, but under a different announced length, followed by an orderly close. A
// 200-byte body announced as 500 leaves the client 300 bytes short at the end of the stream.
ServiceDouble::Response ServiceDouble::Response::shortBody(const QByteArray& body, qint64 announcedLength, int status) {
    Response response = json(body, status);
    response.announcedLength = announcedLength;
    response.ending = Ending::close;
    return response;
}

// With an empty body there is nothing to transmit, so Transmission reaches its end at once, and
// Ending::stall then leaves the connection open. The client waits for announcedLength bytes until
// its own timeout.
ServiceDouble::Response ServiceDouble::Response::silentAfterHeaders(qint64 announcedLength, int status) {
    Response response = json(QByteArray(), status);
    response.announcedLength = announcedLength;
    response.ending = Ending::stall;
    return response;
}

// At least 1 ms, because write and Transmission read an interval of 0 as "not trickled" and would
// send the body in one go.
ServiceDouble::Response ServiceDouble::Response::trickled(const QByteArray& body, int intervalMs, int status) {
    Response response = json(body, status);
    response.trickleMs = std::max(1, intervalMs);
    return response;
}

namespace {

// gzip of size bytes that piece(offset, count) hands over in turn, compressed as they come so
// that a bomb's inflated size is never held.
QByteArray gzip(qint64 size, const std::function<QByteArray(qint64, qint64)>& piece) {
    z_stream stream{};
    // 15 window bits plus 16: a gzip wrapper rather than zlib's own.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    QByteArray compressed;
    char buffer[16384];
    qint64 offset = 0;
    int flush = Z_NO_FLUSH;
    // Each round feeds at most 1 MiB, which also keeps the cast to uInt in range. A size of 2.5
    // MiB takes three rounds, of 1, 1 and 0.5 MiB, and only the last passes Z_FINISH. A size of 0
    // still makes one round with no input, which yields a valid empty gzip stream.
    do {
        const QByteArray input = piece(offset, std::min<qint64>(size - offset, 1024 * 1024));
        offset += input.size();
        flush = offset >= size ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
        stream.avail_in = static_cast<uInt>(input.size());
        // A completely filled buffer means deflate may hold more output, so it is called again
        // until it leaves room. Leaving earlier would lose compressed bytes or let the next round
        // overwrite input that has not been consumed.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            compressed.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return compressed;
}

}  // namespace

ServiceDouble::Response ServiceDouble::Response::gzipped(const QByteArray& body, int status) {
    Response response =
        json(gzip(body.size(), [&](qint64 offset, qint64 count) { return body.mid(offset, count); }), status);
    response.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    return response;
}

// The zeros are made one piece at a time and compress extremely well, so only the small compressed
// body is kept in memory. Its Content-Length is the compressed size; the client meets
// inflatedBytes only on unpacking.
ServiceDouble::Response ServiceDouble::Response::gzipBomb(qint64 inflatedBytes, int status) {
    Response response = json(gzip(inflatedBytes, [](qint64, qint64 count) { return QByteArray(count, '\0'); }), status);
    response.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    return response;
}

// The body stays empty and only its size is noted: Transmission produces the filler while sending,
// so even gigabytes cost little memory here. The framing decides whether the client learns the
// size beforehand (contentLength) or not (chunked, untilClose).
ServiceDouble::Response ServiceDouble::Response::huge(qint64 bytes, Framing framing, int status) {
    Response response = json(QByteArray(), status);
    response.fillerBytes = bytes;
    response.framing = framing;
    return response;
}

ServiceDouble::Response& ServiceDouble::Response::withHeader(const QByteArray& name, const QByteArray& value) {
    headers.append({name, value});
    return *this;
}

ServiceDouble::Response& ServiceDouble::Response::withDelay(int milliseconds) {
    delayMs = milliseconds;
    return *this;
}

// ServiceDouble

ServiceDouble::ServiceDouble(QObject* parent) : QAbstractHttpServer(parent) {}

ServiceDouble::~ServiceDouble() = default;

// Succeeds at most once, since port_ other than 0 means the server already listens. Passing port 0
// lets the system choose a free port, which url and baseUrl then report. A failure leaves port_ at
// 0, so listen may be called again.
bool ServiceDouble::listen(quint16 port) {
    if (port_ != 0) return false;
    port_ = QAbstractHttpServer::listen(QHostAddress::LocalHost, port);
    expandFixedRoutes();
    return port_ != 0;
}

bool ServiceDouble::listen(const QSslConfiguration& tls, quint16 port) {
    if (port_ != 0) return false;
    // The TLS configuration has to be in place before the server starts to listen, since that is
    // when the kind of server is chosen. The secure_ flag must be set before expandFixedRoutes,
    // because the expanded bodies contain the scheme.
    sslSetup(tls);
    secure_ = true;
    port_ = QAbstractHttpServer::listen(QHostAddress::LocalHost, port);
    expandFixedRoutes();
    return port_ != 0;
}

QUrl ServiceDouble::baseUrl() const {
    QUrl url;
    url.setScheme(secure_ ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port_);
    return url;
}

QUrl ServiceDouble::url(const QString& pathAndQuery) const { return QUrl(baseUrl().toString() + pathAndQuery); }

// Replaces whatever the route held, be it a Response or a handler. Once the port is known, a body
// with {{baseUrl}} is expanded right away, so the work does not fall into the first request;
// before that, expandFixedRoutes catches up when listen succeeds.
void ServiceDouble::setRoute(const QByteArray& method, const QString& path, Response response) {
    const RouteKey key{method.toUpper(), path};
    const Response& fixed = std::get<Response>(routes_[key] = std::move(response));
    if (port_ != 0 && fixed.expandBaseUrl) expandedBody(key, fixed);
}

void ServiceDouble::expandFixedRoutes() {
    if (port_ == 0) return;
    for (const auto& [key, route] : routes_)
        if (const auto* fixed = std::get_if<Response>(&route); fixed && fixed->expandBaseUrl) expandedBody(key, *fixed);
}

// Keeps one expanded copy of the body per route and returns a reference into that cache. The entry
// holds its own share of the source body, so that buffer cannot be freed and reused; sharing the
// same data therefore proves the body is unchanged. A replaced route or another base URL fails the
// test and is expanded anew.
const QByteArray& ServiceDouble::expandedBody(const RouteKey& key, const Response& fixed) const {
    const QByteArray base = baseUrl().toString().toUtf8();
    Expanded& expanded = expanded_[key];
    if (!expanded.source.isSharedWith(fixed.body) || expanded.base != base)
        expanded = {fixed.body, base, QByteArray(fixed.body).replace("{{baseUrl}}", base)};
    return expanded.body;
}

void ServiceDouble::setHandler(const QByteArray& method, const QString& path, Handler handler) {
    routes_[{method.toUpper(), path}] = std::move(handler);
}

// Prefix routes live in a map of their own and are consulted only when no exact route matches. The
// prefix is compared as plain text, so "/a" also matches "/abc"; end it with "/" to match whole
// path segments.
void ServiceDouble::setPrefixHandler(const QByteArray& method, const QString& prefix, Handler handler) {
    prefixRoutes_[{method.toUpper(), prefix}] = std::move(handler);
}

// Touches exact routes only; a prefix handler covering the same path stays and answers from then
// on. An expanded body left in the cache does no harm, as expandedBody compares it with the new
// source.
void ServiceDouble::removeRoute(const QByteArray& method, const QString& path) {
    routes_.erase({method.toUpper(), path});
}

void ServiceDouble::clearRoutes() {
    routes_.clear();
    prefixRoutes_.clear();
}

bool ServiceDouble::hasRoute(const QByteArray& method, const QString& path) const {
    return routes_.count({method.toUpper(), path}) != 0;
}

// The file is served byte for byte, so a fixture may hold deliberately broken JSON.
bool ServiceDouble::setJsonFixture(const QByteArray& method, const QString& path, const QString& filePath, int status,
                                   QString* error) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(filePath, file.errorString()));
        return false;
    }
    Response response = Response::json(file.readAll(), status);
    response.expandBaseUrl = true;
    setRoute(method, path, std::move(response));
    return true;
}

// Loads all routes or none: they are collected first and put into routes_ only after the last one
// passed. On success they replace routes with the same method and path and leave the others as
// they are. On failure the error names the route by its index, counted from 0.
bool ServiceDouble::loadFixtures(const QString& directory, QString* error) {
    const QString root = QFileInfo(directory).canonicalFilePath();
    if (root.isEmpty() || !QFileInfo(root).isDir()) {
        setError(error, QStringLiteral("%1 is not a directory").arg(directory));
        return false;
    }
    QFile manifestFile(QDir(root).filePath(QStringLiteral("manifest.json")));
    if (!manifestFile.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(manifestFile.fileName(), manifestFile.errorString()));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument manifest = QJsonDocument::fromJson(manifestFile.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        setError(error, QStringLiteral("manifest.json is not JSON: %1 at offset %2")
                            .arg(parseError.errorString())
                            .arg(parseError.offset));
        return false;
    }
    if (!manifest.isObject() || !manifest.object().value(QLatin1String("routes")).isArray()) {
        setError(error, QStringLiteral("manifest.json must be an object with a \"routes\" array"));
        return false;
    }

    // An unlisted key fails the load, so a slip such as "delay" for "delayMs" is reported instead
    // of silently having no effect.
    static const std::set<QString> knownKeys = {"method", "path",    "file",    "json", "body",
                                                "status", "headers", "delayMs", "drop", "contentType"};
    std::vector<std::pair<RouteKey, Response>> loaded;
    std::set<RouteKey> seen;
    const QJsonArray routes = manifest.object().value(QLatin1String("routes")).toArray();
    for (qsizetype index = 0; index < routes.size(); ++index) {
        const auto fail = [&](const QString& reason) {
            setError(error, QStringLiteral("route %1: %2").arg(index).arg(reason));
            return false;
        };
        if (!routes[index].isObject()) return fail(QStringLiteral("is not an object"));
        const QJsonObject route = routes[index].toObject();
        for (auto it = route.begin(); it != route.end(); ++it) {
            if (!knownKeys.count(it.key())) return fail(QStringLiteral("unknown key \"%1\"").arg(it.key()));
        }

        const QByteArray method =
            route.value(QLatin1String("method")).toString(QStringLiteral("GET")).toUtf8().toUpper();
        const QString path = route.value(QLatin1String("path")).toString();
        if (!isValidMethod(method)) return fail(QStringLiteral("bad method \"%1\"").arg(QString::fromUtf8(method)));
        if (!path.startsWith(QLatin1Char('/'))) return fail(QStringLiteral("path must start with \"/\""));
        // The method is already upper-cased and defaults to GET, so an entry with "get" and one
        // without a method collide when their paths are equal.
        if (!seen.insert({method, path}).second)
            return fail(QStringLiteral("%1 %2 is listed twice").arg(QString::fromUtf8(method), path));

        const int sources = int(route.contains(QLatin1String("file"))) + int(route.contains(QLatin1String("json"))) +
                            int(route.contains(QLatin1String("body")));
        const bool drop = route.value(QLatin1String("drop")).toBool(false);
        // A dropped route may do without a body, because nothing of it is sent; every other route
        // needs exactly one source.
        if (sources > 1 || (sources == 0 && !drop))
            return fail(QStringLiteral("needs exactly one of \"file\", \"json\" or \"body\""));

        Response response;
        if (route.contains(QLatin1String("file"))) {
            const QString relative = route.value(QLatin1String("file")).toString();
            if (relative.isEmpty() || QDir::isAbsolutePath(relative))
                return fail(QStringLiteral("\"file\" must be a path relative to the fixture directory"));
            // Resolved through links, so neither ".." nor a link can reach outside the directory.
            const QFileInfo info(QDir(root).filePath(relative));
            const QString resolved = info.canonicalFilePath();
            if (resolved.isEmpty() || !info.isFile())
                return fail(QStringLiteral("file %1 does not exist").arg(relative));
            // The "/" after root matters: without it, a neighbour such as "fixtures-old" would
            // pass as being inside "fixtures".
            if (!resolved.startsWith(root + QLatin1Char('/')))
                return fail(QStringLiteral("file %1 is outside the fixture directory").arg(relative));
            QFile file(resolved);
            if (!file.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("cannot read %1: %2").arg(relative, file.errorString()));
            response.body = file.readAll();
            response.contentType = contentTypeForFile(info);
        } else if (route.contains(QLatin1String("json"))) {
            const QJsonValue json = route.value(QLatin1String("json"));
            if (json.isObject()) response.body = QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
            else if (json.isArray()) response.body = QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
            else return fail(QStringLiteral("\"json\" must be an object or an array"));
        } else if (route.contains(QLatin1String("body"))) {
            if (!route.value(QLatin1String("body")).isString()) return fail(QStringLiteral("\"body\" must be text"));
            response.body = route.value(QLatin1String("body")).toString().toUtf8();
            response.contentType = "text/plain; charset=utf-8";
        }

        if (route.contains(QLatin1String("contentType"))) {
            if (!route.value(QLatin1String("contentType")).isString())
                return fail(QStringLiteral("\"contentType\" must be text"));
            response.contentType = route.value(QLatin1String("contentType")).toString().toUtf8();
        }
        // Decided after "contentType" has had its say, so that key can switch the {{baseUrl}}
        // replacement on for a text body or off for a JSON file. Only the beginning is compared,
        // so "application/json; charset=utf-8" counts too.
        response.expandBaseUrl = response.contentType.startsWith("application/json");

        const QJsonValue status = route.value(QLatin1String("status"));
        if (!status.isUndefined()) {
            // For a fraction toInt gives 0, so 200.5 differs from its whole number and is refused.
            // Text such as "200" already fails isDouble.
            if (!status.isDouble() || status.toDouble() != double(status.toInt()) || status.toInt() < 100 ||
                status.toInt() > 599)
                return fail(QStringLiteral("\"status\" must be a whole number from 100 to 599"));
            response.status = status.toInt();
        }
        const QJsonValue delay = route.value(QLatin1String("delayMs"));
        if (!delay.isUndefined()) {
            // A fraction is not a whole number, so toInt(-1) gives -1 for 1.5 and the same test
            // refuses it along with negative delays.
            if (!delay.isDouble() || delay.toInt(-1) < 0)
                return fail(QStringLiteral("\"delayMs\" must be a whole number of milliseconds"));
            response.delayMs = delay.toInt();
        }
        response.drop = drop;
        const QJsonValue headers = route.value(QLatin1String("headers"));
        if (!headers.isUndefined()) {
            if (!headers.isObject()) return fail(QStringLiteral("\"headers\" must be an object of texts"));
            const QJsonObject object = headers.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                const QPair<QByteArray, QByteArray> header{it.key().toUtf8(), it.value().toString().toUtf8()};
                if (!it.value().isString() || !isSafeHeader(header))
                    return fail(QStringLiteral("header \"%1\" must be a single line of text").arg(it.key()));
                response.headers.append(header);
            }
        }
        loaded.emplace_back(RouteKey{method, path}, std::move(response));
    }

    for (auto& [key, response] : loaded) routes_[key] = std::move(response);
    return true;
}

// Counts the requests held in requests_, including those that came before the call, and not just
// new ones. The nested event loop lets the server go on working while the caller waits. A request
// counts as soon as it is recorded, so a delayed answer to it may still be outstanding on return.
bool ServiceDouble::waitForRequests(std::size_t count, int timeoutMs) {
    if (requests_.size() >= count) return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &ServiceDouble::requestReceived, &loop, [&] {
        if (requests_.size() >= count) loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    return requests_.size() >= count;
}

bool ServiceDouble::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    Request recorded;
    recorded.method = methodName(request.method());
    const QUrl url = request.url();
    // Routes are matched against the decoded path, so "/a%20b" finds a route for "/a b". The raw
    // path and query are kept beside it for tests that care how the client encoded them.
    recorded.path = url.path(QUrl::FullyDecoded);
    recorded.rawPath = url.path(QUrl::FullyEncoded).toUtf8();
    recorded.rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& [key, value] : items) recorded.queryItems.append({key, value});
    recorded.headers = request.headers();
    recorded.body = request.body();
    recorded.connection = connectionNumber(socket);
    if (const auto* tls = qobject_cast<const QSslSocket*>(socket))
        recorded.protocol = tls->sslConfiguration().nextNegotiatedProtocol();

    // Recorded and announced before answering, so a handler already finds its own request in the
    // list. The local copy is what gets passed on, so it stays valid even if requests_ changes
    // meanwhile.
    requests_.push_back(recorded);
    emit requestReceived(int(requests_.size() - 1));
    deliver(socket, recorded, answerFor(recorded));
    return true;
}

void ServiceDouble::missingHandler(const QHttpServerRequest&, QTcpSocket*) {
    // Every request gets an answer from handleRequest (a 404 when no route matches).
}

// An exact route always beats a prefix route. The method must match too: a HEAD request does not
// fall back to the GET route. Without a match the client gets a 404 naming method and path, and a
// std::exception from a handler becomes a 500 with its text, so a mistake in a test shows up in
// the answer.
ServiceDouble::Response ServiceDouble::answerFor(const Request& request) const {
    const auto found = routes_.find({request.method, request.path});
    Handler handler;
    if (found != routes_.end()) {
        if (const auto* fixed = std::get_if<Response>(&found->second)) {
            if (!fixed->expandBaseUrl) return *fixed;
            // The copy takes the cached expanded body, and its flag is cleared so that write does
            // not search the whole body a second time.
            Response response = *fixed;
            response.body = expandedBody(found->first, *fixed);
            response.expandBaseUrl = false;
            return response;
        }
        // A copy, so a handler may change the routes while it runs.
        handler = std::get<Handler>(found->second);
    } else {
        // The longest matching prefix wins: with "/a/" and "/a/b/" set, "/a/b/c" goes to the
        // second. Starting at -1 lets even an empty prefix, which has length 0, match.
        qsizetype longest = -1;
        for (const auto& [key, prefixHandler] : prefixRoutes_) {
            if (key.first == request.method && request.path.startsWith(key.second) && key.second.size() > longest) {
                longest = key.second.size();
                handler = prefixHandler;
            }
        }
    }
    if (!handler) {
        const QString message =
            QStringLiteral("No route for %1 %2").arg(QString::fromUtf8(request.method), request.path);
        return Response::json(QJsonDocument(QJsonObject{{QStringLiteral("message"), message}}), 404);
    }
    try {
        return handler(request);
    } catch (const std::exception& error) {
        const QString message = QStringLiteral("Handler failed: %1").arg(QString::fromUtf8(error.what()));
        return Response::json(QJsonDocument(QJsonObject{{QStringLiteral("message"), message}}), 500);
    }
}

// Answers at once when there is neither a delay nor a drop; otherwise a timer does it later with
// its own copy of the response. The socket may be deleted in the meantime, hence the QPointer. A
// drop without delay still passes through the timer, with 0 ms.
void ServiceDouble::deliver(QTcpSocket* socket, const Request& request, const Response& response) {
    const bool head = request.method == "HEAD";
    const bool close = request.header("Connection").toLower().contains("close");
    // A drop is always deferred: aborting the socket while the server is still inside its read
    // handler would pull the connection from under it.
    if (response.delayMs <= 0 && !response.drop) {
        write(socket, response, head, close);
        return;
    }
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(std::max(0, response.delayMs), Qt::PreciseTimer, this, [this, guarded, response, head, close] {
        if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) return;  // the client gave up meanwhile
        if (response.drop && response.ending == Response::Ending::close) guarded->disconnectFromHost();
        else if (response.drop) guarded->abort();
        else write(guarded, response, head, close);
    });
}

// Writes a misbehaving answer's body as its Response asks (in pieces as the socket drains, or
// one byte at a time), then ends it the asked way. Lives as a child of its socket, so it stops
// when the client goes away.
class ServiceDouble::Transmission : public QObject {
public:
    Transmission(QTcpSocket* socket, QByteArray body, const Response& response, bool close)
        : QObject(socket), socket_(socket), body_(std::move(body)), response_(response), close_(close) {
        const qint64 whole = body_.size() + std::max<qint64>(0, response.fillerBytes);
        // The number of bytes that will really go out: body plus filler, cut off at sentBytes if
        // that is given. A 10-byte body with 100 bytes of filler and sentBytes 50 gives 50; a
        // limit beyond 110 changes nothing.
        total_ = response.sentBytes >= 0 ? std::min(response.sentBytes, whole) : whole;
    }

    // Either the ticker sends single bytes, or each bytesWritten signal calls for more. An empty
    // body always takes the second way, where the first pump goes straight to end.
    void start() {
        if (response_.trickleMs > 0 && total_ > 0) {
            connect(&ticker_, &QTimer::timeout, this, [this] {
                send(1);
                if (position_ >= total_) {
                    ticker_.stop();
                    end();
                }
            });
            ticker_.start(response_.trickleMs);
            return;
        }
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] { pump(); });
        pump();
    }

private:
    static constexpr qint64 kPiece = 64 * 1024;
    static constexpr qint64 kHighWater = 256 * 1024;

    // Refills the socket up to kHighWater and returns; the next bytesWritten signal continues. So
    // a slow reader leaves at most about 320 KiB queued, however large the answer is.
    void pump() {
        while (position_ < total_ && socket_->bytesToWrite() < kHighWater) send(kPiece);
        if (position_ >= total_) end();
    }

    // Sends the next count bytes of the body followed by filler. At position 4 of a 10-byte body,
    // a count of 16 takes 6 body bytes and 10 times 'x'. It is called only while bytes remain,
    // since a chunk of size 0 would end a chunked body early.
    void send(qint64 count) {
        count = std::min(count, total_ - position_);
        QByteArray piece;
        piece.reserve(count);
        if (position_ < body_.size()) piece.append(body_.mid(position_, std::min(count, body_.size() - position_)));
        piece.append(count - piece.size(), 'x');
        position_ += count;
        if (response_.framing == Response::Framing::chunked)
            socket_->write(QByteArray::number(count, 16) + "\r\n" + piece + "\r\n");
        else socket_->write(piece);
    }

    void end() {
        // This object stays connected until the socket goes, and on a kept-alive connection the
        // bytes of later answers call pump again. Without this guard each such signal would end
        // the answer once more, for example by writing another closing chunk into a later one.
        if (ended_) return;
        ended_ = true;
        switch (response_.ending) {
            case Response::Ending::complete:
                // Only a complete answer gets the closing chunk; with any other ending a chunked
                // body remains visibly unfinished.
                if (response_.framing == Response::Framing::chunked) socket_->write("0\r\n\r\n");
                if (close_ || response_.framing == Response::Framing::untilClose) socket_->disconnectFromHost();
                break;
            case Response::Ending::close: socket_->disconnectFromHost(); break;
            case Response::Ending::drop:
                // Reset once the client has had time to read what was sent, so it sees the answer
                // begin and then break off; never from inside the socket's own signal.
                QTimer::singleShot(50, this, [this] { socket_->abort(); });
                break;
            case Response::Ending::stall: break;
        }
    }

    QTcpSocket* socket_;
    QByteArray body_;
    Response response_;
    bool close_;
    qint64 total_ = 0;
    qint64 position_ = 0;
    bool ended_ = false;
    QTimer ticker_;
};

// Puts the answer on the wire in one of three ways: raw wire bytes as they are, a misbehaving body
// through a Transmission, or an ordinary head and body written directly. The close argument is the
// client's own wish from its Connection header.
void ServiceDouble::write(QTcpSocket* socket, const Response& response, bool head, bool close) {
    if (!response.wire.isEmpty()) {
        socket->write(response.wire);
        switch (response.ending) {
            case Response::Ending::complete:
                if (close) socket->disconnectFromHost();
                break;
            case Response::Ending::close: socket->disconnectFromHost(); break;
            case Response::Ending::drop: {
                // This timer belongs to the server and not to the socket, so it can outlive the
                // connection and has to check that the socket still exists.
                QPointer<QTcpSocket> guarded(socket);
                QTimer::singleShot(50, this, [guarded] {
                    if (guarded) guarded->abort();
                });
                break;
            }
            case Response::Ending::stall: break;
        }
        return;
    }
    QByteArray body = response.body;
    // The flag is still set here only for answers from handlers; answerFor has already expanded
    // the ones from fixed routes.
    if (response.expandBaseUrl) body.replace("{{baseUrl}}", baseUrl().toString().toUtf8());
    // HTTP allows no body with 1xx, 204 and 304. A client would take any bytes sent after such a
    // head for the start of the next answer, so body, length and default content type are all left
    // out.
    const bool bodiless = response.status / 100 == 1 || response.status == 204 || response.status == 304;
    const bool misbehaves = response.framing != Response::Framing::contentLength || response.announcedLength >= 0 ||
                            response.sentBytes >= 0 || response.ending != Response::Ending::complete ||
                            response.trickleMs > 0 || response.fillerBytes > 0;
    const bool untilClose = response.framing == Response::Framing::untilClose;

    QByteArray answer =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    // A Content-Type among the response's own headers takes the place of contentType, so the
    // header is not sent twice.
    const bool typeGiven = std::any_of(response.headers.begin(), response.headers.end(),
                                       [](const auto& header) { return sameName(header.first, "Content-Type"); });
    if (!typeGiven && !response.contentType.isEmpty() && !bodiless)
        answer += "Content-Type: " + response.contentType + "\r\n";
    for (const auto& header : response.headers) {
        // The framing headers are the double's own: a wrong length would hang the client.
        if (!isSafeHeader(header) || sameName(header.first, "Content-Length") || sameName(header.first, "Connection") ||
            sameName(header.first, "Transfer-Encoding"))
            continue;
        answer += header.first + ": " + header.second + "\r\n";
    }
    if (!bodiless) {
        if (response.framing == Response::Framing::chunked) {
            answer += "Transfer-Encoding: chunked\r\n";
        } else if (!untilClose) {
            // An announced length wins even when it is wrong, which is what shortBody and
            // silentAfterHeaders rely on. Otherwise it is the full size including filler, even if
            // sentBytes stops the sending earlier.
            const qint64 length = response.announcedLength >= 0
                                      ? response.announcedLength
                                      : body.size() + std::max<qint64>(0, response.fillerBytes);
            answer += "Content-Length: " + QByteArray::number(length) + "\r\n";
        }
    }
    answer += close || untilClose ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    answer += "\r\n";
    // A HEAD request gets the same head, length included, but never a body, so no Transmission is
    // started for it.
    if (misbehaves && !bodiless && !head) {
        socket->write(answer);
        (new Transmission(socket, std::move(body), response, close))->start();
        return;
    }
    socket->write(answer);
    // The body as it is, written apart from the head: the socket keeps the bytes it is given
    // rather than a copy of them (the demo's feed is 42 MB).
    if (!bodiless && !head) socket->write(body);
    // disconnectFromHost first lets the socket send what is still queued, so the body just written
    // arrives complete.
    if (close) socket->disconnectFromHost();
}

// Numbers each connection when its first request arrives. An unset property reads as 0, so 0
// stands for "not numbered yet" and the increment comes before the use. Two requests recorded with
// the same number show that the client reused its connection.
int ServiceDouble::connectionNumber(QTcpSocket* socket) {
    int number = socket->property(connectionProperty).toInt();
    if (number == 0) {
        number = ++connections_;
        socket->setProperty(connectionProperty, number);
    }
    return number;
}

#include "moc_ServiceDouble.cpp"
