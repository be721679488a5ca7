#pragma once

// The application runs as one instance per user: when the browser sends the person back
// through the "tavlio:" scheme, the operating system starts a second instance with that
// address; it hands the address over to the running instance through a local socket and
// exits. The socket lives in the user's private runtime folder (mode 0700), so no other user
// can listen in its place or talk to it. The running instance delivers what it receives to
// the waiting web authentication session.

#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QLocalServer;

namespace SingleInstance {

// The address of the socket: "<runtime folder>/<name>.socket". Empty when there is no
// private runtime folder.
QString socketPath(const QString& name = QStringLiteral("tavlio"));

// The first "<scheme>:" argument, if any.
std::optional<QUrl> callbackArgument(const QStringList& arguments, const QString& scheme = QStringLiteral("tavlio"));

// Hands url to the instance listening at path; true once it has taken it.
bool forward(const QUrl& url, const QString& path = socketPath(), int timeoutMs = 3000);

// The running instance's end: accepts addresses of its scheme (one per connection, at most
// 64 KiB) and hands each to WebAuthSession::deliver.
class Server : public QObject {
    Q_OBJECT

public:
    explicit Server(QString scheme = QStringLiteral("tavlio"), QObject* parent = nullptr);
    ~Server() override;

    // Listens at path; a socket left behind by a crashed instance is replaced, one answered by
    // a running instance is not. False when nothing could be listened on.
    bool listen(const QString& path = socketPath());
    QString path() const;

signals:
    void received(const QUrl& url);

private:
    void accept();

    QString scheme_;
    QLocalServer* server_;
};

}  // namespace SingleInstance
