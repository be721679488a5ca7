#include "Codec/Diagnostics.hpp"

#include "Codec/Codec.hpp"
#include "Codec/CodingKeys.hpp"

namespace codec::diagnostics {

std::optional<JSONValue> jsonObject(std::string_view body) {
    auto value = jsonContainer(body);
    if (!value || !value->isObject()) return std::nullopt;
    return value;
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

std::string prettyPrintedBody(std::string_view body) {
    if (body.empty()) return {};
    if (auto value = jsonContainer(body)) return value->prettySerialized();
    return lossyUTF8(body);
}

std::string redactedPrettyBody(std::string_view body) {
    if (body.empty()) return {};
    if (auto value = jsonContainer(body)) return value->redactingSecrets().prettySerialized();
    return lossyUTF8(body);
}

std::string_view decodingErrorKind(const std::exception& error) {
    if (const auto* decoding = dynamic_cast<const DecodingError*>(&error)) return decoding->kindName();
    return "unknown";
}

std::string codingPathText(const std::exception& error) {
    if (const auto* decoding = dynamic_cast<const DecodingError*>(&error))
        return ::codingPathText(decoding->context().codingPath);
    return {};
}

std::optional<JSONValue> walk(const JSONValue& top, const CodingPath& path) {
    const JSONValue* current = &top;
    for (const auto& key : path) {
        if (!current) break;
        if (current->isObject()) {
            const JSONValue* next = current->find(key.stringValue);
            if (!next) next = current->find(CodingKeys::convertToSnakeCase(key.stringValue));
            current = next;
        } else if (current->isArray() && key.intValue) {
            const auto& array = current->asArray();
            current = *key.intValue >= 0 && static_cast<std::size_t>(*key.intValue) < array.size()
                          ? &array[static_cast<std::size_t>(*key.intValue)]
                          : nullptr;
        }
    }
    if (!current) return std::nullopt;
    return *current;
}

namespace {
bool looksLikeDate(std::string_view key) {
    std::string lower(key);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (std::string_view word : {"date", "created", "updated", "_at"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

void listDateFields(const JSONValue& object, const std::string& prefix, std::vector<std::string>& lines) {
    for (const auto* member : object.asObject().sortedMembers()) {
        const auto& [key, value] = *member;
        std::string path = prefix.empty() ? key : prefix + "." + key;
        if (looksLikeDate(key)) lines.push_back("🔴   " + path + " = \"" + value.plainDescription() + "\"");
        if (value.isObject()) listDateFields(value, path, lines);
        if (value.isArray()) {
            const auto& array = value.asArray();
            bool allObjects = !array.empty();
            for (const auto& element : array) allObjects = allObjects && element.isObject();
            if (allObjects)
                for (std::size_t i = 0; i < array.size(); ++i)
                    listDateFields(array[i], path + "[" + std::to_string(i) + "]", lines);
        }
    }
}

std::string pathOrRoot(const CodingPath& path) { return path.empty() ? "(root)" : ::codingPathText(path); }

std::string optionalDescription(const std::optional<JSONValue>& value) {
    return value ? "Optional(" + value->serialized() + ")" : "nil";
}
}  // namespace

std::vector<std::string> dateFieldLines(const JSONValue& object, const std::string& prefix) {
    std::vector<std::string> lines;
    if (object.isObject()) listDateFields(object, prefix, lines);
    return lines;
}

std::vector<std::string> decodingErrorLines(const DecodingError& error, std::string_view typeName,
                                            std::string_view body) {
    std::vector<std::string> lines;
    lines.push_back("🔴 ===== DECODING ERROR DETAILS =====");
    lines.push_back("🔴 Type being decoded: " + std::string(typeName));
    const auto& context = error.context();
    auto top = jsonObject(body);
    switch (error.kind()) {
        case DecodingError::Kind::typeMismatch:
        case DecodingError::Kind::valueNotFound:
            lines.push_back("🔴 Error Type: " + std::string(error.kindName()));
            lines.push_back("🔴 Expected Type: " + error.expectedType());
            lines.push_back("🔴 Full Path: " + pathOrRoot(context.codingPath));
            lines.push_back("🔴 Description: " + context.debugDescription);
            break;
        case DecodingError::Kind::keyNotFound:
            lines.push_back("🔴 Error Type: keyNotFound");
            lines.push_back("🔴 Missing Key: " + error.key().stringValue);
            lines.push_back("🔴 Parent Path: " + pathOrRoot(context.codingPath));
            lines.push_back("🔴 Description: " + context.debugDescription);
            if (top) {
                auto parent = walk(*top, context.codingPath);
                lines.push_back("🔴 Parent JSON at path:\n" + (parent ? parent->prettySerialized() : "null"));
            }
            break;
        case DecodingError::Kind::dataCorrupted:
            lines.push_back("🔴 Error Type: dataCorrupted");
            lines.push_back("🔴 Full Path: " + pathOrRoot(context.codingPath));
            lines.push_back("🔴 Description: " + context.debugDescription);
            if (context.underlyingError) lines.push_back("🔴 Underlying Error: " + *context.underlyingError);
            if (top)
                lines.push_back("🔴 Actual value at path: " + optionalDescription(walk(*top, context.codingPath)) +
                                " (type: Optional<Any>)");
            break;
    }
    lines.push_back("🔴 ===== ALL DATE FIELDS IN JSON =====");
    if (top)
        for (auto& line : dateFieldLines(*top)) lines.push_back(std::move(line));
    lines.push_back("🔴 =====================================");
    return lines;
}

}  // namespace codec::diagnostics
