#pragma once

// The application runs as one instance per user and service: when the browser sends the person
// back through the "tavlio:" scheme, the operating system starts another launch with that
// address, whichever build the scheme is registered to; it offers the address to the running
// instances through their local sockets, and exits. An instance takes the address only when its
// web authentication session waits for one, and answers whether it did. The launch offers it
// first only as the answer to a waiting sign-in's own page (it carries that page's state), then,
// when no instance claims it so, to the first whose sign-in waits; so the sign-ins of the
// installed app and the demo each get their own way back, even while both wait. Each service
// (ServiceScope) listens at a socket of its own, as it keeps folders of its own; all of them live
// in the user's private runtime folder (mode 0700), so no other user can listen in their place or
// talk to them.

#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "Integrations/WebAuthSession.hpp"

class QLocalServer;

namespace SingleInstance {

// The user's private runtime folder; empty when there is none.
QString runtimeFolder();

// The address of this run's socket: "<runtime folder>/tavlio<service scope's suffix>.socket"
// ("tavlio.socket" for the hosted service). Empty when there is no private runtime folder.
QString socketPath();

// The sockets in folder that instances of any service listen at (or left behind by one that
// crashed), in the order of their names.
QStringList instanceSockets(const QString& folder = runtimeFolder());

// The first argument after the program's own that starts with "<scheme>:" (in any case),
// whatever follows: a link, for the running instance to judge. Nothing when there is none.
std::optional<QString> linkArgument(const QStringList& arguments, const QString& scheme = QStringLiteral("tavlio"));

// What became of a link offered to running instances.
struct Handover {
    enum class Outcome {
        taken,         // an instance whose sign-in waited for it has it
        refused,       // running instances had it, and none took it
        noRunningApp,  // nobody listens
        failed,        // an instance listens but the link did not reach it
    };
    Outcome outcome = Outcome::failed;
    std::string problem;  // why it was not taken, for the person; never the link itself
};

// Hands link to the instance listening at path and waits for its answer; claim says which
// waiting sign-in may take it.
Handover handOver(const QString& link, const QString& path = socketPath(), int timeoutMs = 10000,
                  WebAuthSession::Claim claim = WebAuthSession::Claim::ifWaiting);

// Offers link to the instances at paths until one takes it: first to each as its own sign-in's
// answer, then to each in turn as any waiting sign-in's. Not taken, the outcome says why: a
// refusal from every instance that runs, none running, or the first failure to reach one.
Handover offer(const QString& link, const QStringList& paths = instanceSockets(), int timeoutMs = 10000);

// handOver for an address built in-process; true once taken.
bool forward(const QUrl& url, const QString& path = socketPath(), int timeoutMs = 3000);

// The running instance's end: reads one link per connection (at most 64 KiB) and what the launch
// asks of it, hands a usable address of its scheme to its taker, and answers whether the taker
// took it; a link it cannot use is refused with a console line that says why, without the link
// (once: not while it is only asked whether the link is its own sign-in's).
class Server : public QObject {
public:
    // Takes a callback address as claim allows, or not; true when taken. Unset:
    // WebAuthSession::deliver, which takes one only while a web sign-in waits.
    using Taker = std::function<bool(const QUrl&, WebAuthSession::Claim)>;

    explicit Server(QString scheme = QStringLiteral("tavlio"), Taker taker = {}, QObject* parent = nullptr);
    ~Server() override;

    // Listens at path; a socket left behind by a crashed instance is replaced, one answered by
    // a running instance is not. False when nothing could be listened on.
    bool listen(const QString& path = socketPath());
    QString path() const;

private:
    void accept();
    // Judges a link a launch offered; true when the taker took it.
    bool take(const QString& link, WebAuthSession::Claim claim);

    QString scheme_;
    Taker taker_;
    QLocalServer* server_;
};

}  // namespace SingleInstance
