#pragma once

// The local service double: an HTTP server on loopback that answers from routes set in code or
// loaded from fixture files, and records every request it receives. Tests talk to it over real
// sockets; the demo backend serves a fixture directory with it.

#include <functional>
#include <map>
#include <utility>
#include <variant>
#include <vector>

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QJsonDocument;
class QTcpSocket;

class ServiceDouble : public QAbstractHttpServer {
    Q_OBJECT

public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    // One request as it arrived.
    struct Request {
        QByteArray method;  // "GET", "POST", ...; "UNKNOWN" for a method the server does not know
        QString path;       // decoded, without the query
        QByteArray rawQuery;  // as sent, without the '?' (empty when there was none)
        QList<QPair<QString, QString>> queryItems;  // decoded, in order
        HeaderList headers;  // in the order received, names as sent
        QByteArray body;
        int connection = 0;  // which connection carried it (1, 2, ... in order of arrival)

        // First value of the header (name compared case-insensitively); empty when absent.
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
        // First value of the query item; empty when absent.
        QString queryItem(const QString& name) const;
    };

    // What a route answers. The default is 200 with an empty JSON-typed body.
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";  // empty: no Content-Type header
        HeaderList headers;  // extra headers; a Content-Type here replaces contentType
        int delayMs = 0;     // answer (or drop) only after this long, without blocking the event loop
        bool drop = false;   // close the connection without any HTTP answer
        // Replace "{{baseUrl}}" in the body with the double's base URL when answering, so fixture
        // bodies can point at media served by the same double whatever its port.
        bool expandBaseUrl = false;

        static Response json(const QByteArray& body, int status = 200);
        static Response json(const QJsonDocument& document, int status = 200);
        static Response bytes(const QByteArray& body, const QByteArray& contentType, int status = 200);
        static Response empty(int status);
        static Response dropped(int delayMs = 0);

        Response& withHeader(const QByteArray& name, const QByteArray& value);
        Response& withDelay(int milliseconds);
    };

    using Handler = std::function<Response(const Request&)>;

    explicit ServiceDouble(QObject* parent = nullptr);
    ~ServiceDouble() override;

    // Listens on 127.0.0.1; port 0 picks a free port. False when the port cannot be bound or
    // the double already listens.
    bool listen(quint16 port = 0);
    quint16 port() const { return port_; }
    QUrl baseUrl() const;  // http://127.0.0.1:PORT
    QUrl url(const QString& pathAndQuery) const;  // baseUrl plus "/path?query"

    // Routes are matched on the method (case-insensitive) and the exact decoded path. Setting a
    // route again replaces it.
    void setRoute(const QByteArray& method, const QString& path, Response response);
    void setHandler(const QByteArray& method, const QString& path, Handler handler);
    void removeRoute(const QByteArray& method, const QString& path);
    void clearRoutes();
    bool hasRoute(const QByteArray& method, const QString& path) const;

    // Serves a JSON file (read now) as the route's body. False, with the reason in error, when
    // the file cannot be read.
    bool setJsonFixture(const QByteArray& method, const QString& path, const QString& filePath, int status = 200,
                        QString* error = nullptr);

    // Loads every route of a fixture directory from its "manifest.json":
    //   {"routes": [{"method": "GET", "path": "/account", "file": "account.json"}, ...]}
    // Each route takes exactly one of "file" (relative to the directory, never outside it),
    // "json" (an inline JSON value) or "body" (inline text), and optionally "status",
    // "contentType" (guessed from the file's extension otherwise), "headers" (object of strings),
    // "delayMs" and "drop". JSON bodies expand "{{baseUrl}}". Nothing is loaded when any route
    // is wrong; error says which and why.
    bool loadFixtures(const QString& directory, QString* error = nullptr);

    // Every request received, in order of arrival.
    const std::vector<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    // Spins the event loop until at least count requests were recorded or the time is up.
    bool waitForRequests(std::size_t count, int timeoutMs = 5000);

signals:
    void requestReceived(int index);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    using Route = std::variant<Response, Handler>;
    using RouteKey = std::pair<QByteArray, QString>;

    Response answerFor(const Request& request) const;
    void deliver(QTcpSocket* socket, const Request& request, const Response& response);
    void write(QTcpSocket* socket, const Response& response, bool head, bool close);
    int connectionNumber(QTcpSocket* socket);

    quint16 port_ = 0;
    std::map<RouteKey, Route> routes_;
    std::vector<Request> requests_;
    int connections_ = 0;
};
