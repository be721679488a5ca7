/*
 * Decides whether a VPN seems active by matching interface names against tunnel prefixes. The
 * forms without arguments fetch system data and pass it to the forms over explicit inputs, which
 * hold the rules. Data that can't be obtained counts as no tunnel, so false doesn't prove there is
 * none.
 */
#include "Config/VPNDetector.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include <ifaddrs.h>
#include <net/if.h>

namespace {
// These must equal IFF_UP and IFF_RUNNING; the static_assert at the end of the file stops the
// build if they don't.
constexpr unsigned kUp = 0x1;
constexpr unsigned kRunning = 0x40;
}  // namespace

bool VPNDetector::isTunnelName(std::string_view name) {
    constexpr std::array<std::string_view, 5> prefixes{"tap", "tun", "ppp", "ipsec", "utun"};
    std::string lowered(name);
    // tolower is undefined for negative char values, so each byte goes in as unsigned char.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view prefix) { return lowered.starts_with(prefix); });
}

bool VPNDetector::isVPNActive() {
    return isVPNActive([] { return hasScopedProxyTunnel(); }, [] { return hasActiveTunnelInterface(); });
}

bool VPNDetector::isVPNActive(const std::function<bool()>& scopedProxyTunnel,
                              const std::function<bool()>& activeTunnelInterface) {
    return scopedProxyTunnel() || activeTunnelInterface();
}

bool VPNDetector::hasScopedProxyTunnel() { return hasScopedProxyTunnel(systemProxySettings()); }

bool VPNDetector::hasScopedProxyTunnel(const std::optional<JSONValue>& proxySettings) {
    if (!proxySettings || !proxySettings->isObject()) return false;
    const JSONValue* scoped = proxySettings->find("__SCOPED__");
    if (scoped == nullptr || !scoped->isObject()) return false;
    const auto& interfaces = scoped->asObject();
    // Only the member names count; the settings stored under them are ignored.
    return std::any_of(interfaces.begin(), interfaces.end(),
                       [](const auto& entry) { return isTunnelName(entry.first); });
}

bool VPNDetector::hasActiveTunnelInterface() {
    const auto interfaces = systemInterfaces();
    return interfaces && hasActiveTunnelInterface(*interfaces);
}

bool VPNDetector::hasActiveTunnelInterface(const std::vector<Interface>& interfaces) {
    return std::any_of(interfaces.begin(), interfaces.end(), [](const Interface& interface) {
        // Both bits are needed: flags 0x41 on "utun3" match, while 0x1 alone, up but not running,
        // doesn't.
        return (interface.flags & kUp) != 0 && (interface.flags & kRunning) != 0 && isTunnelName(interface.name);
    });
}

std::optional<JSONValue> VPNDetector::systemProxySettings() {
    // Per-interface ("scoped") proxy settings are a feature of the macOS network configuration;
    // Linux has nothing that corresponds, so this test never finds a tunnel there.
    return std::nullopt;
}

std::optional<std::vector<VPNDetector::Interface>> VPNDetector::systemInterfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    std::vector<Interface> interfaces;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr) continue;
        // The name is copied into a std::string because freeifaddrs releases the original. The
        // list has an entry per address, so an interface can appear more than once, which any_of
        // tolerates.
        interfaces.push_back({entry->ifa_name, static_cast<unsigned>(entry->ifa_flags)});
    }
    ::freeifaddrs(list);
    return interfaces;
}

static_assert(IFF_UP == kUp && IFF_RUNNING == kRunning, "interface flag values of the C library");
