#pragma once

#include <string>
#include <string_view>

// The service's key rules. Wire keys are snake_case and record members lowerCamelCase; the two
// directions are not inverses of each other, so each is kept exactly as the service's other
// clients apply it.
namespace CodingKeys {

// Wire key -> coding key. Leading and trailing underscores stay; the part between them is
// split at underscores (empty pieces dropped); with one piece it stays unchanged, otherwise
// the first piece is lower-cased, each later piece capitalised, and the pieces joined.
std::string convertFromSnakeCase(std::string_view key);

// The same conversion into scratch storage; returns key itself when it has no underscore,
// so the hot path of matching a record's members allocates nothing.
std::string_view convertFromSnakeCase(std::string_view key, std::string& scratch);

// Does a wire key name this coding key? Same as convertFromSnakeCase(wire) == codingKey,
// without allocating for the common short keys.
bool wireKeyMatches(std::string_view wireKey, std::string_view codingKey);

// Coding key -> wire key when encoding a request body: words split before each capital
// (a run of capitals counts as one word, ending before a capital that starts a lower-case
// word), lower-cased, joined with "_". thumbnailURL -> thumbnail_url, userId -> user_id.
std::string convertToSnakeCaseForEncoding(std::string_view key);

// The diagnostics' own conversion, used to find a coding key among raw JSON keys:
// "([A-Z]+)([A-Z][a-z]|[0-9])" -> "$1_$2", then "([a-z0-9])([A-Z])" -> "$1_$2", lower-cased.
std::string convertToSnakeCase(std::string_view key);

}  // namespace CodingKeys
