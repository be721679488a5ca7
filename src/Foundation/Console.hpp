#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Console output of the whole application. Every line passes through one place so that a
// secret registered here can never be printed, whichever code prints it.
namespace Console {

// Prints one line (a newline is added). Registered secrets are masked.
void print(std::string_view line);

// Registers the live secret of a slot ("id_token", "refresh_token", a callback URL's slot):
// from now on it is masked in every line. A slot holds one secret, so a token that rotates
// replaces its predecessor instead of piling up, and the masking work stays as small as the
// number of slots. Empty and very short secrets are ignored (masking them would garble
// ordinary text) and leave the slot empty.
void registerSecret(std::string_view slot, std::string_view secret);
// Empties a slot (at sign-out, say).
void forgetSecret(std::string_view slot);
// How many slots hold a secret: a mask's pass does about this much work for each byte it reads.
std::size_t registeredSecrets();

// Replaces every registered secret in text with "<redacted>": each run of occurrences that overlap
// (or contain one another) becomes one mask. One pass over the text, whatever it holds.
std::string redact(std::string_view text);

// The first `bytes` bytes of redact(text) (all of it when shorter), reading no further into text
// than they need and a longest secret past that. What quoting the start of a long text costs
// follows the quote, not the text, but for a run of overlapping occurrences: its one mask is
// written only once the run has ended, so the run is read to its end, however far that is.
std::string redactedStart(std::string_view text, std::size_t bytes);

// Tests capture the console by installing a sink; an empty sink restores standard output.
using Sink = std::function<void(std::string_view line)>;
void setSink(Sink sink);

}  // namespace Console
