#pragma once

// A parsed URL read the way the platform's URL components read it: the decoded path, its
// components, and the query's items.

#include <optional>
#include <string>
#include <vector>

#include "Foundation/URL.hpp"

namespace URLComponents {

// The path percent-decoded, without a trailing "/" (the root path stays "/").
std::string decodedPath(const URL& url);

// The path's components, percent-decoded: "/" first for a path from the root, then each
// non-empty segment ("/a//b/" gives "/", "a", "b"; no path gives none).
std::vector<std::string> pathComponents(const URL& url);

// The query's items in order, split at "&" and at each item's first "=", names and values
// percent-decoded ("+" stays "+"). An item without "=" has no value; no query, or an empty
// one, has no items.
struct QueryItem {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const QueryItem&) const = default;
};
std::vector<QueryItem> queryItems(const URL& url);

}  // namespace URLComponents
