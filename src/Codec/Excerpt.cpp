#include "Codec/Excerpt.hpp"

#include <algorithm>

#include "Foundation/Console.hpp"
#include "Foundation/JSONValue.hpp"

namespace codec::diagnostics {

namespace {

bool isJSONSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Just past the quoted string that opens at open, or the text's end when the text ends inside it.
std::size_t stringEnd(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
    }
    return text.size();
}

// Just past the value that starts at start: a string to its closing quote, an object or array
// to its closing bracket, anything else to the next ',', '}', ']' or line break; the text's end
// when the text stops first.
std::size_t valueEnd(std::string_view text, std::size_t start) {
    if (text[start] == '"') return stringEnd(text, start);
    if (text[start] == '{' || text[start] == '[') {
        int depth = 0;
        for (std::size_t i = start; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') {
                i = stringEnd(text, i) - 1;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
        }
        return text.size();
    }
    const std::size_t end = text.find_first_of(",}]\r\n", start);
    return end == std::string_view::npos ? text.size() : end;
}

// Calls found(keyStart, valueStart, valueEnd) for each member of text whose quoted key names a
// secret, in order, and goes on after its value; valueStart and valueEnd are the text's end when
// the text stops before the value.
template <class Found>
void forEachSecretMember(std::string_view text, Found found) {
    std::size_t i = text.find('"');
    while (i < text.size()) {
        const std::size_t keyEnd = stringEnd(text, i);
        std::size_t colon = keyEnd;
        while (colon < text.size() && isJSONSpace(text[colon])) ++colon;
        const bool closed = keyEnd - i >= 2 && text[keyEnd - 1] == '"';
        if (closed && colon < text.size() && text[colon] == ':' &&
            JSONValue::keyNamesSecret(text.substr(i + 1, keyEnd - i - 2))) {
            std::size_t start = colon + 1;
            while (start < text.size() && isJSONSpace(text[start])) ++start;
            const std::size_t end = start < text.size() ? valueEnd(text, start) : text.size();
            found(i, start, end);
            if (start < text.size()) {
                i = text.find('"', end);
                continue;
            }
        }
        i = text.find('"', keyEnd);
    }
}

std::string cutMarker(std::size_t kept, std::size_t total) {
    return "\n\u2026 (first " + std::to_string(kept) + " of " + std::to_string(total) + " bytes)";
}

// The start of text (whose full length is total) and the marker, together at most limit bytes.
// The cut backs off to the start of a UTF-8 sequence, so no character is split.
std::string cut(std::string_view text, std::size_t total, std::size_t limit) {
    const std::size_t reserve = cutMarker(limit, total).size();  // no shorter kept count has more digits
    std::size_t keep = std::min(limit > reserve ? limit - reserve : 0, text.size());
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    // Nor inside a mask, which would read as a stray fragment of the text.
    const std::size_t near = keep >= kRedacted.size() ? keep - (kRedacted.size() - 1) : 0;
    const std::size_t mask = text.substr(near, keep - near + kRedacted.size() - 1).find(kRedacted);
    if (mask != std::string_view::npos && near + mask < keep) keep = near + mask;
    // Nor between a secret-named key and the end of its value: the excerpt, redacted again
    // wherever it is stored, would lose the rest to that value, the size marker with it. The
    // cut goes back to the key's opening quote.
    const std::string_view kept = text.substr(0, keep);
    forEachSecretMember(kept, [&](std::size_t key, std::size_t, std::size_t end) {
        if (end == kept.size()) keep = std::min(keep, key);
    });
    return std::string(text.substr(0, keep)) + cutMarker(keep, total);
}

}  // namespace

std::string excerpt(std::string_view text, std::size_t limit) {
    return text.size() <= limit ? std::string(text) : cut(text, text.size(), limit);
}

std::string excerptOfStart(std::string_view start, std::size_t total, std::size_t limit) {
    return total <= limit ? std::string(start) : cut(start, total, limit);
}

std::string redactedExcerpt(std::string_view text, std::size_t limit) {
    // One byte past the excerpt tells a masked text that fits from one that must be cut.
    const std::string shown = Console::redactedStart(text, limit + 1);
    return shown.size() <= limit ? shown : cut(shown, text.size(), limit);
}

std::string maskedExcerpt(std::string_view text) {
    return text.size() <= kExcerptBytes ? std::string(text) : redactedExcerpt(text);
}

std::string redactingQuotedSecrets(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    forEachSecretMember(text, [&](std::size_t, std::size_t start, std::size_t end) {
        if (start == text.size()) return;  // the text stops before the value
        out.append(text.substr(copied, start - copied));
        out += '"';
        out.append(kRedacted);
        out += '"';
        copied = end;
    });
    if (out.empty()) return std::string(text);
    out.append(text.substr(copied));
    return out;
}

}  // namespace codec::diagnostics
