/*
 * Tables of addresses and the expected verdicts of three checks: whether a host is loopback,
 * whether a scheme and host may be used, and whether a redirect may be followed. The second allows
 * https, and http only to a loopback host; the third also takes into account the scheme the
 * redirect comes from.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "Foundation/SafeAddress.hpp"

namespace safe_address_tests {
namespace {

TEST(SafeAddress, LoopbackHosts) {
    const std::pair<std::string_view, bool> cases[] = {
        {"localhost", true},
        {"LocalHost", true},
        {"127.0.0.1", true},
        {"127.255.10.3", true},
        {"::1", true},
        {"128.0.0.1", false},
        {"127.0.0.1.evil.com", false},
        {"127.0.0", false},
        {"127.0.0.256", false},
        {"127.0.0.1.", false},
        {"localhost.evil.com", false},
        {"", false},
        {"0.0.0.0", false},
        {"10.0.0.1", false},
        {"::2", false},
        {"127.0.0.01", true},
    };
    for (const auto& [host, loopback] : cases) {
        SCOPED_TRACE(std::string(host));
        EXPECT_EQ(SafeAddress::isLoopbackHost(host), loopback);
    }
}

TEST(SafeAddress, HttpsOrHttpToLoopback) {
    const struct {
        std::string_view scheme;
        std::string_view host;
        bool safe;
    } cases[] = {
        {"https", "cdn.example.com", true},
        {"HTTPS", "cdn.example.com", true},
        {"http", "cdn.example.com", false},
        {"http", "127.0.0.1", true},
        {"HTTP", "localhost", true},
        {"http", "::1", true},
        {"https", "", false},
        {"http", "", false},
        {"file", "", false},
        {"ftp", "127.0.0.1", false},
        {"javascript", "x", false},
        {"httpss", "x", false},
    };
    for (const auto& c : cases) {
        // The views are turned into strings first because a string_view cannot be joined with +
        // here.
        SCOPED_TRACE(std::string(c.scheme) + "://" + std::string(c.host));
        EXPECT_EQ(SafeAddress::isSafe(c.scheme, c.host), c.safe);
    }
}

TEST(SafeAddress, ARedirectNeverLeavesHttpsForPlainHttp) {
    const struct {
        std::string_view from;
        std::string_view toScheme;
        std::string_view toHost;
        bool safe;
    } cases[] = {
        {"https", "https", "cdn.example.com", true},
        {"HTTPS", "https", "127.0.0.1", true},
        {"https", "http", "127.0.0.1", false},
        {"https", "HTTP", "localhost", false},
        {"https", "http", "::1", false},
        {"https", "http", "cdn.example.com", false},
        {"http", "http", "127.0.0.1", true},
        {"http", "https", "cdn.example.com", true},
        {"http", "http", "cdn.example.com", false},
        {"https", "file", "", false},
        {"https", "ftp", "cdn.example.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + std::string(c.toScheme) + "://" + std::string(c.toHost));
        EXPECT_EQ(SafeAddress::isSafeRedirect(c.from, c.toScheme, c.toHost), c.safe);
    }
}

}  // namespace
}  // namespace safe_address_tests
