#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/JSONValue.hpp"

// Small, stateless text helpers shared by records and screens. Every function takes and
// returns UTF-8; bytes that are not valid UTF-8 read as U+FFFD where a character class is
// asked, and are otherwise carried through unchanged. Unicode facts come from ICU.
namespace Text {

// ---------------------------------------------------------------------------------------------
// Characters and emoji

// The user-perceived characters (extended grapheme clusters) of text, in order.
std::vector<std::string> graphemes(std::string_view text);

// Whether one user-perceived character is an emoji. A single scalar counts when it has
// Emoji_Presentation, or Emoji at U+203C or above (so plain digits, "#", "*", "©" and "®"
// stay text); a longer character counts when any scalar is U+FE0F, U+200D, a regional
// indicator or has Emoji_Presentation.
bool isEmoji(std::string_view character);

// text without its emoji characters, split at horizontal whitespace and re-joined with single
// spaces. Line breaks are not whitespace here: they stay where they were.
std::string removingEmojis(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Matching

// Trimmed of whitespace and newlines at both ends, composed (NFC), then lower-cased with the
// locale-independent mapping: the form tapped words and vocabulary entries are compared in.
std::string normalizedForMatching(std::string_view text);

// Punctuation trimmed at both ends first, then normalizedForMatching. Punctuation before an
// outer space stays: "Word. " gives "word.".
std::string trimmingPunctuationNormalized(std::string_view text);

// The pieces between single spaces (U+0020 only). "a  b" gives "a", "", "b"; "" gives one "".
std::vector<std::string> words(std::string_view text);

// Each word with its first character in title case and every other one in lower case, a word
// being a run of characters between whitespace or line breaks, which stay as they are:
// "natural input" gives "Natural Input", "SHADOWING" gives "Shadowing". Locale-independent.
std::string capitalizedWords(std::string_view text);

// A snake_case word made readable: every "_" a blank, then capitalizedWords ("natural_input"
// gives "Natural Input").
std::string capitalizedWordsOfSnakeCase(std::string_view text);

// Whether any scalar is a letter or mark (general categories L, M) or a decimal digit (Nd).
bool containsLetterOrDigit(std::string_view text);

// The same test under the name captions use for it.
bool containsLetters(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Lists and dictionaries

// "tea", "tea & milk", "tea, milk & sugar": ", " between all but the last two, then " & ".
// No serial comma; empty elements keep their place.
std::string asCommaAndString(const std::vector<std::string>& items);

using StringDictionary = std::map<std::string, std::string, std::less<>>;

// ---------------------------------------------------------------------------------------------
// Numbers

// The platform's default text of a double: the shortest digits that read back as the same
// value, whole numbers with ".0", the exponent form below 1e-4 and past 2^53, where a double
// stops holding every whole number ("1e-05", "9.5e+15", "1e+16"); "nan", "inf", "-inf".
std::string defaultDoubleText(double value);

// Every value as text: strings unchanged, Booleans and numbers as their description ("true",
// "3", "2.5", "3.0", "9.5e+15": doubles by defaultDoubleText), arrays and objects as compact
// JSON. Null (an absent value) drops its key.
StringDictionary compactStringValues(const JSONValue::Object& values);

// ---------------------------------------------------------------------------------------------
// Notification authorisation

// The system notification centre's authorisation states and their raw values.
enum class NotificationAuthorizationStatus : std::int64_t {
    notDetermined = 0,
    denied = 1,
    authorized = 2,
    provisional = 3,
    ephemeral = 4,
};

// "notDetermined", "denied", "authorized", "provisional", "ephemeral"; "unknown" for any
// raw value outside the table.
std::string authorizationStatusName(std::int64_t rawValue);
std::string authorizationStatusName(NotificationAuthorizationStatus status);

}  // namespace Text
