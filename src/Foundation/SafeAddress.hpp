#pragma once

#include <string_view>

// The one rule for addresses that come from settings or from the service: https, or http to
// the developer's own machine. Both the Qt-free URL of the records and the network clients'
// QUrl checks come here, so the two can never disagree.
namespace SafeAddress {

// "localhost" (any case), 127.0.0.0/8 in dotted-quad form or "::1". Hosts are compared as
// written (IP literals without brackets); other spellings of loopback are not recognised.
bool isLoopbackHost(std::string_view host);

// https to any host, or http to a loopback host; never a URL without a host, file: or any
// other scheme. The scheme is compared without regard to case.
bool isSafe(std::string_view scheme, std::string_view host);

// A redirect from one address to another: the target is safe, and an https address never hands
// over to plain http, not even on loopback (plain http is for an address that starts there).
bool isSafeRedirect(std::string_view fromScheme, std::string_view toScheme, std::string_view toHost);

}  // namespace SafeAddress
