#include "Codec/Diagnostics.hpp"

#include <algorithm>
#include <unordered_set>

#include "Codec/Codec.hpp"
#include "Codec/CodingKeys.hpp"
#include "Foundation/Console.hpp"

namespace codec::diagnostics {

namespace {

// A text that keeps its first `limit` bytes and counts the rest, so a serialisation never
// holds more than an excerpt of a large value while still knowing the full size.
class BoundedText {
public:
    explicit BoundedText(std::size_t limit) : limit_(limit) {}

    void append(std::string_view piece) {
        total_ += piece.size();
        if (text_.size() < limit_) text_.append(piece.substr(0, limit_ - text_.size()));
    }
    void append(std::size_t count, char c) {
        total_ += count;
        if (text_.size() < limit_) text_.append(std::min(count, limit_ - text_.size()), c);
    }

    // The whole text when it fit, else an excerpt that names the full size.
    std::string finish() && { return total_ <= limit_ ? std::move(text_) : excerptOfStart(text_, total_, limit_); }

private:
    std::size_t limit_;
    std::size_t total_ = 0;
    std::string text_;
};

struct Member {
    std::string_view key;
    Element value;
};

// An object's members without repeated keys (the first one counts, as when a body is read into
// a record or a value), in their order or sorted by key.
std::vector<Member> membersOf(Element object, bool sorted) {
    std::vector<Member> members;
    const simdjson::dom::object fields = object.get_object().value_unsafe();
    for (auto field : fields) members.push_back({field.key, field.value});
    if (sorted) {
        std::stable_sort(members.begin(), members.end(),
                         [](const Member& a, const Member& b) { return a.key < b.key; });
        members.erase(std::unique(members.begin(), members.end(),
                                  [](const Member& a, const Member& b) { return a.key == b.key; }),
                      members.end());
    } else if (members.size() > 1) {
        std::unordered_set<std::string_view> seen;
        std::erase_if(members, [&](const Member& member) { return !seen.insert(member.key).second; });
    }
    return members;
}

// Writes a parsed value as JSON text, as JSONValue writes it (pretty: sorted keys, two-space
// indent, " : "; compact: members in order), with secret-named members redacted and registered
// secrets masked in every string.
class JSONWriter {
public:
    JSONWriter(BoundedText& out, bool pretty) : out_(out), pretty_(pretty) {}

    void write(Element e, int level) {
        using T = simdjson::dom::element_type;
        switch (e.type()) {
            case T::NULL_VALUE: out_.append("null"); break;
            case T::BOOL: out_.append(e.get_bool().value_unsafe() ? "true" : "false"); break;
            case T::INT64: out_.append(std::to_string(e.get_int64().value_unsafe())); break;
            case T::UINT64: out_.append(std::to_string(e.get_uint64().value_unsafe())); break;
            case T::DOUBLE: out_.append(formatJSONNumber(e.get_double().value_unsafe())); break;
            case T::STRING: string(e.get_string().value_unsafe()); break;
            case T::ARRAY: {
                const auto array = e.get_array().value_unsafe();
                if (array.begin() == array.end()) {
                    out_.append("[]");
                    break;
                }
                out_.append("[");
                bool first = true;
                for (Element element : array) {
                    if (!first) out_.append(",");
                    first = false;
                    newline(level + 1);
                    write(element, level + 1);
                }
                newline(level);
                out_.append("]");
                break;
            }
            case T::OBJECT: {
                const auto members = membersOf(e, pretty_);
                if (members.empty()) {
                    out_.append("{}");
                    break;
                }
                out_.append("{");
                bool first = true;
                for (const auto& [key, value] : members) {
                    if (!first) out_.append(",");
                    first = false;
                    newline(level + 1);
                    string(key);
                    out_.append(pretty_ ? " : " : ":");
                    if (JSONValue::keyNamesSecret(key)) {
                        ++redactions_;
                        string(kRedacted);
                    } else {
                        write(value, level + 1);
                    }
                }
                newline(level);
                out_.append("}");
                break;
            }
        }
    }

    std::size_t redactions() const { return redactions_; }

private:
    void newline(int level) {
        if (!pretty_) return;
        out_.append("\n");
        out_.append(static_cast<std::size_t>(level) * 2, ' ');
    }
    void string(std::string_view text) {
        scratch_.clear();
        appendJSONString(scratch_, Console::redact(text));
        out_.append(scratch_);
    }

    BoundedText& out_;
    bool pretty_;
    std::size_t redactions_ = 0;
    std::string scratch_;
};

// The JSON text of a parsed value, redacted and bounded.
std::string jsonText(Element value, bool pretty, std::size_t limit = kExcerptBytes) {
    BoundedText out(limit);
    JSONWriter(out, pretty).write(value, 0);
    return std::move(out).finish();
}

// A parsed body, or nothing when it is not JSON (or the parser cannot take it). Never throws:
// nothing inside the diagnostics may replace the error they describe.
class ParsedBody {
public:
    explicit ParsedBody(std::string_view body) {
        if (body.size() > kMaxInspectedBytes) return;
        try {
            document_.emplace(body);
        } catch (const std::exception&) {
            document_.reset();
        }
    }
    std::optional<Element> root() const { return document_ ? std::optional(document_->root()) : std::nullopt; }
    std::optional<Element> container() const {
        auto top = root();
        return top && (top->is_object() || top->is_array()) ? top : std::nullopt;
    }
    std::optional<Element> object() const {
        auto top = root();
        return top && top->is_object() ? top : std::nullopt;
    }

private:
    std::optional<Document> document_;
};

bool looksLikeContainer(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
}

// Where a coding path leads from the top object: members by key, then by the key's snake_case
// form; array positions by index; a scalar keeps the walk where it is. `underSecret` tells
// that a member on the way has a secret-named key, so what was reached is itself secret.
struct Reached {
    std::optional<Element> value;
    bool underSecret = false;
};

Reached walk(Element top, const CodingPath& path) {
    Element current = top;
    bool underSecret = false;
    for (const auto& key : path) {
        if (current.is_object()) {
            const auto object = current.get_object().value_unsafe();
            std::string_view matched = key.stringValue;
            auto found = object.at_key(matched);
            std::string snake;
            if (found.error()) {
                snake = CodingKeys::convertToSnakeCase(key.stringValue);
                matched = snake;
                found = object.at_key(matched);
            }
            if (found.error()) return {std::nullopt, underSecret};
            underSecret = underSecret || JSONValue::keyNamesSecret(matched);
            current = found.value_unsafe();
        } else if (current.is_array() && key.intValue) {
            if (*key.intValue < 0) return {std::nullopt, underSecret};
            auto found = current.get_array().value_unsafe().at(static_cast<std::size_t>(*key.intValue));
            if (found.error()) return {std::nullopt, underSecret};
            current = found.value_unsafe();
        }
    }
    return {current, underSecret};
}

bool looksLikeDate(std::string_view key) {
    std::string lower(key);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (std::string_view word : {"date", "created", "updated", "_at"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

// A value as the listing quotes it: a string as itself, anything else as compact JSON; a longer
// one than limit by its excerpt.
std::string plainDescription(Element value, std::size_t limit) {
    if (value.is_string()) return redactedExcerpt(value.get_string().value_unsafe(), limit);
    return jsonText(value, false, limit);
}

// The lines of the date listing, bounded: once about an excerpt's worth is listed, the rest
// is only counted.
class DateListing {
public:
    bool full() const { return bytes_ >= kExcerptBytes; }
    void add(std::string line) {
        bytes_ += line.size();
        lines_.push_back(maskedExcerpt(line));
    }
    void skip() { ++skipped_; }
    std::vector<std::string> finish() && {
        if (skipped_) lines_.push_back("🔴   \u2026 " + std::to_string(skipped_) + " more date fields not shown");
        return std::move(lines_);
    }

private:
    std::vector<std::string> lines_;
    std::size_t bytes_ = 0;
    std::size_t skipped_ = 0;
};

// path is one buffer extended and shortened on the way down, so deep bodies are not copied
// once per level.
void listDateFields(Element object, std::string& path, DateListing& listing) {
    const std::size_t base = path.size();
    for (const auto& [key, value] : membersOf(object, true)) {
        if (base > 0) path += '.';
        path += key;
        const bool secret = JSONValue::keyNamesSecret(key);
        if (looksLikeDate(key)) {
            if (listing.full()) {
                listing.skip();
            } else {
                // The value's excerpt leaves room for the rest of its line, so that its marker, which
                // names the value's size, is not cut off again with the line; only a path of about
                // an excerpt's length leaves none.
                const std::string head = "🔴   " + path + " = \"";
                const std::size_t room = kExcerptBytes > head.size() + 1 ? kExcerptBytes - head.size() - 1 : 0;
                listing.add(head + (secret ? std::string(kRedacted) : plainDescription(value, room)) + "\"");
            }
        }
        // A secret member is "<redacted>" as a whole: nothing inside it is listed.
        if (!secret && value.is_object()) listDateFields(value, path, listing);
        if (!secret && value.is_array()) {
            const auto array = value.get_array().value_unsafe();
            bool allObjects = array.begin() != array.end();
            for (Element element : array) allObjects = allObjects && element.is_object();
            if (allObjects) {
                std::size_t index = 0;
                for (Element element : array) {
                    const std::size_t here = path.size();
                    path += "[" + std::to_string(index++) + "]";
                    listDateFields(element, path, listing);
                    path.resize(here);
                }
            }
        }
        path.resize(base);
    }
}

std::vector<std::string> listDates(Element object) {
    DateListing listing;
    std::string path;
    listDateFields(object, path, listing);
    return std::move(listing).finish();
}

std::string replacingAll(std::string text, std::string_view what, std::string_view with) {
    for (std::size_t pos = 0; (pos = text.find(what, pos)) != std::string::npos; pos += with.size())
        text.replace(pos, what.size(), with);
    return text;
}

std::string pathOrRoot(const DecodingError& error) {
    return error.context().codingPath.empty() ? "(root)" : error.codingPathText();
}

// The readable form of text that is not a JSON document as it stands: its members' secrets
// redacted by their keys, pretty when what is left reads as JSON (a secret that was the only
// fault), so that the result is a fixed point of the redaction.
std::string redactedLooseText(std::string_view text) {
    std::string redacted = redactingQuotedSecrets(text);
    if (looksLikeContainer(redacted)) {
        const ParsedBody parsed(redacted);
        if (auto container = parsed.container()) return jsonText(*container, true);
    }
    return redactedExcerpt(redacted);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

namespace {

std::vector<std::optional<std::string>> topLevelTextsOf(const ParsedBody& parsed,
                                                        std::initializer_list<std::string_view> keys) {
    std::vector<std::optional<std::string>> texts(keys.size());
    const auto top = parsed.object();
    if (!top) return texts;
    const simdjson::dom::object members = top->get_object().value_unsafe();
    auto text = texts.begin();
    for (const std::string_view key : keys) {
        // The document's keys are unescaped, and the first of repeated keys is found.
        const auto found = members.at_key(key);
        if (!found.error() && found.value_unsafe().is_string())
            *text = std::string(found.value_unsafe().get_string().value_unsafe());
        ++text;
    }
    return texts;
}

}  // namespace

std::vector<std::optional<std::string>> topLevelTexts(std::string_view body,
                                                      std::initializer_list<std::string_view> keys) {
    return topLevelTextsOf(ParsedBody(body), keys);
}

std::string lossyUTF8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    while (i < n) {
        unsigned char c = p[i];
        std::size_t length = 0;
        std::uint32_t minimum = 0;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, minimum = 0x10000;
        }
        bool valid = length > 0 && i + length <= n;
        std::uint32_t code = length ? (c & (0x7F >> length)) : 0;
        for (std::size_t k = 1; valid && k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) valid = false;
            else code = (code << 6) | (p[i + k] & 0x3F);
        }
        if (valid && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
        if (valid) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out += kReplacement;
            // Skip the lead byte and any continuation bytes that belonged to it.
            ++i;
            while (i < n && (p[i] & 0xC0) == 0x80 && length > 1) {
                ++i;
                --length;
            }
        }
    }
    return out;
}

std::string tooLargeText(std::size_t bytes) {
    std::string text(1, '(');
    text += std::to_string(bytes);
    text += " bytes, too large to show)";
    return text;
}

namespace {

// redactedPrettyBody of body, which parsed is.
std::string redactedPrettyBodyOf(const ParsedBody& parsed, std::string_view body) {
    if (body.empty()) return {};
    if (body.size() > kMaxInspectedBytes) return tooLargeText(body.size());
    if (auto container = parsed.container()) return jsonText(*container, true);
    // A body cut short, or one byte that is not UTF-8, makes the whole document unreadable as
    // JSON; the secrets in it are redacted all the same.
    return redactedLooseText(lossyUTF8(body));
}

}  // namespace

std::string redactedPrettyBody(std::string_view body) {
    if (body.empty()) return {};
    return redactedPrettyBodyOf(ParsedBody(body), body);
}

BodyReading readBody(std::string_view body, std::initializer_list<std::string_view> keys) {
    const ParsedBody parsed(body);
    return {topLevelTextsOf(parsed, keys), redactedPrettyBodyOf(parsed, body)};
}

namespace {

// The report text of a JSON object or array, or nothing for text that is not one.
std::optional<std::string> redactedJSONText(std::string_view text) {
    if (!looksLikeContainer(text)) return std::nullopt;
    const ParsedBody parsed(text);
    auto container = parsed.container();
    if (!container) return std::nullopt;
    BoundedText out(kExcerptBytes);
    JSONWriter writer(out, text.find('\n') != std::string_view::npos);
    writer.write(*container, 0);
    if (writer.redactions() > 0) return std::move(out).finish();
    return redactedExcerpt(text);
}

}  // namespace

std::string redactedText(std::string_view text) {
    if (text.size() > kMaxInspectedBytes) return tooLargeText(text.size());
    if (auto json = redactedJSONText(text)) return *std::move(json);
    // Text that does not parse is made valid UTF-8 and loses its secrets' values; when that
    // leaves JSON (the bytes or a secret were the only fault), it is shown as the JSON it now
    // is, so that a second pass finds nothing more to change.
    std::string loose = redactingQuotedSecrets(lossyUTF8(text));
    if (loose != text) {
        if (auto json = redactedJSONText(loose)) return *std::move(json);
    }
    return redactedExcerpt(loose);
}

std::string_view decodingErrorKind(const std::exception& error) {
    if (const auto* decoding = dynamic_cast<const DecodingError*>(&error)) return decoding->kindName();
    return "unknown";
}

std::string codingPathText(const std::exception& error) {
    if (const auto* decoding = dynamic_cast<const DecodingError*>(&error))
        return decoding->codingPathText();
    return {};
}

bool keyNamesSecret(std::string_view key) {
    return JSONValue::keyNamesSecret(key) || JSONValue::keyNamesSecret(CodingKeys::convertToSnakeCase(key));
}

bool pathNamesSecret(const CodingPath& path) {
    return std::any_of(path.begin(), path.end(),
                       [](const CodingKey& key) { return !key.intValue && keyNamesSecret(key.stringValue); });
}

bool quotesSecretValue(const DecodingError& error) {
    return error.kind() == DecodingError::Kind::dataCorrupted && pathNamesSecret(error.context().codingPath);
}

std::vector<std::string> dateFieldLines(std::string_view json) {
    const ParsedBody parsed(json);
    if (auto object = parsed.object()) return listDates(*object);
    return {};
}

std::vector<std::string> decodingErrorLines(const DecodingError& error, std::string_view typeName,
                                            std::string_view body) {
    std::vector<std::string> lines;
    lines.push_back("🔴 ===== DECODING ERROR DETAILS =====");
    lines.push_back("🔴 Type being decoded: " + std::string(typeName));
    const auto& context = error.context();
    // One parse serves the path walk and the date listing.
    const ParsedBody parsed(body);
    const auto top = parsed.object();
    const Reached reached = top ? walk(*top, context.codingPath) : Reached{};

    // A corrupt value under a secret-named member is quoted in the error's own words: the
    // value is masked there too, or the whole text when the value cannot be found.
    std::string description = context.debugDescription;
    std::optional<std::string> underlying = context.underlyingError;
    if (quotesSecretValue(error)) {
        const auto raw = reached.value && reached.value->is_string() ? reached.value->get_string().value_unsafe()
                                                                     : std::string_view();
        // A long value is quoted by its excerpt, which goes as the whole value would.
        const std::string quoted = maskedExcerpt(raw);
        description = raw.empty() ? std::string(kRedacted) : replacingAll(description, quoted, kRedacted);
        if (underlying)
            *underlying = raw.empty() ? std::string(kRedacted) : replacingAll(*underlying, quoted, kRedacted);
    }
    // What the walk reached, as the dump quotes it.
    const auto reachedText = [&](bool pretty) {
        if (reached.underSecret) return std::string("\"<redacted>\"");
        return jsonText(*reached.value, pretty);
    };

    switch (error.kind()) {
        case DecodingError::Kind::typeMismatch:
        case DecodingError::Kind::valueNotFound:
            lines.push_back("🔴 Error Type: " + std::string(error.kindName()));
            lines.push_back("🔴 Expected Type: " + error.expectedType());
            lines.push_back("🔴 Full Path: " + pathOrRoot(error));
            lines.push_back("🔴 Description: " + description);
            break;
        case DecodingError::Kind::keyNotFound:
            lines.push_back("🔴 Error Type: keyNotFound");
            lines.push_back("🔴 Missing Key: " + error.key().stringValue);
            lines.push_back("🔴 Parent Path: " + pathOrRoot(error));
            lines.push_back("🔴 Description: " + description);
            if (top) lines.push_back("🔴 Parent JSON at path:\n" + (reached.value ? reachedText(true) : "null"));
            break;
        case DecodingError::Kind::dataCorrupted:
            lines.push_back("🔴 Error Type: dataCorrupted");
            lines.push_back("🔴 Full Path: " + pathOrRoot(error));
            lines.push_back("🔴 Description: " + description);
            if (underlying) lines.push_back("🔴 Underlying Error: " + *underlying);
            if (top)
                lines.push_back("🔴 Actual value at path: " +
                                (reached.value ? "Optional(" + reachedText(false) + ")" : std::string("nil")) +
                                " (type: Optional<Any>)");
            break;
    }
    if (body.size() > kMaxInspectedBytes)
        lines.push_back("🔴 Response body: " + std::to_string(body.size()) + " bytes, too large to inspect");
    lines.push_back("🔴 ===== ALL DATE FIELDS IN JSON =====");
    if (top)
        for (auto& line : listDates(*top)) lines.push_back(std::move(line));
    lines.push_back("🔴 =====================================");
    return lines;
}

}  // namespace codec::diagnostics
