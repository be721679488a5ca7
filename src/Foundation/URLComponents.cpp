/*
 * Splits a URL's still encoded path and query at their delimiters and decodes each piece
 * afterwards, so an escaped "/", "&" or "=" stays data within its piece.
 */
#include "Foundation/URLComponents.hpp"

#include <string_view>

namespace {

// Text with a malformed escape comes back undecoded instead of being dropped.
std::string percentDecoded(std::string_view text) { return PercentEncoding::decode(text).value_or(std::string(text)); }

}  // namespace

std::string URLComponents::decodedPath(const URL& url) {
    std::string path = url.path();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Decodes the path whole, so an escaped slash can no longer be told from a separator;
    // pathComponents keeps the two apart.
    return percentDecoded(path);
}

std::vector<std::string> URLComponents::pathComponents(const URL& url) {
    const std::string path = url.path();
    std::vector<std::string> components;
    if (path.starts_with('/')) components.emplace_back("/");
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        // An empty stretch between two slashes is skipped.
        if (slash > start) components.push_back(percentDecoded(std::string_view(path).substr(start, slash - start)));
        start = slash + 1;
    }
    return components;
}

std::vector<URLComponents::QueryItem> URLComponents::queryItems(const URL& url) {
    std::vector<QueryItem> items;
    const std::optional<std::string> query = url.query();
    if (!query || query->empty()) return items;
    std::size_t start = 0;
    // With "<=", a trailing "&" still yields a last item: "a=1&" gives a with "1", then an empty
    // name without a value.
    while (start <= query->size()) {
        std::size_t amp = query->find('&', start);
        if (amp == std::string::npos) amp = query->size();
        const std::string_view item = std::string_view(*query).substr(start, amp - start);
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos) items.push_back({percentDecoded(item), std::nullopt});
        else items.push_back({percentDecoded(item.substr(0, equals)), percentDecoded(item.substr(equals + 1))});
        start = amp + 1;
    }
    return items;
}
