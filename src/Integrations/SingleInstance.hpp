#pragma once

// The application runs as one instance per user: when the browser sends the person back
// through the "tavlio:" scheme, the operating system starts a second instance with that
// address; it hands the address over to the running instance through a local socket and
// exits. The socket lives in the user's private runtime folder (mode 0700), so no other user
// can listen in its place or talk to it. The running instance delivers what it receives to
// the waiting web authentication session.

#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QLocalServer;

namespace SingleInstance {

// The address of the socket: "<runtime folder>/<name>.socket". Empty when there is no
// private runtime folder.
QString socketPath(const QString& name = QStringLiteral("tavlio"));

// The first argument after the program's own that starts with "<scheme>:" (in any case),
// whatever follows: a link, for the running instance to judge. Nothing when there is none.
std::optional<QString> linkArgument(const QStringList& arguments, const QString& scheme = QStringLiteral("tavlio"));

// What became of a link handed to the running instance.
struct Handover {
    enum class Outcome {
        delivered,     // the running instance has it (and judges it)
        noRunningApp,  // nobody listens: this launch is the running instance
        failed,        // an instance listens but the link did not reach it
    };
    Outcome outcome = Outcome::failed;
    std::string problem;  // why it failed, for the person; never the link itself
};

// Hands link to the instance listening at path and waits until it has taken it.
Handover handOver(const QString& link, const QString& path = socketPath(), int timeoutMs = 10000);

// handOver for an address built in-process; true once delivered.
bool forward(const QUrl& url, const QString& path = socketPath(), int timeoutMs = 3000);

// The running instance's end: takes one link per connection (at most 64 KiB), answers that it
// has it, and hands a usable address of its scheme to WebAuthSession::deliver; a link it cannot
// use is refused with a console line that says why, without the link.
class Server : public QObject {
    Q_OBJECT

public:
    explicit Server(QString scheme = QStringLiteral("tavlio"), QObject* parent = nullptr);
    ~Server() override;

    // Listens at path; a socket left behind by a crashed instance is replaced, one answered by
    // a running instance is not. False when nothing could be listened on.
    bool listen(const QString& path = socketPath());
    QString path() const;

    // Judges a link this instance was given (over the socket, or on its own command line).
    void take(const QString& link);

signals:
    void received(const QUrl& url);

private:
    void accept();

    QString scheme_;
    QLocalServer* server_;
};

}  // namespace SingleInstance
