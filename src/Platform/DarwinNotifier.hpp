#pragma once

// Bare named signals between the user's Tavlio processes: no sender and no
// payload cross, only the name. They travel as D-Bus signals on the session bus
// ("Posted" of the interface "app.tavlio.Notifier", the name its one argument),
// so every process of the user's session that observes the name hears it, the
// poster included. Without a session bus, a post reaches the observers of this
// process only.
//
// An observation lives as long as its token: dropping the last reference ends
// it. Callbacks always run on the main thread, one queued job per delivery,
// never inside post(); a job queued before the token went away still runs once.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QObject>
#include <QString>

class DarwinCenter;

class DarwinObserverToken {
public:
    ~DarwinObserverToken();
    DarwinObserverToken(const DarwinObserverToken&) = delete;
    DarwinObserverToken& operator=(const DarwinObserverToken&) = delete;

    const std::string& name() const { return name_; }

private:
    friend class DarwinCenter;
    struct CallbackBox;
    DarwinObserverToken(DarwinCenter& center, std::string name, std::shared_ptr<CallbackBox> box);

    DarwinCenter& center_;
    const std::string name_;
    const std::shared_ptr<CallbackBox> box_;
};

// Where observations are registered and posts go: the process's centre is on
// the session bus when there is one. Tests make centres of their own on a
// private bus or on none.
class DarwinCenter : public QObject {
    Q_OBJECT

public:
    static constexpr const char* objectPath = "/app/tavlio/Notifier";
    static constexpr const char* interfaceName = "app.tavlio.Notifier";
    static constexpr const char* signalName = "Posted";

    // No connection: in-process delivery only.
    explicit DarwinCenter(std::optional<QDBusConnection> bus);
    ~DarwinCenter() override;

    // The session bus's centre, or the in-process one when no session bus
    // answers.
    static DarwinCenter& shared();

    bool isOnBus() const { return bus_.has_value(); }
    void post(const std::string& name);
    std::shared_ptr<DarwinObserverToken> observe(std::string name, std::function<void()> callback);

private slots:
    void receive(const QString& name);

private:
    friend class DarwinObserverToken;
    struct Entry {
        std::string name;
        std::weak_ptr<DarwinObserverToken::CallbackBox> box;
    };
    void deliver(const std::string& name);
    void unregister(DarwinObserverToken::CallbackBox* box);

    std::optional<QDBusConnection> bus_;
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

namespace DarwinNotifier {

// "<maker's reverse-DNS prefix>.shieldStarted" and ".shieldStopped".
const std::string& shieldStarted();
const std::string& shieldStopped();

// Through the process's centre.
void post(const std::string& name);
std::shared_ptr<DarwinObserverToken> observe(std::string name, std::function<void()> callback);

}  // namespace DarwinNotifier
