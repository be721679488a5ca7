#include "Integrations/SingleInstance.hpp"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include "Config/ServiceScope.hpp"
#include "Foundation/Console.hpp"
#include "Integrations/WebAuthSession.hpp"

namespace SingleInstance {

namespace {
using Claim = WebAuthSession::Claim;

// The longest link that goes over the socket, as sent (line breaks and backslashes escaped).
constexpr qint64 kMaximumMessage = 64 * 1024;
// Put before the link when the launch asks only whether it answers the instance's own waiting
// sign-in. No link starts so: an instance of an older build refuses it as not a link, and takes
// the plain link offered after.
constexpr QByteArrayView kOwnStateOffer = "own-state ";
// The longest line an instance reads.
constexpr qint64 kMaximumLine = kMaximumMessage + kOwnStateOffer.size();
// What the running instance answers once it has judged a link: taken by its waiting sign-in,
// or not. An instance of an older build answers "taken" to every link it reads.
constexpr QByteArrayView kTaken = "taken\n";
constexpr QByteArrayView kRefused = "refused\n";
// Every socket's name starts so; a service scope's suffix follows it.
constexpr QLatin1StringView kSocketBase("tavlio");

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

QString runtimeFolder() {
    // Qt creates the runtime folder with mode 0700 and refuses one owned by someone else.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString socketPath() {
    const QString folder = runtimeFolder();
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(kSocketBase + ServiceScope::suffix() + QStringLiteral(".socket"));
}

QStringList instanceSockets(const QString& folder) {
    if (folder.isEmpty()) return {};
    const QStringList names{kSocketBase + QStringLiteral(".socket"), kSocketBase + QStringLiteral("-*.socket")};
    const QDir dir(folder);
    QStringList paths;
    for (const QString& name : dir.entryList(names, QDir::System | QDir::Files, QDir::Name))
        paths.push_back(dir.filePath(name));
    return paths;
}

std::optional<QString> linkArgument(const QStringList& arguments, const QString& scheme) {
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith(scheme + QLatin1Char(':'), Qt::CaseInsensitive)) return arguments[i];
    return std::nullopt;
}

Handover handOver(const QString& link, const QString& path, int timeoutMs, Claim claim) {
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
    // Checked once an instance is known to run: with none, the link goes unused whatever its length.
    if (line.size() > kMaximumMessage)
        return {Outcome::failed, "The link is too long to hand to the running Tavlio (" +
                                     std::to_string(line.size()) + " bytes; at most 64 KiB)"};
    if (claim == Claim::ifOwnState) socket.write(kOwnStateOffer.data(), kOwnStateOffer.size());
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
    const QByteArray answer = socket.readLine();
    if (answer == kTaken) return {Outcome::taken, {}};
    if (answer == kRefused) return {Outcome::refused, {}};
    return {Outcome::failed, "The running Tavlio answered the link with something else than whether it took it"};
}

Handover offer(const QString& link, const QStringList& paths, int timeoutMs) {
    using Outcome = Handover::Outcome;
    std::optional<Handover> failure;
    // The sockets come in the order of their names, not of the sign-ins: the installed app's and
    // the demo's may wait at once, and a link first goes to the one whose page it answers. A link
    // whose state no waiting sign-in knows goes to the first that waits, whose sign-in judges it
    // (a single waiting sign-in ends it as a mismatch rather than wait on).
    QStringList running;
    for (const QString& path : paths) {
        Handover handover = handOver(link, path, timeoutMs, Claim::ifOwnState);
        if (handover.outcome == Outcome::taken) return handover;
        if (handover.outcome == Outcome::refused) running.push_back(path);
        if (handover.outcome == Outcome::failed && !failure) failure = std::move(handover);
    }
    for (const QString& path : running) {
        Handover handover = handOver(link, path, timeoutMs, Claim::ifWaiting);
        if (handover.outcome == Outcome::taken) return handover;
        if (handover.outcome == Outcome::failed && !failure) failure = std::move(handover);
    }
    if (failure) return *failure;
    if (!running.isEmpty())
        return {Outcome::refused, "No running Tavlio took the link: one takes it only while its sign-in waits for "
                                  "the browser, and only when it is a well-formed link; it was not used"};
    return {Outcome::noRunningApp, "No Tavlio is running, so no sign-in waits for the link; it was not used"};
}

bool forward(const QUrl& url, const QString& path, int timeoutMs) {
    return handOver(url.toString(QUrl::FullyEncoded), path, timeoutMs).outcome == Handover::Outcome::taken;
}

Server::Server(QString scheme, Taker taker, QObject* parent)
    : QObject(parent),
      scheme_(std::move(scheme)),
      taker_(taker ? std::move(taker) : Taker(&WebAuthSession::deliver)),
      server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &Server::accept);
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

bool Server::take(const QString& link, Claim claim) {
    // Asked only whether the link is its own sign-in's, the instance is offered it again unless
    // another took it; it says why it refuses a link then, once.
    const bool quiet = claim == Claim::ifOwnState;
    if (!link.startsWith(scheme_ + QLatin1Char(':'), Qt::CaseInsensitive)) {
        if (!quiet)
            Console::print("⚠️ Refused a message on the instance socket that is not a " + scheme_.toStdString() +
                           ": link");
        return false;
    }
    const std::string problem = linkProblem(link, scheme_);
    if (!problem.empty()) {
        if (!quiet) Console::print("⚠️ Refused a " + scheme_.toStdString() + ": link (" + problem + ")");
        return false;
    }
    return taker_(QUrl(link, QUrl::StrictMode), claim);
}

void Server::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guarded(socket);
        auto readLine = [this, guarded] {
            if (!guarded) return;
            if (!guarded->canReadLine()) {
                if (guarded->bytesAvailable() > kMaximumLine) {
                    Console::print("⚠️ Refused a message on the instance socket longer than 64 KiB");
                    guarded->abort();
                }
                return;
            }
            QByteArray line = guarded->readLine(kMaximumLine + 2);
            if (!line.endsWith('\n')) {
                Console::print("⚠️ Refused a message on the instance socket longer than 64 KiB");
                guarded->abort();
                return;
            }
            line.chop(1);
            const Claim claim = line.startsWith(kOwnStateOffer) ? Claim::ifOwnState : Claim::ifWaiting;
            if (claim == Claim::ifOwnState) line.remove(0, kOwnStateOffer.size());
            const auto link = decodedLink(line);
            if (!link && claim == Claim::ifWaiting)
                Console::print("⚠️ Refused a message on the instance socket that is not a link");
            // Judged before the answer, so that the launch offers a link this instance does not
            // take to the next one. The taker may have ended the socket's launch meanwhile.
            const bool taken = link && take(*link, claim);
            if (!guarded) return;
            const QByteArrayView answer = taken ? kTaken : kRefused;
            guarded->write(answer.data(), answer.size());
            guarded->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, readLine);
        readLine();
    }
}

}  // namespace SingleInstance
