/*
 * Checks what the URL parser accepts, what it reports about an address, and how new addresses are
 * built from an old one by percent-encoding. Most tests run a table through one loop, and two
 * tables use an empty optional for input that must be refused, so accepted and refused rows sit
 * side by side. Parsing comes first in the URL tests, and the accessors or append functions are
 * then called on its result. The append functions rely on the same segment rule that is tested
 * separately for PercentEncoding.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Foundation/URL.hpp"

namespace url_tests {
namespace {

struct ParseCase {
    std::string text;
    std::optional<std::string> absolute;  // nothing: does not parse
    std::optional<std::string> scheme = std::nullopt;
    std::optional<std::string> host = std::nullopt;
    std::string path = {};
    std::string extension = {};
};

TEST(URL, ParsesAndReportsItsComponents) {
    // The path stays encoded but the extension is read decoded, so clip%2Em3u8 gives m3u8. A
    // trailing slash is ignored for the extension, and a leading dot starts a name, not an
    // extension. A % without two hex digits becomes %25, and a second # becomes %23 because the
    // first has already begun the fragment. Port 99999 is refused because a port ends at 65535.
    const std::vector<ParseCase> cases{
        {"", std::nullopt},
        {"https://example.com/videos/abc.MP4?x=1#t", "https://example.com/videos/abc.MP4?x=1#t", "https", "example.com",
         "/videos/abc.MP4", "MP4"},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/a", "http", "127.0.0.1", "/a", ""},
        {"HTTPS://Example.com", "HTTPS://Example.com", "HTTPS", "Example.com", "", ""},
        {"ftp://files.example.com/clip.mov", "ftp://files.example.com/clip.mov", "ftp", "files.example.com",
         "/clip.mov", "mov"},
        {"relative/path.jpg", "relative/path.jpg", std::nullopt, std::nullopt, "relative/path.jpg", "jpg"},
        {"/only/path/", "/only/path/", std::nullopt, std::nullopt, "/only/path/", ""},
        {"https://x.com/dir.d/file", "https://x.com/dir.d/file", "https", "x.com", "/dir.d/file", ""},
        {"https://x.com/.profile", "https://x.com/.profile", "https", "x.com", "/.profile", ""},
        {"https://x.com/a.tar.gz/", "https://x.com/a.tar.gz/", "https", "x.com", "/a.tar.gz/", "gz"},
        {"https://x.com/clip%2Em3u8", "https://x.com/clip%2Em3u8", "https", "x.com", "/clip%2Em3u8", "m3u8"},
        // Bytes that may not appear are encoded, as the platform's parsing does.
        {"https://x.com/a b/ü.png", "https://x.com/a%20b/%C3%BC.png", "https", "x.com", "/a%20b/%C3%BC.png", "png"},
        {"https://x.com/100%", "https://x.com/100%25", "https", "x.com", "/100%25", ""},
        {"https://x.com/a#b#c", "https://x.com/a#b%23c", "https", "x.com", "/a", ""},
        {"https://[::1]:9000/p", "https://[::1]:9000/p", "https", "::1", "/p", ""},
        {"mailto:someone@example.com", "mailto:someone@example.com", "mailto", std::nullopt, "someone@example.com",
         "com"},
        {"file:///etc/passwd", "file:///etc/passwd", "file", "", "/etc/passwd", ""},
        // Not URLs.
        {"1http://x.com", std::nullopt},
        {"a:b:c/d", "a:b:c/d", "a", std::nullopt, "b:c/d", ""},
        {":nothing", std::nullopt},
        {"https://exa mple.com/", std::nullopt},
        {"https://x.com:80a/", std::nullopt},
        {"https://x.com:99999/", std::nullopt},
        {"https://[zz::1]/", std::nullopt},
        {"https://[::1/", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = URL::parse(c.text);
        // Has to hold before the comparisons below, since both optionals are dereferenced there.
        ASSERT_EQ(url.has_value(), c.absolute.has_value());
        if (!url) continue;
        EXPECT_EQ(url->absoluteString(), *c.absolute);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->pathExtension(), c.extension);
        // The canonical form parses to itself.
        EXPECT_EQ(URL::parse(url->absoluteString()), url);
    }
}

TEST(URL, PortQueryFragmentAndUser) {
    auto url = *URL::parse("https://me:pw@x.com:8443/p?q=1&r=#frag");
    // The user part is everything before the @, with the password still attached.
    EXPECT_EQ(url.user(), "me:pw");
    EXPECT_EQ(url.port(), 8443);
    EXPECT_EQ(url.query(), "q=1&r=");
    EXPECT_EQ(url.fragment(), "frag");
    // A ? with nothing after it gives an empty query, not a missing one. The port is the one
    // written in the text, so the usual https port is not filled in.
    auto bare = *URL::parse("https://x.com?");
    EXPECT_EQ(bare.query(), "");
    EXPECT_EQ(bare.port(), std::nullopt);
    EXPECT_EQ(bare.fragment(), std::nullopt);
}

TEST(URL, OnlyHttpsOrLoopbackHttpIsSafeToLoad) {
    struct Case {
        std::string text;
        bool safe;
        bool loopback;
    };
    for (const Case& c : std::vector<Case>{{"https://cdn.example.com/a.jpg", true, false},
                                           {"HTTPS://cdn.example.com/a.jpg", true, false},
                                           {"http://cdn.example.com/a.jpg", false, false},
                                           {"http://127.0.0.1:8080/a", true, true},
                                           {"http://127.10.0.3/a", true, true},
                                           {"http://128.0.0.1/a", false, false},
                                           {"http://127.0.0.1.evil.com/a", false, false},
                                           {"http://localhost/a", true, true},
                                           {"http://LocalHost/a", true, true},
                                           {"http://[::1]/a", true, true},
                                           {"file:///etc/passwd", false, false},
                                           {"javascript:alert(1)", false, false},
                                           {"https:///nohost", false, false},
                                           {"/relative", false, false}}) {
        SCOPED_TRACE(c.text);
        auto url = URL::parse(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->isSafeToLoad(), c.safe);
        EXPECT_EQ(url->hasLoopbackHost(), c.loopback);
    }
}

TEST(URL, AppendsEncodedPathSegmentsAndQueryItems) {
    auto base = *URL::parse("https://api.example.com/v1?x=1#top");
    // Segments go in at the end of the path, ahead of the query and fragment, which are kept. The
    // slash in "a/b c" becomes %2F, so the text stays one segment.
    EXPECT_EQ(base.appendingPathSegment("lessons").appendingPathSegment("a/b c").absoluteString(),
              "https://api.example.com/v1/lessons/a%2Fb%20c?x=1#top");
    // The base path already ends in a slash, so no second one is added. A name that merely starts
    // with dots is an ordinary segment.
    EXPECT_EQ(URL::parse("https://api.example.com/")->appendingPathSegment("..x").absoluteString(),
              "https://api.example.com/..x");
    // An empty segment names nothing, and "." and ".." are steps within a path that would change
    // which resource is meant, so encoding cannot help and both functions throw.
    for (const char* bad : {"", ".", ".."}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(base.appendingPathSegment(bad), InvalidPathSegmentError);
        EXPECT_THROW(PercentEncoding::pathSegment(bad), InvalidPathSegmentError);
    }
    // New items follow the existing x=1. The & and = inside a value are encoded as %26 and %3D, or
    // the value would read as further items.
    EXPECT_EQ(base.appendingQueryItems({{"cursor", "a&b=c"}, {"limit", "10"}}).absoluteString(),
              "https://api.example.com/v1?x=1&cursor=a%26b%3Dc&limit=10#top");
    EXPECT_EQ(URL::parse("https://x.com/p")->appendingQueryItems({{"k", "ü ~"}}).absoluteString(),
              "https://x.com/p?k=%C3%BC%20~");
}

TEST(PercentEncoding, OnePathSegmentRule) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"abc-1_2.~", "abc-1_2.~"},
        {"a/b c", "a%2Fb%20c"},
        {"../admin?x=1#f", "..%2Fadmin%3Fx%3D1%23f"},
        {"é", "%C3%A9"},
        {"...", "..."},
        {".x", ".x"},
        {"%2F", "%252F"},  // an id that looks encoded is still encoded: it names itself
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
    };
    // The same rule has two forms: encodedPathSegment returns nothing for a refused segment, and
    // pathSegment throws.
    for (const auto& [segment, expected] : cases) {
        SCOPED_TRACE(segment);
        EXPECT_EQ(PercentEncoding::encodedPathSegment(segment), expected);
        if (expected) EXPECT_EQ(PercentEncoding::pathSegment(segment), *expected);
        else EXPECT_THROW(PercentEncoding::pathSegment(segment), InvalidPathSegmentError);
    }
}

TEST(PercentEncoding, EncodesOutsideUnreservedAndDecodesStrictly) {
    EXPECT_EQ(PercentEncoding::encodeUnreserved("aZ0-._~ /?#%"), "aZ0-._~%20%2F%3F%23%25");
    // Hex digits are accepted in lower case when decoding, though encoding writes them in upper
    // case.
    EXPECT_EQ(PercentEncoding::decode("a%20b%2f"), "a b/");
    // A % that is not followed by two hex digits makes the whole decode fail. URL::parse differs:
    // it encodes such a % as %25 and goes on.
    EXPECT_EQ(PercentEncoding::decode("100%"), std::nullopt);
    EXPECT_EQ(PercentEncoding::decode("%G1"), std::nullopt);
    EXPECT_EQ(PercentEncoding::decode("%4"), std::nullopt);
}

}  // namespace

// Missing, empty and unparsable text give the same empty result, so a caller has one case to
// handle.
TEST(URL, AnAddressSentAsOptionalText) {
    EXPECT_FALSE(parseURL(std::nullopt));
    EXPECT_FALSE(parseURL(std::string()));
    EXPECT_FALSE(parseURL(std::string("http://[::1")));
    // Nothing is trimmed: a leading blank makes a relative reference whose first segment holds ":".
    EXPECT_FALSE(parseURL(std::string(" https://a.example/b")));
    EXPECT_EQ(parseURL(std::string("https://a.example/b"))->absoluteString(), "https://a.example/b");
}
}  // namespace url_tests
