#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/JSONValue.hpp"

// Does the machine appear to route traffic through a VPN? Looks first at the system's
// per-interface proxy settings, then at the network interfaces that are up and running.
// Every test has a form over explicit inputs so the rules can be checked with tables.
struct VPNDetector {
    struct Interface {
        std::string name;
        unsigned flags = 0;  // IFF_UP = 0x1, IFF_RUNNING = 0x40
    };

    static bool isVPNActive();
    static bool hasScopedProxyTunnel();
    static bool hasActiveTunnelInterface();

    // The proxy test first; only when it answers false is the interface test asked.
    static bool isVPNActive(const std::function<bool()>& scopedProxyTunnel,
                            const std::function<bool()>& activeTunnelInterface);
    // proxySettings is the system proxy dictionary; its "__SCOPED__" member maps interface
    // names to their proxy settings. Anything of another shape answers false.
    static bool hasScopedProxyTunnel(const std::optional<JSONValue>& proxySettings);
    static bool hasActiveTunnelInterface(const std::vector<Interface>& interfaces);

    // The system proxy settings; none on platforms without per-interface proxy settings.
    static std::optional<JSONValue> systemProxySettings();
    // The interface-address list of the C library; none when the call fails.
    static std::optional<std::vector<Interface>> systemInterfaces();

    // Lower-cased name begins with "tap", "tun", "ppp", "ipsec" or "utun".
    static bool isTunnelName(std::string_view name);
};
