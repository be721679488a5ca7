#pragma once

// The texts the service client prints and reports when a body does not fit its record. Pure
// functions of the error and the bytes, so the console dump and the crash report can never
// disagree and both can be tested without a network.
//
// Two rules hold for every text made here. Secrets never leave: the value of every member whose
// key names a secret ("token", "secret", "password", "authorization", "api_key", any case) is
// "<redacted>", fragments included, and registered console secrets are masked. Size is bounded:
// a body is walked in its parsed document without building a second tree of it, at most an
// excerpt of any text is kept (cut from the redacted text, never from the raw bytes, so a cut
// cannot expose part of a secret), and a body too large to parse is shown by its size alone.

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Codec/DecodingError.hpp"
#include "Codec/Excerpt.hpp"
#include "Foundation/JSONValue.hpp"

namespace codec::diagnostics {

// A body larger than this is not parsed for diagnostics: it is shown by its size only.
inline constexpr std::size_t kMaxInspectedBytes = 4 * 1024 * 1024;

// The members named by keys at the top of a body that is a JSON object, in the order of keys:
// each one's text, or nothing when it is absent or not text (of repeated keys the first counts,
// as in a value parsed from the body). All are nothing for a body that is not a JSON object, and
// for one above kMaxInspectedBytes, which is not parsed. Read in the parsed document: no value of
// the body is built.
std::vector<std::optional<std::string>> topLevelTexts(std::string_view body,
                                                      std::initializer_list<std::string_view> keys);

// The readable text of a body as it goes to the console and into reports: pretty JSON with
// sorted keys and secrets redacted when the body is a JSON object or array; otherwise the bytes
// as UTF-8 with invalid sequences replaced by U+FFFD, the values of quoted secret-named keys
// redacted (redactingQuotedSecrets) and registered secrets masked. Empty bytes
// give the empty text; a text longer than kExcerptBytes is cut to an excerpt that names the
// full size; a body above kMaxInspectedBytes gives its size only. Applying it to its own
// result changes nothing, so a text can pass it again wherever it is stored.
std::string redactedPrettyBody(std::string_view body);

// topLevelTexts and redactedPrettyBody of one body, from one parse of it.
struct BodyReading {
    std::vector<std::optional<std::string>> texts;
    std::string readable;
};
BodyReading readBody(std::string_view body, std::initializer_list<std::string_view> keys);

// The service client's readable body text is the redacted one: there is no other form.
inline std::string prettyPrintedBody(std::string_view body) { return redactedPrettyBody(body); }

// A secret-free, bounded copy of any text bound for a report: a JSON object or array keeps its
// shape (pretty when the text spans lines, compact otherwise; unchanged when nothing in it is
// secret) with secret members redacted; other text is made valid UTF-8 (invalid sequences
// replaced by U+FFFD) and loses the values of its quoted secret keys; registered secrets are
// masked; the result is at most an excerpt, and a text above kMaxInspectedBytes is shown by its
// size only. The result is valid UTF-8, and applying it to its own result changes nothing.
std::string redactedText(std::string_view text);

// "(N bytes, too large to show)": what stands for a text too large to inspect.
std::string tooLargeText(std::size_t bytes);

// Bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string lossyUTF8(std::string_view bytes);

// "typeMismatch", "valueNotFound", "keyNotFound", "dataCorrupted", or "unknown" for any other error.
std::string_view decodingErrorKind(const std::exception& error);

// The error's coding path as ::codingPathText writes it (a long key by its excerpt); empty for an
// empty path and for other errors.
std::string codingPathText(const std::exception& error);

// Whether a key names a secret as it is or in its snake_case form: a coding key or a
// configuration key ("refreshToken", "openAIAPIKey") as well as a wire key.
bool keyNamesSecret(std::string_view key);

// Whether a step of the path is a member whose key names a secret.
bool pathNamesSecret(const CodingPath& path);

// Whether the error's description may quote the value of a secret-named member: a corrupt
// value (an unreadable date, an unknown case) under such a member.
bool quotesSecretValue(const DecodingError& error);

// The listing of date-like members ("🔴   path = "value""), sorted by key at each level, of a
// JSON text whose top level is an object; nothing for any other text. Members under a
// secret-named key show "<redacted>" and are not searched. At most about kExcerptBytes of
// lines, then one line that counts the rest.
std::vector<std::string> dateFieldLines(std::string_view json);

// The whole console dump of a decoding failure, one entry per console line.
std::vector<std::string> decodingErrorLines(const DecodingError& error, std::string_view typeName,
                                            std::string_view body);

}  // namespace codec::diagnostics
