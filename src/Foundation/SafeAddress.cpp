/*
 * Decides whether an address may be used, from its scheme and host alone, without parsing a URL or
 * resolving a name. The redirect check builds on the address check, which in turn asks the
 * loopback check about plain http. All of them are pure functions with no shared state.
 */
#include "Foundation/SafeAddress.hpp"

#include <cctype>
#include <string>

namespace {

// The second argument must already be lower case, since only the first is folded. The cast matters
// because std::tolower is undefined for negative char values.
bool equalsIgnoringCase(std::string_view text, std::string_view lowercase) {
    if (text.size() != lowercase.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != lowercase[i]) return false;
    return true;
}

bool isLoopbackIPv4(std::string_view host) {
    int parts = 0;
    std::size_t start = 0;
    // The "<=" lets a trailing dot produce one more, empty part, so "127.0.0.1." is refused rather
    // than read as four parts.
    while (start <= host.size()) {
        std::size_t dot = host.find('.', start);
        std::string_view part =
            host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // At most three digits also keeps value at 999 or less, so it cannot overflow.
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255 || (parts == 0 && value != 127)) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // Short forms such as "127.1" end with too few parts and are refused.
    return parts == 4;
}

}  // namespace

namespace SafeAddress {

bool isLoopbackHost(std::string_view host) {
    return equalsIgnoringCase(host, "localhost") || host == "::1" || isLoopbackIPv4(host);
}

bool isSafe(std::string_view scheme, std::string_view host) {
    if (host.empty()) return false;
    return equalsIgnoringCase(scheme, "https") || (equalsIgnoringCase(scheme, "http") && isLoopbackHost(host));
}

bool isSafeRedirect(std::string_view fromScheme, std::string_view toScheme, std::string_view toHost) {
    if (!isSafe(toScheme, toHost)) return false;
    // The target has passed by now, so only the step down from https is left to refuse; http on
    // loopback may go to https or stay on http.
    return !equalsIgnoringCase(fromScheme, "https") || equalsIgnoringCase(toScheme, "https");
}

}  // namespace SafeAddress
