#include "Integrations/SingleInstance.hpp"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include "Foundation/Console.hpp"
#include "Integrations/WebAuthSession.hpp"

namespace SingleInstance {

namespace {
constexpr qint64 kMaximumMessage = 64 * 1024;

bool isCallbackUrl(const QUrl& url, const QString& scheme) {
    return url.isValid() && url.scheme().compare(scheme, Qt::CaseInsensitive) == 0;
}
}  // namespace

QString socketPath(const QString& name) {
    // Qt creates the runtime folder with mode 0700 and refuses one owned by someone else.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(name + QStringLiteral(".socket"));
}

std::optional<QUrl> callbackArgument(const QStringList& arguments, const QString& scheme) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(scheme + QLatin1Char(':'), Qt::CaseInsensitive)) continue;
        const QUrl url(arguments[i], QUrl::StrictMode);
        if (isCallbackUrl(url, scheme)) return url;
    }
    return std::nullopt;
}

bool forward(const QUrl& url, const QString& path, int timeoutMs) {
    if (path.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(url.toString(QUrl::FullyEncoded).toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The running instance closes the connection once it has read the address.
    socket.waitForDisconnected(timeoutMs);
    return true;
}

Server::Server(QString scheme, QObject* parent)
    : QObject(parent), scheme_(std::move(scheme)), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &Server::accept);
    connect(this, &Server::received, this, [](const QUrl& url) { WebAuthSession::deliver(url); });
}

Server::~Server() = default;

QString Server::path() const { return server_->fullServerName(); }

bool Server::listen(const QString& path) {
    if (path.isEmpty()) return false;
    // Qt would replace a socket in use without a word; ask first whether anyone answers there.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(500)) return false;  // another instance is running
    QLocalServer::removeServer(path);               // left behind by one that crashed
    return server_->listen(path);
}

void Server::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guarded(socket);
        auto readLine = [this, guarded] {
            if (!guarded) return;
            if (guarded->bytesAvailable() > kMaximumMessage) {
                guarded->abort();
                return;
            }
            if (!guarded->canReadLine()) return;
            const QByteArray line = guarded->readLine(kMaximumMessage).trimmed();
            guarded->disconnectFromServer();
            const QUrl url(QString::fromUtf8(line), QUrl::StrictMode);
            if (isCallbackUrl(url, scheme_)) emit received(url);
            else Console::print("Ignored a message on the instance socket that is not a sign-in callback");
        };
        connect(socket, &QLocalSocket::readyRead, this, readLine);
        readLine();
    }
}

}  // namespace SingleInstance

#include "moc_SingleInstance.cpp"
