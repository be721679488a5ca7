/*
 * Boils Qt's reachability and transport medium down to three flags. start() picks the backend and
 * connects both change signals to update(), which rereads both values and replaces the flags as a
 * whole. A value put in through a setter therefore lasts only until the next update.
 */
#include "Config/NetworkMonitor.hpp"

#include <QCoreApplication>

NetworkMonitor& NetworkMonitor::shared() {
    // Never deleted, so no destructor runs during static destruction, after the application object
    // is gone.
    static NetworkMonitor* monitor = new NetworkMonitor();
    return *monitor;
}

NetworkMonitor::NetworkMonitor(QObject* parent) : QObject(parent) {}

void NetworkMonitor::start() {
    // instance() gives null until a backend is loaded, hence the order. After a failure a later
    // start() tries again.
    if (information_ == nullptr && QNetworkInformation::loadDefaultBackend())
        information_ = QNetworkInformation::instance();
    if (information_ == nullptr) {
        flags_ = flagsWithoutBackend();
        return;
    }
    // The receiver is this object, so each update is delivered on its (the main) thread.
    connect(information_, &QNetworkInformation::reachabilityChanged, this, &NetworkMonitor::update,
            Qt::UniqueConnection);
    connect(information_, &QNetworkInformation::transportMediumChanged, this, &NetworkMonitor::update,
            Qt::UniqueConnection);
    // The signals tell only of changes, so the current state has to be read once here.
    update();
}

void NetworkMonitor::update() {
    if (information_ == nullptr) return;
    const auto medium = information_->supports(QNetworkInformation::Feature::TransportMedium)
                            ? information_->transportMedium()
                            : QNetworkInformation::TransportMedium::Unknown;
    const auto reachability = information_->supports(QNetworkInformation::Feature::Reachability)
                                  ? information_->reachability()
                                  : QNetworkInformation::Reachability::Unknown;
    flags_ = flagsFor(reachability, medium);
}

NetworkMonitor::Flags NetworkMonitor::flagsFor(QNetworkInformation::Reachability reachability,
                                               QNetworkInformation::TransportMedium medium) {
    Flags flags;
    flags.isWifi = medium == QNetworkInformation::TransportMedium::WiFi;
    flags.isCellular = medium == QNetworkInformation::TransportMedium::Cellular;
    // Local and Site reachability count as connected too, so a network without internet access
    // sets this flag.
    flags.isConnected = reachability != QNetworkInformation::Reachability::Disconnected;
    return flags;
}

#include "moc_NetworkMonitor.cpp"
