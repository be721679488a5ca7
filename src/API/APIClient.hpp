#pragma once

// The one client of the service's HTTPS JSON API. An endpoint function is one statement: a
// plain Request value and the type of its answer, handed on as the pipeline's own task,
//
//     QCoro::Task<LessonCompletions> API::Lessons::completions(QString lessonId) {
//         return APIClient::fetch<LessonCompletions>(
//             {.path = APIClient::path("/lessons/", lessonId, "/completions"), .query = {{"limit", "20"}}});
//     }
//
// and every failure reaches its caller unchanged. (Returned, not `co_return co_await`: GCC 12
// destroys a braced temporary inside a co_await expression twice.) The steps of a request
// (prepare, exchange, failure mapping) are separate, so uploads and downloads reuse them rather
// than copy them.

#include <concepts>
#include <exception>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QUrl>
#include <qcoro6/qcoro/qcorotask.h>

#include "API/AuthHooks.hpp"
#include "API/BackendError.hpp"
#include "API/Exchange.hpp"
#include "API/HTTPMethod.hpp"
#include "Codec/Wire.hpp"

namespace APIClient {

// A short list an endpoint writes as a braced list in its one statement: {{"limit", "20"}}.
// One constructor per count rather than std::initializer_list, whose array GCC 12 cannot
// place inside a co_await expression.
template <class Item>
class ShortList {
public:
    ShortList() = default;
    ShortList(Item a) { items_.push_back(std::move(a)); }  // NOLINT: converts, as a braced list does
    ShortList(Item a, Item b) : ShortList(std::move(a)) { items_.push_back(std::move(b)); }
    ShortList(Item a, Item b, Item c) : ShortList(std::move(a), std::move(b)) { items_.push_back(std::move(c)); }
    ShortList(Item a, Item b, Item c, Item d) : ShortList(std::move(a), std::move(b), std::move(c)) {
        items_.push_back(std::move(d));
    }
    ShortList(Item a, Item b, Item c, Item d, Item e)
        : ShortList(std::move(a), std::move(b), std::move(c), std::move(d)) {
        items_.push_back(std::move(e));
    }
    ShortList(Item a, Item b, Item c, Item d, Item e, Item f)
        : ShortList(std::move(a), std::move(b), std::move(c), std::move(d), std::move(e)) {
        items_.push_back(std::move(f));
    }

    ShortList& add(Item item) {
        items_.push_back(std::move(item));
        return *this;
    }
    const std::vector<Item>& items() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    bool empty() const { return items_.empty(); }

private:
    std::vector<Item> items_;
};

// The query of a request, its items in the endpoint's order: `.query = {{"limit", "20"}}`.
// Absent (no items, the default) leaves the URL without a query; Query::empty() is a present,
// empty query ("?" and nothing).
class Query : public ShortList<std::pair<QString, QString>> {
public:
    using ShortList::ShortList;
    static Query empty() {
        Query query;
        query.present_ = true;
        return query;
    }
    bool isPresent() const { return present_ || !ShortList::empty(); }
    // An item the endpoint sends only when its argument is present (an empty text included).
    Query& addIfPresent(QString name, const std::optional<QString>& value) {
        if (value) add({std::move(name), *value});
        return *this;
    }

private:
    bool present_ = false;
};

using Headers = ShortList<std::pair<QByteArray, QByteArray>>;

// A request body, encoded when the request is prepared: a record as JSON (body(record)), or
// bytes of another kind with their content type (rawBody, for multipart uploads).
struct Body {
    std::function<JSONValue()> json;  // set for a record
    QByteArray bytes;                 // otherwise sent as they are
    QByteArray contentType = "application/json";
    std::string typeName;  // for diagnostics
};

template <class T>
Body body(T value) {
    return Body{[value = std::move(value)] { return codec::encodeToValue(value); },
                {},
                "application/json",
                codec::typeName<T>()};
}

inline Body rawBody(QByteArray bytes, QByteArray contentType, std::string typeName) {
    return Body{{}, std::move(bytes), std::move(contentType), std::move(typeName)};
}

// A request path. Only two things become one: a string literal, taken as written, and the
// result of path(), whose every other argument is one percent-encoded segment. Text from
// anywhere else (an id, a user's input) cannot be a path by itself, so no endpoint can forget
// to encode it.
class Path {
public:
    template <std::size_t N>
    Path(const char (&literal)[N]) : text_(QString::fromUtf8(literal, static_cast<qsizetype>(N - 1))) {}  // NOLINT

    const QString& text() const { return text_; }
    bool operator==(const Path&) const = default;

private:
    explicit Path(QString text) : text_(std::move(text)) {}
    template <class... Parts>
    friend Path path(const Parts&... parts);
    QString text_;
};

// One dynamic path segment (an id) percent-encoded as a single segment, "/" included: the
// Foundation rule. Fails with BackendError before anything is sent for "", "." and "..".
QString segment(const QString& id);

namespace detail {
QString encodedSegment(std::string_view id);

template <std::size_t N>
void appendPathPart(QString& out, const char (&literal)[N]) {
    out += QString::fromUtf8(literal, static_cast<qsizetype>(N - 1));
}
inline void appendPathPart(QString& out, const QString& id) { out += segment(id); }
inline void appendPathPart(QString& out, std::string_view id) { out += encodedSegment(id); }
template <std::integral I>
requires(!std::same_as<I, bool> && !std::same_as<I, char>) void appendPathPart(QString& out, I number) {
    out += QString::number(number);
}
}  // namespace detail

// path("/lessons/", lessonId, "/completions"): string literals as written, every other
// argument (text or a number) one encoded segment.
template <class... Parts>
Path path(const Parts&... parts) {
    QString text;
    (detail::appendPathPart(text, parts), ...);
    return Path(std::move(text));
}

// What an endpoint asks of the service. headers: added after the pipeline's own, replacing
// any of the same name.
struct Request {
    HTTPMethod method = HTTPMethod::GET;
    Path path;
    Query query;
    std::optional<Body> body;
    Headers headers;
    // The pipeline's own parts a request may go without: a request whose token is optional is
    // sent without "Authorization" when no token comes back, whatever its path, instead of
    // failing before it is sent; one without the time zone has no "Timezone" header.
    bool tokenOptional = false;
    bool sendsTimeZone = true;
};

inline constexpr double requestTimeout = 60.0;  // seconds without data before a request times out

// The pipeline's limits (body size, inactivity time-out, overall deadline, redirects); tests
// make them small. Read on the main thread at the start of each request.
const Limits& limits();
void setLimits(const Limits& limits);

// The request prepared for the exchange, and what the later steps need of it.
struct Prepared {
    Outgoing outgoing;
    QUrl url;             // the request URL, with its query
    QElapsedTimer clock;  // started with the request (monotonic)
};

// Prepare: the base URL, the URL with path and query, the fixed headers, the bearer token
// (a private path without one fails here with "No auth token available", unless the request's
// token is optional) and the encoded body.
QCoro::Task<Prepared> prepare(Request request);

// The whole pipeline: prepare, exchange once through the shared session, and map a failure.
// Returns the body of a 2xx answer (possibly empty); empty at design-time previews.
QCoro::Task<QByteArray> request(Request request);

// An endpoint with a typed answer: the request, then decode with diagnostics.
template <class T>
QCoro::Task<T> fetch(Request request);

// An endpoint whose answer is large (the lessons feed, the account snapshot): as fetch, but the
// body is decoded on a worker thread, so the window stays responsive while it is. The caller
// resumes on its own thread with the value, or with the decoding failure, printed and reported
// there as fetch's is.
template <class T>
QCoro::Task<T> fetchDecodedAside(Request request);

// An endpoint whose answer has no body worth reading.
QCoro::Task<void> send(Request request);

// Failure mapping of an answer outside 200 to 299: the sign-out after a 404 on "/users", the
// diagnostics block, the report, then BackendError or UsernameError thrown. Never returns. The
// body is read on a worker thread, and for its texts only when it is no larger than the
// diagnostics inspect (codec::diagnostics::kMaxInspectedBytes).
QCoro::Task<void> throwRejection(Request request, Prepared prepared, Answer answer);

// Failure mapping of a failed exchange: for a request with a body, the diagnostics block; the
// caller then rethrows the error unchanged.
void noteTransportFailure(const Request& request, const TransportError& error);

// Wiring of the services the pipeline calls (they register themselves when created).
void setIdTokenSource(IdTokenSource* source);
void setAuthFailureSignOut(AuthFailureSignOut* signOut);

namespace detail {
// What decoding a body into typeName threw, wherever it was caught: a decoding error is dumped
// to the console and reported, another error printed; then it is rethrown unchanged.
[[noreturn]] void rethrowDecodingFailure(const std::exception_ptr& failure, const std::string& typeName,
                                         const QByteArray& bytes);
}  // namespace detail

// Decodes a service body into T with the service's key and date rules, within the memory an
// answer may take (Limits::decodeBudget). A decoding error is dumped to the console, reported,
// and rethrown unchanged.
template <class T>
T decode(const QByteArray& bytes) {
    try {
        return codec::decode<T>(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                static_cast<std::size_t>(limits().decodeBudget()));
    } catch (...) {
        detail::rethrowDecodingFailure(std::current_exception(), codec::typeName<T>(), bytes);
    }
}

template <class T>
QCoro::Task<T> fetch(Request request) {
    const QByteArray bytes = co_await APIClient::request(std::move(request));
    co_return decode<T>(bytes);
}

namespace detail {
// Runs the decoding of a body of so many bytes on a thread of the global pool; the caller resumes
// on its own thread once it has ended. Nothing it throws may leave it.
QCoro::Task<void> decodeOnWorkerThread(std::function<void()> decoding, qsizetype bytes);
}  // namespace detail

template <class T>
QCoro::Task<T> fetchDecodedAside(Request request) {
    const QByteArray bytes = co_await APIClient::request(std::move(request));
    // The worker holds what it needs by value: the caller may be gone by the time it ends.
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr failure;
    };
    auto outcome = std::make_shared<Outcome>();
    // Named, not written inside the co_await (GCC 12 destroys such a temporary twice).
    std::function<void()> decoding = [outcome, bytes, budget = static_cast<std::size_t>(limits().decodeBudget())] {
        try {
            outcome->value.emplace(
                codec::decode<T>(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), budget));
        } catch (...) {
            outcome->failure = std::current_exception();
        }
    };
    co_await detail::decodeOnWorkerThread(std::move(decoding), bytes.size());
    if (outcome->failure) detail::rethrowDecodingFailure(outcome->failure, codec::typeName<T>(), bytes);
    co_return std::move(*outcome->value);
}

}  // namespace APIClient
