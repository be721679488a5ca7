/*
 * Parses a table of addresses and checks the decoded path, the path components and the query items
 * taken from each.
 */
#include <gtest/gtest.h>

#include "Foundation/URLComponents.hpp"

namespace url_components_tests {
namespace {

TEST(URLComponentsTest, DecodedPathComponentsAndQueryItems) {
    using Item = URLComponents::QueryItem;
    struct Case {
        std::string text;
        std::string decodedPath;
        std::vector<std::string> components;
        std::vector<Item> items;
    };
    // Query text is split before it is decoded. In n%26ame=a%3Db+c&=v&&i==2 the encoded & and =
    // stay inside their item, the first raw = ends a name (so i gets "=2"), the gap in && is an
    // item with an empty name and no value, and + stays a plus. A bare flag has no value, while x=
    // has an empty one.
    const std::vector<Case> cases{
        {"https://example.com", "", {}, {}},
        {"https://example.com/", "/", {"/"}, {}},
        {"https://example.com/a%20b//c/?", "/a b//c", {"/", "a b", "c"}, {}},
        {"tavlio://app/notification/poke/extra?user_id=1&user_id=2&flag&x=",
         "/notification/poke/extra",
         {"/", "notification", "poke", "extra"},
         {{"user_id", "1"}, {"user_id", "2"}, {"flag", std::nullopt}, {"x", ""}}},
        {"https://h/p?n%26ame=a%3Db+c&=v&&i==2",
         "/p",
         {"/", "p"},
         {{"n&ame", "a=b+c"}, {"", "v"}, {"", std::nullopt}, {"i", "=2"}}},
        {"relative/path/", "relative/path", {"relative", "path"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = URL::parse(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(URLComponents::decodedPath(*url), c.decodedPath);
        EXPECT_EQ(URLComponents::pathComponents(*url), c.components);
        EXPECT_EQ(URLComponents::queryItems(*url), c.items);
    }
}

}  // namespace
}  // namespace url_components_tests
