#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Foundation/Error.hpp"

// A parsed URL without Qt, for records and the layers below the service client. It holds the
// URL's text in one canonical percent-encoded form and the ranges of its components.
//
// Parsing follows RFC 3986 (an absolute URL or a relative reference). Like the platform's own
// URL parsing, bytes that may not appear in a URL (blanks, non-ASCII, "<>\"{}|\\^`", a "%" that
// starts no escape) are percent-encoded rather than refused, so the service's slightly
// untidy addresses still load. What does not parse: the empty text, a malformed scheme, a
// relative reference whose first segment holds ":", a host with characters a host cannot
// have, a bad IP literal, a port that is not decimal digits, and a text above 1 GiB.
class URL {
public:
    static std::optional<URL> parse(std::string_view text);

    // The whole URL in its canonical percent-encoded form.
    const std::string& absoluteString() const { return text_; }

    // Components as written, percent-encoded, without their delimiters; absent when the URL
    // has none (an empty query "?" is present and empty).
    std::optional<std::string> scheme() const;
    std::optional<std::string> user() const;
    std::optional<std::string> host() const;  // IP literals without their brackets
    std::optional<int> port() const;
    std::string path() const;
    std::optional<std::string> query() const;
    std::optional<std::string> fragment() const;

    // The last non-empty path segment, percent-decoded ("" for no path or "/").
    std::string lastPathComponent() const;
    // The part of the last path component after its last ".", "" when there is none or the
    // component starts with its only "." (".profile").
    std::string pathExtension() const;

    // "localhost", 127.0.0.0/8 or ::1 (SafeAddress::isLoopbackHost).
    bool hasLoopbackHost() const;
    // Whether this address may be loaded from a value the service sent: https, or http to a
    // loopback host; never file: or another scheme (SafeAddress::isSafe).
    bool isSafeToLoad() const;

    // A copy with one more path segment, percent-encoded as a single segment ("/" included).
    // Throws InvalidPathSegmentError for "", "." and "..".
    URL appendingPathSegment(std::string_view segment) const;
    // A copy with query items added (names and values encoded outside the unreserved set).
    URL appendingQueryItems(const std::vector<std::pair<std::string, std::string>>& items) const;

    bool operator==(const URL& other) const { return text_ == other.text_; }

private:
    // Offsets into the text in 32 bits (parse refuses a text whose encoded form could pass them):
    // a URL is held by many records, and this keeps its ranges at 12 bytes instead of 24.
    struct Range {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        bool present = false;
    };
    static Range range(std::size_t begin, std::size_t end) {
        return {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), true};
    }
    std::optional<std::string> component(const Range& range) const;

    std::string text_;
    Range scheme_, user_, host_, port_, path_, query_, fragment_;
};

template <>
struct std::hash<URL> {
    std::size_t operator()(const URL& url) const noexcept { return std::hash<std::string>{}(url.absoluteString()); }
};

// The URL of an address the service sends as optional text: nothing when the text is absent,
// empty or does not parse. Nothing is trimmed or completed.
std::optional<URL> parseURL(const std::optional<std::string>& text);

// A dynamic path segment that cannot name a resource: empty, "." or "..".
class InvalidPathSegmentError : public Error {
public:
    explicit InvalidPathSegmentError(std::string_view segment);
};

namespace PercentEncoding {

// Every byte outside RFC 3986's unreserved set (ALPHA, DIGIT, "-", ".", "_", "~") as %XX.
std::string encodeUnreserved(std::string_view text);

// The one rule for a dynamic path segment (an id inside a request path, a share link or an
// image address): encoded with encodeUnreserved, "/" included, so it stays one segment.
// Nothing for "", "." and "..", which cannot name a resource.
std::optional<std::string> encodedPathSegment(std::string_view segment);
// The same, throwing InvalidPathSegmentError for "", "." and "..".
std::string pathSegment(std::string_view segment);

// %XX escapes decoded; nothing when an escape is malformed.
std::optional<std::string> decode(std::string_view text);

}  // namespace PercentEncoding
