#include "Integrations/SingleInstance.hpp"

#include <QDeadlineTimer>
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
// The longest link that goes over the socket, as sent (line breaks and backslashes escaped).
constexpr qint64 kMaximumMessage = 64 * 1024;
// What the running instance answers once it has a link.
constexpr QByteArrayView kTaken = "taken\n";

// A link as one line: its line breaks and backslashes escaped, so that whatever it holds
// arrives as it was.
QByteArray encodedLink(const QString& link) {
    QByteArray line;
    const QByteArray text = link.toUtf8();
    line.reserve(text.size() + 1);
    for (const char c : text) {
        if (c == '\\') line += "\\\\";
        else if (c == '\n') line += "\\n";
        else if (c == '\r') line += "\\r";
        else line += c;
    }
    return line;
}

// The link a line carries; nothing when the line is not one that encodedLink makes.
std::optional<QString> decodedLink(const QByteArray& line) {
    QByteArray text;
    text.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            text += line[i];
            continue;
        }
        if (++i == line.size()) return std::nullopt;
        if (line[i] == '\\') text += '\\';
        else if (line[i] == 'n') text += '\n';
        else if (line[i] == 'r') text += '\r';
        else return std::nullopt;
    }
    if (!QUtf8StringView(text).isValidUtf8()) return std::nullopt;
    return QString::fromUtf8(text);
}

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Why a link of scheme is of no use as an address; empty when it is one. Never quotes the link:
// a callback carries tokens.
std::string linkProblem(const QString& link, const QString& scheme) {
    for (qsizetype i = 0; i < link.size(); ++i) {
        const QChar c = link[i];
        if (c == u'\n' || c == u'\r') return "it holds a line break";
        if (c.isSpace()) return "it holds a space";
        if (c.category() == QChar::Other_Control) return "it holds a control character";
        if (c == u'%' && !(i + 2 < link.size() && isHexDigit(link[i + 1]) && isHexDigit(link[i + 2])))
            return "it holds a '%' not followed by two hexadecimal digits";
    }
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(scheme, Qt::CaseInsensitive) != 0) return "it is not a valid address";
    return {};
}
}  // namespace

QString socketPath(const QString& name) {
    // Qt creates the runtime folder with mode 0700 and refuses one owned by someone else.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(name + QStringLiteral(".socket"));
}

std::optional<QString> linkArgument(const QStringList& arguments, const QString& scheme) {
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith(scheme + QLatin1Char(':'), Qt::CaseInsensitive)) return arguments[i];
    return std::nullopt;
}

Handover handOver(const QString& link, const QString& path, int timeoutMs) {
    using Outcome = Handover::Outcome;
    if (path.isEmpty()) return {Outcome::noRunningApp, {}};
    const QByteArray line = encodedLink(link);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) {
        const auto error = socket.error();
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
            return {Outcome::noRunningApp, {}};
        return {Outcome::failed, "The running Tavlio could not be reached: " + socket.errorString().toStdString()};
    }
    // Checked once an instance is known to run: with none, this launch takes the link itself.
    if (line.size() > kMaximumMessage)
        return {Outcome::failed, "The link is too long to hand to the running Tavlio (" +
                                     std::to_string(line.size()) + " bytes; at most 64 KiB)"};
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return {Outcome::failed, "The link could not be sent to the running Tavlio: " + socket.errorString().toStdString()};
    QDeadlineTimer deadline(timeoutMs);
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return {Outcome::failed, "The running Tavlio did not take the link (" +
                                         (socket.state() == QLocalSocket::ConnectedState
                                              ? "no answer within " + std::to_string(timeoutMs / 1000) + " s"
                                              : std::string("it closed the connection")) +
                                         ")"};
    }
    if (socket.readLine() != kTaken) return {Outcome::failed, "The running Tavlio did not take the link"};
    return {Outcome::delivered, {}};
}

bool forward(const QUrl& url, const QString& path, int timeoutMs) {
    return handOver(url.toString(QUrl::FullyEncoded), path, timeoutMs).outcome == Handover::Outcome::delivered;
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

void Server::take(const QString& link) {
    if (!link.startsWith(scheme_ + QLatin1Char(':'), Qt::CaseInsensitive)) {
        Console::print("⚠️ Refused a message on the instance socket that is not a " + scheme_.toStdString() + ": link");
        return;
    }
    const std::string problem = linkProblem(link, scheme_);
    if (!problem.empty()) {
        Console::print("⚠️ Refused a " + scheme_.toStdString() + ": link (" + problem + ")");
        return;
    }
    emit received(QUrl(link, QUrl::StrictMode));
}

void Server::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guarded(socket);
        auto readLine = [this, guarded] {
            if (!guarded) return;
            if (!guarded->canReadLine()) {
                if (guarded->bytesAvailable() > kMaximumMessage) {
                    Console::print("⚠️ Refused a message on the instance socket longer than 64 KiB");
                    guarded->abort();
                }
                return;
            }
            QByteArray line = guarded->readLine(kMaximumMessage + 2);
            if (!line.endsWith('\n')) {
                Console::print("⚠️ Refused a message on the instance socket longer than 64 KiB");
                guarded->abort();
                return;
            }
            line.chop(1);
            // The link is ours to judge from here on: the launch that sent it may end.
            guarded->write(kTaken.data(), kTaken.size());
            guarded->disconnectFromServer();
            const auto link = decodedLink(line);
            if (link) take(*link);
            else Console::print("⚠️ Refused a message on the instance socket that is not a link");
        };
        connect(socket, &QLocalSocket::readyRead, this, readLine);
        readLine();
    }
}

}  // namespace SingleInstance

#include "moc_SingleInstance.cpp"
