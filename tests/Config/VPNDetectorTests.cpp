#include <gtest/gtest.h>

#include "Config/VPNDetector.hpp"

namespace vpn_detector_tests {
namespace {
constexpr unsigned kUpRunning = 0x1 | 0x40;
}

TEST(VPNDetector, TunnelNamePrefixes) {
    const struct {
        const char* name;
        bool expected;
    } cases[] = {
        {"utun3", true},   {"tun0", true},        {"tap1", true}, {"ppp0", true}, {"ipsec0", true},
        {"PPP0", true},    {"UTun2", true},       {"en0", false}, {"lo", false},  {"wlan0", false},
        {"mytun0", false}, {"bridge-tap", false}, {"", false},    {"tu", false},  {"ips", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VPNDetector::isTunnelName(c.name), c.expected);
    }
}

TEST(VPNDetector, ScopedProxyTunnel) {
    const struct {
        const char* name;
        std::optional<JSONValue> settings;
        bool expected;
    } cases[] = {
        {"no settings", std::nullopt, false},
        {"not a dictionary", JSONValue::array({"utun0"}), false},
        {"no scoped entry", JSONValue::object({{"HTTPEnable", 0}}), false},
        {"scoped entry of another type", JSONValue::object({{"__SCOPED__", "utun0"}}), false},
        {"only ordinary interfaces",
         JSONValue::object({{"__SCOPED__", JSONValue::object({{"en0", JSONValue::object()}})}}), false},
        {"upper-case ppp interface",
         JSONValue::object({{"__SCOPED__", JSONValue::object({{"en0", 1}, {"PPP0", JSONValue::object()}})}}), true},
        {"utun interface", JSONValue::object({{"__SCOPED__", JSONValue::object({{"utun4", 1}})}}), true},
        {"prefix later in the name", JSONValue::object({{"__SCOPED__", JSONValue::object({{"en-utun", 1}})}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VPNDetector::hasScopedProxyTunnel(c.settings), c.expected);
    }
    EXPECT_FALSE(VPNDetector::hasScopedProxyTunnel()) << "Linux has no scoped proxy settings";
}

TEST(VPNDetector, ActiveTunnelInterface) {
    using Interfaces = std::vector<VPNDetector::Interface>;
    const struct {
        const char* name;
        Interfaces interfaces;
        bool expected;
    } cases[] = {
        {"empty list", {}, false},
        {"utun up and running", {{"en0", kUpRunning}, {"utun3", kUpRunning}}, true},
        {"utun up, not running", {{"utun3", 0x1}}, false},
        {"utun running, not up", {{"utun3", 0x40}}, false},
        {"only ordinary interfaces", {{"lo", kUpRunning}, {"eth0", kUpRunning}}, false},
        {"prefix later in the name", {{"vethtun0", kUpRunning}}, false},
        {"upper-case name with more flags", {{"TUN0", kUpRunning | 0x1000}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VPNDetector::hasActiveTunnelInterface(c.interfaces), c.expected);
    }
}

TEST(VPNDetector, ProxyTestFirstAndInterfacesOnlyWhenNeeded) {
    int interfaceReads = 0;
    const auto interfaces = [&](bool answer) {
        return [&interfaceReads, answer] {
            ++interfaceReads;
            return answer;
        };
    };
    EXPECT_TRUE(VPNDetector::isVPNActive([] { return true; }, interfaces(false)));
    EXPECT_EQ(interfaceReads, 0) << "a proxy tunnel answers without reading interfaces";
    EXPECT_TRUE(VPNDetector::isVPNActive([] { return false; }, interfaces(true)));
    EXPECT_FALSE(VPNDetector::isVPNActive([] { return false; }, interfaces(false)));
    EXPECT_EQ(interfaceReads, 2);
}

TEST(VPNDetector, SystemInterfacesAreListed) {
    const auto interfaces = VPNDetector::systemInterfaces();
    ASSERT_TRUE(interfaces.has_value());
    EXPECT_EQ(VPNDetector::hasActiveTunnelInterface(), VPNDetector::hasActiveTunnelInterface(*interfaces));
    EXPECT_EQ(VPNDetector::isVPNActive(), VPNDetector::hasActiveTunnelInterface(*interfaces));
}
}  // namespace vpn_detector_tests
