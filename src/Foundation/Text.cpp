/*
 * Text helpers that work on UTF-8 and leave Unicode knowledge to ICU. Most of the scanning goes
 * through one decoder, which turns bytes into scalars with byte offsets, so results can be cut
 * straight from the input. On top of it sit trimming, emoji removal, matching keys and word
 * capitalising; splitting into user-visible characters uses a per-thread ICU iterator instead. The
 * rest turns numbers, JSON values and status codes into fixed, locale-independent text. Ill-formed
 * input does not throw: each bad byte counts as one replacement scalar.
 */
#include "Foundation/Text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Scalar {
    char32_t value;
    std::size_t length;  // bytes it occupies in the UTF-8 text
};

// One scalar from the front of text (which must not be empty). An ill-formed sequence reads
// as U+FFFD of one byte, so every byte is consumed and nothing is skipped.
Scalar decodeScalar(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // C0 and C1 are left out because they could only start overlong forms. Stray continuation
    // bytes and leads above F4 reach the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else return {kReplacement, 1};
    if (text.size() < length) return {kReplacement, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {kReplacement, 1};
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC, the
        // euro sign.
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // Refuses overlong forms (E0 80 AF would give 0x2F, below 0x800), values past the Unicode
    // range and UTF-16 surrogates.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {kReplacement, 1};
    return {value, length};
}

// Calls visit with the scalar, its byte offset and its byte length until it returns false. A
// decoded length is at least 1, so the walk always ends.
template <class Visit>
void forEachScalar(std::string_view text, Visit&& visit) {
    std::size_t offset = 0;
    while (offset < text.size()) {
        const Scalar scalar = decodeScalar(text.substr(offset));
        if (!visit(scalar.value, offset, scalar.length)) return;
        offset += scalar.length;
    }
}

// text without the scalars that match at either end.
template <class Predicate>
std::string_view trimmingScalars(std::string_view text, Predicate&& matches) {
    // begin at text.size() means no scalar to keep has been seen yet. For " a b " the walk leaves
    // begin 1 and end 4, giving "a b"; when everything matches, begin stays past end and the
    // result is empty. The result is a view into the caller's text.
    std::size_t begin = text.size();
    std::size_t end = 0;
    forEachScalar(text, [&](char32_t c, std::size_t offset, std::size_t length) {
        if (!matches(c)) {
            if (begin == text.size()) begin = offset;
            end = offset + length;
        }
        return true;
    });
    return begin >= end ? std::string_view{} : text.substr(begin, end - begin);
}

bool hasCategory(char32_t c, std::uint32_t mask) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0; }

// The platform's "whitespace and newlines": category Z, U+0009 to U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x85 || hasCategory(c, U_GC_Z_MASK); }

// The platform's "whitespace": horizontal spaces only (category Zs and the tab).
bool isHorizontalWhitespace(char32_t c) { return c == 0x09 || hasCategory(c, U_GC_ZS_MASK); }

bool isPunctuation(char32_t c) { return hasCategory(c, U_GC_P_MASK); }

// Combining marks count as well. Of the numbers only decimal digits do, so "½" does not match.
bool isLetterOrDigit(char32_t c) { return hasCategory(c, U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK); }

bool hasProperty(char32_t c, UProperty property) { return u_hasBinaryProperty(static_cast<UChar32>(c), property) != 0; }

bool isASCII(std::string_view text) {
    for (const char ch : text) {
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    }
    return true;
}

// A character break iterator per thread: creating one loads rule data, which is far more
// expensive than the walk itself.
icu::BreakIterator* characterBreakIterator() {
    // Runs once per thread. A failed creation is remembered as null and not tried again, so
    // callers must check for it.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) created.reset();
        return created;
    }();
    return iterator.get();
}

}  // namespace

namespace Text {

// Splits text into user-perceived characters, so "e" followed by a combining acute accent is one
// element. The pieces cover the text without gaps: joined together they give it back byte for
// byte.
std::vector<std::string> graphemes(std::string_view text) {
    std::vector<std::string> result;
    if (text.empty()) return result;
    if (isASCII(text)) {
        // In ASCII every byte is a character of its own, except CR LF, which is one.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                result.emplace_back("\r\n");
                ++i;
            } else {
                result.emplace_back(1, text[i]);
            }
        }
        return result;
    }
    icu::BreakIterator* iterator = characterBreakIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (iterator == nullptr || U_FAILURE(status)) {
        // Without break data, fall back to one character per scalar rather than failing.
        if (utext != nullptr) utext_close(utext);
        forEachScalar(text, [&](char32_t, std::size_t offset, std::size_t length) {
            result.emplace_back(text.substr(offset, length));
            return true;
        });
        return result;
    }
    iterator->setText(utext, status);
    // Offsets of a UTF-8 UText are byte offsets into text.
    int32_t start = iterator->first();
    // Each boundary ends one character and starts the next.
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
        result.emplace_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    }
    // The iterator keeps a view of text; point it at a lasting empty string before text goes away.
    static const icu::UnicodeString empty;
    iterator->setText(empty);
    utext_close(utext);
    return result;
}

// Expects a single character as graphemes() yields it, not a longer text.
bool isEmoji(std::string_view character) {
    if (character.empty()) return false;
    const Scalar first = decodeScalar(character);
    if (first.length == character.size()) {
        const char32_t c = first.value;
        if (hasProperty(c, UCHAR_EMOJI_PRESENTATION)) return true;
        // Digits, "#", "*", "©" and "®" also carry the Emoji property. The lower bound keeps them
        // as text, while "❤" (U+2764) counts even without a variation selector.
        return hasProperty(c, UCHAR_EMOJI) && c >= 0x203C;
    }
    // In a longer cluster one telling scalar is enough: the emoji variation selector, the
    // zero-width joiner, a regional indicator (flags) or a scalar shown as emoji by default. The
    // keycap "1️⃣" matches through its U+FE0F although a bare "1" does not.
    bool found = false;
    forEachScalar(character, [&](char32_t c, std::size_t, std::size_t) {
        found =
            c == 0xFE0F || c == 0x200D || (c >= 0x1F1E6 && c <= 0x1F1FF) || hasProperty(c, UCHAR_EMOJI_PRESENTATION);
        return !found;
    });
    return found;
}

// Works in two passes, because dropping an emoji can leave spaces on both sides of it. The first
// drops emoji characters whole, the second joins the remaining pieces with single spaces: "Hi 👋
// there" becomes "Hi  there", then "Hi there". Line breaks are not split on and stay inside their
// piece.
std::string removingEmojis(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (const auto& character : graphemes(text)) {
        if (!isEmoji(character)) kept += character;
    }
    std::string result;
    result.reserve(kept.size());
    std::size_t pieceStart = 0;
    const auto closePiece = [&](std::size_t pieceEnd) {
        // Runs of spaces and spaces at either end give empty pieces, which are skipped and so add
        // no separator.
        if (pieceEnd > pieceStart) {
            if (!result.empty()) result.push_back(' ');
            result.append(kept, pieceStart, pieceEnd - pieceStart);
        }
    };
    forEachScalar(kept, [&](char32_t c, std::size_t offset, std::size_t length) {
        if (isHorizontalWhitespace(c)) {
            closePiece(offset);
            pieceStart = offset + length;
        }
        return true;
    });
    // The last piece has no space after it to close it.
    closePiece(kept.size());
    return result;
}

// Makes a comparison key: trimmed, composed to NFC and lowercased, so "Café " gives the same key
// whether its accent is a separate scalar or not. If the normaliser is unavailable, the text is
// still lowercased, just not composed.
std::string normalizedForMatching(std::string_view text) {
    const std::string_view trimmed = trimmingScalars(text, isWhitespaceOrNewline);
    if (trimmed.empty()) return {};
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(trimmed.data(), static_cast<int32_t>(trimmed.size())));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status)) {
        icu::UnicodeString composed = nfc->normalize(unicode, status);
        if (U_SUCCESS(status)) unicode = std::move(composed);
    }
    // The root locale keeps keys the same on every system; under Turkish rules "I" would become a
    // dotless "ı".
    unicode.toLower(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

std::string trimmingPunctuationNormalized(std::string_view text) {
    // Punctuation is trimmed first and whitespace after it, so "(hi )" gives "hi". In "hi! " the
    // final space shields the mark, and the result is "hi!". Symbols such as "$" and "+" are not
    // punctuation here.
    return normalizedForMatching(trimmingScalars(text, isPunctuation));
}

// Splits at the space character only and keeps empty pieces: "a  b" gives "a", "", "b", and an
// empty text gives one empty piece.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = text.find(' ', start);
        if (space == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, space - start));
        start = space + 1;
    }
}

// Words are runs between whitespace, and the whitespace is copied through unchanged. The rest of
// each word is lowercased, so "hELLO  wORLD" becomes "Hello  World", and "well-known" becomes
// "Well-known" as one word.
std::string capitalizedWords(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    // npos means no word is open; flushWord then does nothing, which covers repeated whitespace
    // and an empty text.
    std::size_t wordStart = std::string_view::npos;
    const auto flushWord = [&](std::size_t end) {
        if (wordStart == std::string_view::npos) return;
        const std::string_view word = text.substr(wordStart, end - wordStart);
        icu::UnicodeString unicode =
            icu::UnicodeString::fromUTF8(icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
        // The whole word is one unit and its first character is the one title-cased, even when it
        // is not a letter ("1st" stays "1st").
        unicode.toTitle(nullptr, icu::Locale::getRoot(), U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT);
        // toUTF8String appends, so the word lands after the whitespace already copied.
        unicode.toUTF8String(result);
        wordStart = std::string_view::npos;
    };
    forEachScalar(text, [&](char32_t c, std::size_t offset, std::size_t length) {
        if (isWhitespaceOrNewline(c)) {
            flushWord(offset);
            result.append(text.substr(offset, length));
        } else if (wordStart == std::string_view::npos) {
            wordStart = offset;
        }
        return true;
    });
    // Writes a word that runs up to the end of the text.
    flushWord(text.size());
    return result;
}

// "push_token" becomes "Push Token". Underscores are replaced one for one, so a double one leaves
// two spaces.
std::string capitalizedWordsOfSnakeCase(std::string_view text) {
    std::string words(text);
    std::replace(words.begin(), words.end(), '_', ' ');
    return capitalizedWords(words);
}

bool containsLetterOrDigit(std::string_view text) {
    bool found = false;
    forEachScalar(text, [&](char32_t c, std::size_t, std::size_t) {
        // Returning !found below stops the walk at the first match, so a later scalar cannot
        // overwrite a true result.
        found = isLetterOrDigit(c);
        return !found;
    });
    return found;
}

// Digits count here too: "42" gives true.
bool containsLetters(std::string_view text) { return containsLetterOrDigit(text); }

// Three items give "a, b & c" and two give "a & b"; the loop leaves the last item for the
// ampersand.
std::string asCommaAndString(const std::vector<std::string>& items) {
    if (items.empty()) return {};
    if (items.size() == 1) return items.front();
    std::string result;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        if (i > 0) result += ", ";
        result += items[i];
    }
    result += " & ";
    result += items.back();
    return result;
}

// Takes the shortest digits that read back as the same double and places the decimal point itself,
// always with a fraction part in plain notation: 100 gives "100.0" and negative zero "-0.0". Very
// small and very large values stay in scientific form, such as "1e-05". NaN and infinity leave
// first, as their text has no exponent to parse.
std::string defaultDoubleText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t e = scientific.find('e');
    std::string_view exponentText = scientific.substr(e + 1);
    // std::from_chars accepts a minus sign but not a plus.
    if (exponentText.front() == '+') exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // Whole numbers are written out while a double holds every integer up to them (2^53).
    if (exponent < -4 || std::fabs(value) > 9007199254740992.0) return std::string(scientific);
    std::string text;
    std::string_view mantissa = scientific.substr(0, e);
    if (mantissa.front() == '-') {
        text.push_back('-');
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    const int point = exponent + 1;  // digits before the decimal point
    // 0.00012 arrives as "1.2e-04": point is -3, so three zeros go between "0." and the digits
    // "12".
    if (point <= 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-point), '0');
        text += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        text += digits;
        text.append(static_cast<std::size_t>(point) - digits.size(), '0');
        text += ".0";
    } else {
        // 1234.5 arrives as "1.2345e+03": point 4 splits the digits "12345" into "1234" and "5".
        text.append(digits, 0, static_cast<std::size_t>(point));
        text += '.';
        text.append(digits, static_cast<std::size_t>(point));
    }
    return text;
}

// Flattens an object to plain strings: nulls are left out, and nested arrays and objects become
// compact JSON text. A double keeps its fraction, so 1.0 gives "1.0" where the integer 1 gives
// "1".
StringDictionary compactStringValues(const JSONValue::Object& values) {
    StringDictionary result;
    for (const auto& [key, value] : values) {
        using Kind = JSONValue::Kind;
        switch (value.kind()) {
            case Kind::null: break;
            case Kind::string: result.emplace(key, value.asString()); break;
            case Kind::boolean: result.emplace(key, value.asBool() ? "true" : "false"); break;
            case Kind::integer: result.emplace(key, std::to_string(*value.asInt64())); break;
            case Kind::unsignedInteger:
                // Read from the storage directly, because a value above the signed 64-bit maximum
                // would not fit what asInt64 returns.
                result.emplace(key, std::to_string(std::get<std::uint64_t>(value.storage())));
                break;
            case Kind::number: result.emplace(key, defaultDoubleText(*value.asDouble())); break;
            case Kind::array:
            case Kind::object: result.emplace(key, value.serialized()); break;
        }
    }
    return result;
}

// Takes the raw number so that a value outside 0 to 4 still gets a name, "unknown".
std::string authorizationStatusName(std::int64_t rawValue) {
    switch (rawValue) {
        case 0: return "notDetermined";
        case 1: return "denied";
        case 2: return "authorized";
        case 3: return "provisional";
        case 4: return "ephemeral";
        default: return "unknown";
    }
}

std::string authorizationStatusName(NotificationAuthorizationStatus status) {
    // Shares the table above, so the enumerators' numeric values must stay in step with its cases.
    return authorizationStatusName(static_cast<std::int64_t>(status));
}

}  // namespace Text
