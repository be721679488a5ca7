#include <gtest/gtest.h>

#include <QUrl>

#include "Config/Network.hpp"
#include "Foundation/URL.hpp"

namespace network_tests {
namespace {

// The network clients' check on a QUrl and the records' check on their own URL are one rule:
// they agree on every address, whichever parser read it.
TEST(Network, SafeServiceUrlsFollowTheOneRule) {
    const std::pair<const char*, bool> cases[] = {
        {"https://api.example.com/v1", true}, {"HTTPS://api.example.com", true},     {"http://127.0.0.1:8080", true},
        {"http://localhost:9", true},         {"http://LOCALHOST/x", true},          {"http://[::1]:8080", true},
        {"http://127.10.0.3/a", true},        {"http://example.org", false},         {"http://10.0.0.1", false},
        {"http://128.0.0.1/a", false},        {"http://127.0.0.1.evil.com/", false}, {"ftp://127.0.0.1", false},
        {"file:///etc/passwd", false},        {"javascript:alert(1)", false},        {"https:///nohost", false},
    };
    for (const auto& [text, safe] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Network::isSafeServiceUrl(QUrl(QString::fromLatin1(text))), safe);
        auto url = URL::parse(text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->isSafeToLoad(), safe);
    }
    // QUrl reads other spellings of a loopback address into the canonical one first.
    EXPECT_TRUE(Network::isSafeServiceUrl(QUrl("http://127.1:8080/")));
    EXPECT_TRUE(Network::isSafeServiceUrl(QUrl("http://[0:0:0:0:0:0:0:1]/")));
    EXPECT_TRUE(Network::isLoopbackHost("localhost"));
    EXPECT_FALSE(Network::isLoopbackHost("example.org"));
}

}  // namespace
}  // namespace network_tests
