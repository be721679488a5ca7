#include "Platform/DarwinNotifier.hpp"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QMetaObject>
#include <QThread>

#include "Config/Constants.hpp"
#include "Foundation/Console.hpp"

namespace {

// Runs work on the main thread as a job of its own, after whatever is queued
// there already.
void onMainThread(std::function<void()> work) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        Console::print("⚠️ DarwinNotifier: no application to deliver on; dropped");
        return;
    }
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

bool onMainThreadNow() {
    QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// The maker's prefix is what follows "group." in the app group's identifier.
std::string makerPrefix() {
    std::string id = Constants::appGroupId();
    constexpr std::string_view group = "group.";
    if (id.starts_with(group)) id.erase(0, group.size());
    return id;
}

}  // namespace

// The callback and everything it captured are released on the main thread,
// wherever the last reference goes.
struct DarwinObserverToken::CallbackBox {
    std::function<void()> callback;

    static std::shared_ptr<CallbackBox> make(std::function<void()> callback) {
        return std::shared_ptr<CallbackBox>(new CallbackBox{std::move(callback)}, [](CallbackBox* box) {
            if (onMainThreadNow() || !QCoreApplication::instance()) delete box;
            else onMainThread([box] { delete box; });
        });
    }
};

DarwinObserverToken::DarwinObserverToken(DarwinCenter& center, std::string name, std::shared_ptr<CallbackBox> box)
    : center_(center), name_(std::move(name)), box_(std::move(box)) {}

DarwinObserverToken::~DarwinObserverToken() { center_.unregister(box_.get()); }

DarwinCenter::DarwinCenter(std::optional<QDBusConnection> bus) {
    if (bus && bus->isConnected()) {
        const bool connected =
            bus->connect(QString(), QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName),
                         QString::fromLatin1(signalName), this, SLOT(receive(QString)));
        if (connected) bus_ = std::move(bus);
        else
            Console::print(
                "⚠️ DarwinNotifier: could not listen on the session bus; notifications stay in this process");
    }
    // D-Bus hands signals to the thread the receiver lives in: the main thread.
    if (QCoreApplication* application = QCoreApplication::instance()) moveToThread(application->thread());
}

DarwinCenter::~DarwinCenter() {
    if (bus_)
        bus_->disconnect(QString(), QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName),
                         QString::fromLatin1(signalName), this, SLOT(receive(QString)));
}

DarwinCenter& DarwinCenter::shared() {
    // Lives until the process ends: tokens may outlive everything else.
    static DarwinCenter* center = [] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return new DarwinCenter(bus.isConnected() ? std::optional(bus) : std::nullopt);
    }();
    return *center;
}

void DarwinCenter::post(const std::string& name) {
    if (bus_) {
        QDBusMessage message = QDBusMessage::createSignal(
            QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName), QString::fromLatin1(signalName));
        message << QString::fromStdString(name);
        if (bus_->send(message)) return;
        Console::print("⚠️ DarwinNotifier: the session bus refused a post; delivered in this process only");
    }
    deliver(name);
}

std::shared_ptr<DarwinObserverToken> DarwinCenter::observe(std::string name, std::function<void()> callback) {
    auto box = DarwinObserverToken::CallbackBox::make(std::move(callback));
    {
        std::lock_guard lock(mutex_);
        entries_.push_back({name, box});
    }
    return std::shared_ptr<DarwinObserverToken>(new DarwinObserverToken(*this, std::move(name), std::move(box)));
}

void DarwinCenter::receive(const QString& name) { deliver(name.toStdString()); }

void DarwinCenter::deliver(const std::string& name) {
    // A holder is found only while its token registers it, so nothing is
    // scheduled once its teardown has begun; each job keeps the holder alive
    // until it has run.
    std::vector<std::shared_ptr<DarwinObserverToken::CallbackBox>> boxes;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& entry : entries_)
            if (entry.name == name)
                if (auto box = entry.box.lock()) boxes.push_back(std::move(box));
    }
    for (auto& box : boxes) onMainThread([box = std::move(box)] { box->callback(); });
}

void DarwinCenter::unregister(DarwinObserverToken::CallbackBox* box) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [box](const Entry& entry) { return entry.box.lock().get() == box; });
}

const std::string& DarwinNotifier::shieldStarted() {
    static const std::string name = makerPrefix() + ".shieldStarted";
    return name;
}

const std::string& DarwinNotifier::shieldStopped() {
    static const std::string name = makerPrefix() + ".shieldStopped";
    return name;
}

void DarwinNotifier::post(const std::string& name) { DarwinCenter::shared().post(name); }

std::shared_ptr<DarwinObserverToken> DarwinNotifier::observe(std::string name, std::function<void()> callback) {
    return DarwinCenter::shared().observe(std::move(name), std::move(callback));
}

#include "moc_DarwinNotifier.cpp"
