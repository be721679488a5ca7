#pragma once

#include <QNetworkInformation>
#include <QObject>

// Watches the machine's network path and keeps three flags: whether the path uses Wi-Fi,
// whether it uses a cellular interface, and whether it is usable at all. Lives on the main
// thread; updates arrive there. Where the platform has no network-information backend the
// path counts as connected, with neither interface flag set.
class NetworkMonitor : public QObject {
    Q_OBJECT

public:
    struct Flags {
        bool isWifi = false;
        bool isCellular = false;
        bool isConnected = false;
        bool operator==(const Flags&) const = default;
    };

    // The shared monitor, made on first use (on the main thread) and kept for the process.
    static NetworkMonitor& shared();

    // All flags false; does not watch until start().
    explicit NetworkMonitor(QObject* parent = nullptr);

    // Starts following path updates; the flags take the current path at once.
    void start();

    bool isWifi() const { return flags_.isWifi; }
    bool isCellular() const { return flags_.isCellular; }
    bool isConnected() const { return flags_.isConnected; }
    void setIsWifi(bool value) { flags_.isWifi = value; }
    void setIsCellular(bool value) { flags_.isCellular = value; }
    void setIsConnected(bool value) { flags_.isConnected = value; }

    // The flags of one path. Unknown reachability counts as connected: only a path known to be
    // down is not usable.
    static Flags flagsFor(QNetworkInformation::Reachability reachability, QNetworkInformation::TransportMedium medium);
    // The flags when no backend can tell.
    static Flags flagsWithoutBackend() { return {false, false, true}; }

private:
    void update();

    Flags flags_;
    QNetworkInformation* information_ = nullptr;
};
