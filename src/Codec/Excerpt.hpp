#pragma once

// Quoting the service's texts where the console, a report or a kept error may show them: at most
// an excerpt of any one text, never cut inside a secret. The lowest of the codec's diagnostics,
// beneath the coding errors that quote a path's keys and the dumps and reports that quote bodies.

#include <cstddef>
#include <string>
#include <string_view>

namespace codec::diagnostics {

// At most this much of any one text is printed or reported.
inline constexpr std::size_t kExcerptBytes = 16 * 1024;
// What stands for a secret wherever one is left out.
inline constexpr std::string_view kRedacted = "<redacted>";

// text itself when it fits in limit bytes; otherwise its start, cut at a character boundary,
// and "… (first N of M bytes)", together at most limit bytes.
std::string excerpt(std::string_view text, std::size_t limit = kExcerptBytes);

// The excerpt of a text of which only the start is at hand: at most limit bytes of start and the
// marker that names total, the whole text's size.
std::string excerptOfStart(std::string_view start, std::size_t total, std::size_t limit = kExcerptBytes);

// The excerpt of text with registered console secrets masked, a secret across the cut among
// them (the console masks only a whole secret), at most limit bytes. Only what the excerpt shows
// is masked, and the text is read only a longest secret past it, so the cost follows the excerpt
// rather than the text, but for a run of overlapping secrets: the console masks such a run as
// one, and reads it to its end wherever that is, so one that starts in the excerpt costs its
// whole length. The marker names the size of text as it came.
std::string redactedExcerpt(std::string_view text, std::size_t limit = kExcerptBytes);

// The service's text quoted where the console, a report or a kept error may show it: the text
// itself when it fits in an excerpt (the console masks a whole secret), else redactedExcerpt.
std::string maskedExcerpt(std::string_view text);

// text with the value after every quoted key that names a secret ("password": ...) replaced by
// "<redacted>", to the end of that value (a string, an object or array with what it holds, or a
// bare word) or of the text: the redaction of a body that does not parse as JSON, because it
// was cut short or holds bytes that are not UTF-8. Text without such a key comes back unchanged.
std::string redactingQuotedSecrets(std::string_view text);

}  // namespace codec::diagnostics
