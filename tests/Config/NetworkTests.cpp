/*
 * Checks the shared network rules as pure functions, with no request sent: which addresses may be
 * used, whether a failed try is repeated, and how a redirect is followed or described. Each rule
 * is a table of inputs and expected results. For redirects the parts build on one another:
 * redirectTarget gives the new address, redirectedMethod the method and body, and
 * unfollowedRedirectText takes the target as an argument to word the refusal.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QUrl>

#include "Config/Network.hpp"
#include "Foundation/URL.hpp"

namespace network_tests {
namespace {

// The network clients' check on a QUrl and the records' check on their own URL are one rule:
// they agree on every address, whichever parser read it.
TEST(Network, SafeServiceUrlsFollowTheOneRule) {
    // An https address passes if it has a host; http passes only for a loopback host, in either
    // letter case. The whole 127 block is loopback, so a first number of 128 fails, and so does a
    // domain name that merely begins like a loopback address.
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
        // Every row must parse, even those without a host or with another scheme, so that a false
        // result comes from the rule and not from the parser.
        ASSERT_TRUE(url);
        EXPECT_EQ(url->isSafeToLoad(), safe);
    }
    // QUrl reads other spellings of a loopback address into the canonical one first.
    EXPECT_TRUE(Network::isSafeServiceUrl(QUrl("http://127.1:8080/")));
    EXPECT_TRUE(Network::isSafeServiceUrl(QUrl("http://[0:0:0:0:0:0:0:1]/")));
    EXPECT_TRUE(Network::isLoopbackHost("localhost"));
    EXPECT_FALSE(Network::isLoopbackHost("example.org"));
}

// Whether a failed try goes once more, by what the try met; the transfers' own tests hold them to
// it against a server that counts what it reads.
TEST(Network, OnlyAFirstGetOrHeadClosedOnBeforeAnyAnswerGoesOnceMore) {
    using E = QNetworkReply::NetworkError;
    // A failed try holds the method, the number of the try starting at 1, the error, and whether
    // an answer had begun. The first GET row repeats; changing only the try number to 2, or only
    // the last flag to true, turns it into a refusal. POST, PUT, PATCH and DELETE are refused even
    // on a first try.
    const struct {
        const char* what;
        Network::FailedTry failed;
        bool again;
    } cases[] = {
        {"a GET closed on", {"GET", 1, E::RemoteHostClosedError, false}, true},
        {"a GET the network layer would have sent again", {"GET", 1, E::ContentReSendError, false}, true},
        {"a HEAD closed on", {"HEAD", 1, E::RemoteHostClosedError, false}, true},
        {"a GET closed on its second try", {"GET", 2, E::RemoteHostClosedError, false}, false},
        {"a GET closed after its answer began", {"GET", 1, E::RemoteHostClosedError, true}, false},
        {"a GET that timed out", {"GET", 1, E::TimeoutError, false}, false},
        {"a GET ended by its transfer time-out", {"GET", 1, E::OperationCanceledError, false}, false},
        {"a GET whose connection was refused", {"GET", 1, E::ConnectionRefusedError, false}, false},
        {"a GET whose host is unknown", {"GET", 1, E::HostNotFoundError, false}, false},
        {"a GET refused in the handshake", {"GET", 1, E::SslHandshakeFailedError, false}, false},
        {"a POST closed on", {"POST", 1, E::RemoteHostClosedError, false}, false},
        {"a PUT closed on", {"PUT", 1, E::RemoteHostClosedError, false}, false},
        {"a PATCH closed on", {"PATCH", 1, E::ContentReSendError, false}, false},
        {"a DELETE closed on", {"DELETE", 1, E::RemoteHostClosedError, false}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Network::sendsAgain(c.failed), c.again) << c.what;
}

// Where a redirect sends a request, with what method and body, and the words for one not
// followed: the exchange, the clip downloads and the hosted services' clients all read them here.
TEST(Network, ARedirectIsReadOneWay) {
    // Has a folder and a query so that relative targets can be told apart: "/b" replaces the whole
    // path, "other.m4a" replaces only the last segment under /a/, and neither takes over the old
    // query.
    const QUrl from("https://cdn.example.com/a/clip.m4a?sig=1");
    // Only 301, 302, 303, 307 and 308 give a target; 300, 304 and 200 give none even with a
    // Location. Blanks around a Location are trimmed, so one made of blanks counts as empty, and
    // one starting with two slashes keeps the https scheme of the old address.
    const struct {
        int status;
        const char* location;
        std::optional<const char*> target;
    } targets[] = {
        {301, "/b", "https://cdn.example.com/b"},
        {302, "other.m4a", "https://cdn.example.com/a/other.m4a"},
        {303, "https://eu.example.com/x", "https://eu.example.com/x"},
        {307, " /b ", "https://cdn.example.com/b"},
        {308, "//eu.example.com/y", "https://eu.example.com/y"},
        {302, "", std::nullopt},
        {302, "   ", std::nullopt},
        {302, "http://[::1", std::nullopt},  // not an address
        {300, "/b", std::nullopt},
        {304, "/b", std::nullopt},
        {200, "/b", std::nullopt},
    };
    for (const auto& c : targets) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.location);
        const auto target = Network::redirectTarget(from, c.status, c.location);
        // Fatal, because the expected value is dereferenced below whenever a target is present;
        // past this line both sides have a value or neither has.
        ASSERT_EQ(target.has_value(), c.target.has_value());
        if (target) {
            EXPECT_EQ(target->toString().toStdString(), *c.target);
        }
    }

    // 301 and 302 change POST to GET but leave PATCH and PUT alone. 303 changes everything here
    // except GET and HEAD to GET, while 307 and 308 keep the method. The body is dropped exactly
    // in the rows where the method changes, so a GET after 303 still reports true.
    const struct {
        int status;
        const char* method;
        const char* next;
        bool keepsBody;
    } methods[] = {
        {301, "POST", "GET", false}, {302, "POST", "GET", false},  {303, "POST", "GET", false},
        {303, "PATCH", "GET", false}, {303, "GET", "GET", true},   {303, "HEAD", "HEAD", true},
        {301, "PATCH", "PATCH", true}, {302, "PUT", "PUT", true},  {307, "POST", "POST", true},
        {308, "DELETE", "DELETE", true},
    };
    for (const auto& c : methods) {
        const Network::Redirected next = Network::redirectedMethod(c.status, c.method);
        EXPECT_EQ(next.method, c.next) << c.status << " " << c.method;
        EXPECT_EQ(next.keepsBody, c.keepsBody) << c.status << " " << c.method;
    }

    // The text names only scheme, host and port of the target, so a signature in the path or query
    // does not reach a message or log. A target without a host is named by its scheme alone.
    const struct {
        int status;
        const char* location;
        const char* says;
    } unfollowed[] = {
        {302, "", "The server answered with status 302, a redirect without a Location"},
        {307, "http://[::1", "The server answered with status 307, a redirect to a Location that is not an address"},
        {301, "http://cdn.example.com:8080/a?sig=secret",
         "The server answered with status 301, a redirect to http://cdn.example.com:8080 that is not followed"},
        {308, "file:///etc/passwd", "The server answered with status 308, a redirect to a file: address that is not followed"},
    };
    for (const auto& c : unfollowed)
        EXPECT_EQ(Network::unfollowedRedirectText(c.status, c.location, Network::redirectTarget(from, c.status, c.location)),
                  c.says);
}

}  // namespace
}  // namespace network_tests
