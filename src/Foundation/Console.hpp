#pragma once

#include <functional>
#include <string>
#include <string_view>

// Console output of the whole application. Every line passes through one place so that a
// secret registered here can never be printed, whichever code prints it.
namespace Console {

// Prints one line (a newline is added). Registered secrets are masked.
void print(std::string_view line);

// Registers a secret (a token, a callback URL); from now on it is masked in every line.
// Empty and very short strings are ignored: masking them would garble ordinary text.
void registerSecret(std::string_view secret);
void forgetSecret(std::string_view secret);

// Replaces every registered secret in text with "<redacted>".
std::string redact(std::string_view text);

// Tests capture the console by installing a sink; an empty sink restores standard output.
using Sink = std::function<void(std::string_view line)>;
void setSink(Sink sink);

}  // namespace Console
