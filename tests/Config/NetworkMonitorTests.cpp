/*
 * Checks how reachability and transport medium become the monitor's three flags, and how a monitor
 * behaves before and after it is started. The table test calls the pure function flagsFor, so it
 * needs no network. The last test starts a real monitor and compares it with the same function
 * applied to what Qt reports on the machine running it.
 */
#include <gtest/gtest.h>

#include "Config/NetworkMonitor.hpp"

namespace network_monitor_tests {

using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;

// Before start() even the connected flag is false, unlike a started monitor without a backend,
// which counts as connected.
TEST(NetworkMonitor, FreshMonitorReportsNothing) {
    NetworkMonitor monitor;
    EXPECT_FALSE(monitor.isWifi());
    EXPECT_FALSE(monitor.isCellular());
    EXPECT_FALSE(monitor.isConnected());
}

TEST(NetworkMonitor, FlagsOfAPath) {
    // The expected flags stand in the order Wi-Fi, cellular, connected. The medium alone decides
    // the first two and reachability alone the third: Wi-Fi that is Disconnected gives true,
    // false, false. Only Disconnected clears the third flag; Unknown leaves it set.
    const struct {
        const char* name;
        Reachability reachability;
        Medium medium;
        NetworkMonitor::Flags expected;
    } cases[] = {
        {"wired only", Reachability::Online, Medium::Ethernet, {false, false, true}},
        {"wi-fi", Reachability::Online, Medium::WiFi, {true, false, true}},
        {"cellular", Reachability::Site, Medium::Cellular, {false, true, true}},
        {"local network only", Reachability::Local, Medium::WiFi, {true, false, true}},
        {"no network", Reachability::Disconnected, Medium::Unknown, {false, false, false}},
        {"wi-fi that is down", Reachability::Disconnected, Medium::WiFi, {true, false, false}},
        {"backend cannot tell", Reachability::Unknown, Medium::Unknown, {false, false, true}},
        {"bluetooth", Reachability::Online, Medium::Bluetooth, {false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NetworkMonitor::flagsFor(c.reachability, c.medium), c.expected);
    }
}

TEST(NetworkMonitor, StartedMonitorFollowsThePlatformOrCountsAsConnected) {
    NetworkMonitor monitor;
    monitor.start();
    monitor.start();  // a second start adds no second set of connections
    // The instance is null when Qt has loaded no network information backend, so both branches are
    // needed for the test to pass on different machines.
    if (QNetworkInformation::instance() == nullptr) {
        EXPECT_TRUE(monitor.isConnected());
        EXPECT_FALSE(monitor.isWifi());
        EXPECT_FALSE(monitor.isCellular());
    } else {
        auto* info = QNetworkInformation::instance();
        // A feature the backend does not support is read as Unknown, which flagsFor turns into
        // connected and no known medium.
        const auto expected = NetworkMonitor::flagsFor(
            info->supports(QNetworkInformation::Feature::Reachability) ? info->reachability() : Reachability::Unknown,
            info->supports(QNetworkInformation::Feature::TransportMedium) ? info->transportMedium() : Medium::Unknown);
        EXPECT_EQ(monitor.isConnected(), expected.isConnected);
        EXPECT_EQ(monitor.isWifi(), expected.isWifi);
    }
    EXPECT_EQ(&NetworkMonitor::shared(), &NetworkMonitor::shared());
}

}  // namespace network_monitor_tests
