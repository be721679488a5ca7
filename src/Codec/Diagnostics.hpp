#pragma once

// The texts the service client prints and reports when a body does not fit its record. Pure
// functions of the error and the bytes, so the console dump and the crash report can never
// disagree and both can be tested without a network.

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Codec/DecodingError.hpp"
#include "Foundation/JSONValue.hpp"

namespace codec::diagnostics {

// The body as JSON when its top level is an object; nothing otherwise (a bare scalar or an
// array at the top, or bytes that do not parse).
std::optional<JSONValue> jsonObject(std::string_view body);

// Pretty JSON with sorted keys when the body is a JSON object or array; otherwise the bytes as
// UTF-8 with invalid sequences replaced by U+FFFD. Empty bytes give the empty text.
std::string prettyPrintedBody(std::string_view body);

// The same text with the value of every secret-named member replaced by "<redacted>": the form
// a body takes on the console and in crash reports.
std::string redactedPrettyBody(std::string_view body);

// Bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string lossyUTF8(std::string_view bytes);

// "typeMismatch", "valueNotFound", "keyNotFound", "dataCorrupted", or "unknown" for any other error.
std::string_view decodingErrorKind(const std::exception& error);

// The error's coding path joined by " → "; empty for an empty path and for other errors.
std::string codingPathText(const std::exception& error);

// Follows a coding path from the top object: members by key, then by the key's snake_case
// form; array positions by index. Returns nothing when a step finds nothing.
std::optional<JSONValue> walk(const JSONValue& top, const CodingPath& path);

// The listing of date-like members ("🔴   path = "value""), sorted by key at each level.
std::vector<std::string> dateFieldLines(const JSONValue& object, const std::string& prefix = {});

// The whole console dump of a decoding failure, one entry per console line.
std::vector<std::string> decodingErrorLines(const DecodingError& error, std::string_view typeName,
                                            std::string_view body);

}  // namespace codec::diagnostics
