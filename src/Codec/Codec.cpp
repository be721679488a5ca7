#include "Codec/Codec.hpp"
#include "Codec/JSONCoders.hpp"
#include "Codec/Diagnostics.hpp"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codec {

// ---------------------------------------------------------------------------------------------
// Parsers are expensive to allocate; each thread keeps a few and lends them out. A document
// decoded while another is alive on the same thread simply takes another parser.

struct Document::Lease {
    std::unique_ptr<simdjson::dom::parser> parser;  // lent for a body a kept parser can take
    simdjson::dom::document document;               // a larger body's own, its parser released
    ~Lease();
};

namespace {
std::vector<std::unique_ptr<simdjson::dom::parser>>& idleParsers() {
    thread_local std::vector<std::unique_ptr<simdjson::dom::parser>> parsers;
    return parsers;
}

std::unique_ptr<simdjson::dom::parser> takeParser() {
    auto& idle = idleParsers();
    if (!idle.empty()) {
        auto parser = std::move(idle.back());
        idle.pop_back();
        return parser;
    }
    auto parser = std::make_unique<simdjson::dom::parser>();
    return parser;
}

// Above this a body gets a parser of its own, released once it has parsed: a parser holds
// several times the size of the body it last read, and the app should stay small when idle.
constexpr std::size_t kKeepCapacity = 8u << 20;

[[noreturn]] void throwNotJSON(std::string underlying) {
    throw DecodingError::dataCorrupted({{}, "The given data was not valid JSON.", std::move(underlying)});
}
}  // namespace

Document::Lease::~Lease() {
    if (parser && parser->capacity() <= kKeepCapacity && idleParsers().size() < 2)
        idleParsers().push_back(std::move(parser));
}

namespace {
void throwUnlessParsed(simdjson::error_code error) {
    if (error == simdjson::SUCCESS) return;
    if (error == simdjson::DEPTH_ERROR)
        throwNotJSON("JSON nesting is deeper than " + std::to_string(kMaxDepth) + " levels.");
    throwNotJSON(simdjson::error_message(error));
}
}  // namespace

Document::Document(std::string_view bytes) : lease_(std::make_unique<Lease>()) {
    if (bytes.size() > kKeepCapacity) {
        // A body larger than a kept parser takes: a parser of its size parses it into this
        // document's own, and is released before any record is built, with its copy of the body
        // and its index of the body's structure (up to five bytes per byte of a dense body). The
        // idle parsers stay warm for the small bodies.
        simdjson::dom::parser parser;
        if (parser.allocate(bytes.size(), kMaxDepth) != simdjson::SUCCESS)
            throwNotJSON("Out of memory for the parser");
        auto result = parser.parse_into_document(lease_->document, bytes.data(), bytes.size(), true);
        throwUnlessParsed(result.error());
        root_ = result.value_unsafe();
        return;
    }
    lease_->parser = takeParser();
    auto& parser = *lease_->parser;
    if (parser.max_depth() != kMaxDepth || parser.capacity() < bytes.size()) {
        std::size_t capacity = std::max<std::size_t>(bytes.size(), 4096);
        if (parser.allocate(capacity, kMaxDepth) != simdjson::SUCCESS) throwNotJSON("Out of memory for the parser");
    }
    if (bytes.empty()) throwNotJSON("The body is empty.");
    auto result = parser.parse(bytes.data(), bytes.size(), true);
    throwUnlessParsed(result.error());
    root_ = result.value_unsafe();
}

Document::~Document() = default;

void detail::rethrowAsDecodingError(std::size_t byteCount) {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        throw DecodingError::dataCorrupted(
            {{},
             "The data could not be decoded: not enough memory for " + std::to_string(byteCount) + " bytes.",
             std::nullopt});
    } catch (const std::exception& error) {
        throw DecodingError::dataCorrupted(
            {{}, std::string("The data could not be decoded: ") + error.what(), std::nullopt});
    } catch (...) {
        throw DecodingError::dataCorrupted({{}, "The data could not be decoded.", std::nullopt});
    }
}

// ---------------------------------------------------------------------------------------------

std::string demangledUnqualifiedName(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    // Drop namespaces and enclosing types, but not those inside template arguments.
    int depth = 0;
    std::size_t cut = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '<') ++depth;
        else if (c == '>') --depth;
        else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') cut = i + 2;
    }
    return name.substr(cut);
}

std::string_view jsonKindDescription(Element element) {
    using T = simdjson::dom::element_type;
    switch (element.type()) {
        case T::STRING: return "a string";
        case T::INT64:
        case T::UINT64:
        case T::DOUBLE: return "number";
        case T::BOOL: return "bool";
        case T::NULL_VALUE: return "null";
        case T::OBJECT: return "a dictionary";
        case T::ARRAY: return "an array";
    }
    return "an unknown value";
}

CodingPath Decoder::codingPath() const {
    CodingPath path;
    const std::size_t depth = std::min(depth_, kMaxPath);
    path.reserve(depth);
    for (std::size_t i = 0; i < depth; ++i) {
        const auto& step = path_[i];
        path.push_back(step.index >= 0 ? CodingKey::index(step.index) : CodingKey::member(std::string(step.key)));
    }
    return path;
}

void Decoder::throwTypeMismatch(std::string_view expected, Element found) const {
    throw DecodingError::typeMismatch(std::string(expected),
                                      {codingPath(),
                                       "Expected to decode " + std::string(expected) + " but found " +
                                           std::string(jsonKindDescription(found)) + " instead.",
                                       std::nullopt});
}

void Decoder::throwValueNotFound(std::string_view expected) const {
    throw DecodingError::valueNotFound(
        std::string(expected),
        {codingPath(), "Cannot get value of type " + std::string(expected) + " -- found null value instead",
         std::nullopt});
}

void Decoder::throwKeyNotFound(std::string_view key) const {
    std::string description = "No value associated with key \"" + std::string(key) + "\"";
    if (keys_ == KeyStyle::snakeCase) {
        std::string wire = CodingKeys::convertToSnakeCaseForEncoding(key);
        if (wire != key) description += " (\"" + wire + "\")";
    }
    description += ".";
    throw DecodingError::keyNotFound(CodingKey::member(std::string(key)), {codingPath(), description, std::nullopt});
}

void Decoder::throwDataCorrupted(std::string description) const {
    throw DecodingError::dataCorrupted({codingPath(), std::move(description), std::nullopt});
}

namespace {
// The most memory parsing bytes can take (parseMemoryBound), and of it what the parsed document
// holds: the tape and the strings, which records are built from once the parse is over.
struct ParseMemory {
    std::size_t whole = 0;
    std::size_t document = 0;
};

ParseMemory parseMemory(std::string_view bytes) {
    // Counted anywhere, strings included: more than the parse meets, never less.
    std::size_t opens = 0;   // '[' '{' ',' ':': each comes before at most one value or key
    std::size_t closes = 0;  // ']' '}'
    std::size_t quotes = 0;
    std::size_t spaces = 0;
    for (const char c : bytes) {
        opens += static_cast<std::size_t>((c == '[') + (c == '{') + (c == ',') + (c == ':'));
        closes += static_cast<std::size_t>((c == ']') + (c == '}'));
        quotes += static_cast<std::size_t>(c == '"');
        spaces += static_cast<std::size_t>((c == ' ') + (c == '\t') + (c == '\n') + (c == '\r'));
    }
    const std::size_t size = bytes.size();
    const std::size_t padding = simdjson::SIMDJSON_PADDING;
    // The body copied with the padding the parser reads past its end.
    const std::size_t copy = size + padding;
    // Four bytes per structural character: every operator, and every other value's first byte,
    // which follows an operator, a space or a quote (an invalid body is indexed whole too).
    const std::size_t structurals = std::min(2 * (opens + closes) + quotes + spaces + 1, size) + padding;
    const std::size_t index = 4 * structurals;
    // Eight bytes per tape entry: two for the root, and at most two for each value or key, every
    // one but the root after one of the opening characters.
    const std::size_t tape = 8 * (2 * (opens + 1) + 2 + padding);
    // Each string's text, unescaped (never longer), with its length and a terminator.
    const std::size_t strings = std::min(5 * size / 3, size + 3 * quotes) + padding;
    return {copy + index + tape + strings, tape + strings};
}

// Rounded up: the figures of a refusal never look smaller than they are.
std::string memoryText(std::size_t bytes) {
    if (bytes < (std::size_t{1} << 20)) return std::to_string((bytes + 1023) >> 10) + " KiB";
    return std::to_string((bytes + (std::size_t{1} << 20) - 1) >> 20) + " MiB";
}
}  // namespace

void Decoder::limitMemory(std::string_view bytes, std::size_t budget) {
    if (budget == kUnbounded) return;
    const ParseMemory parse = parseMemory(bytes);
    if (parse.whole > budget)
        throw DecodingError::dataCorrupted(
            {{},
             "The data could not be decoded: parsing its " + std::to_string(bytes.size()) + " bytes could take up to " +
                 memoryText(parse.whole) + ", more than the " + memoryText(budget) + " an answer may take.",
             std::nullopt});
    // What stays beside the records as they are built: the document alone where the body had a
    // parser of its own, released once it has parsed (see Document); the lent parser whole.
    budget_ = budget;
    parseHeld_ = bytes.size() > kKeepCapacity ? parse.document : parse.whole;
    bodyBytes_ = bytes.size();
    storageLeft_ = budget - parseHeld_;
}

void Decoder::throwOverBudget(std::size_t bytes) const {
    // What the records took so far, with what they asked for last: at least what they would take.
    const std::size_t records = budget_ - parseHeld_ - storageLeft_ + bytes;
    throwDataCorrupted("The data could not be decoded: the document parsed from its " + std::to_string(bodyBytes_) +
                       " bytes could hold up to " + memoryText(parseHeld_) + " and the records built from it " +
                       "at least " + memoryText(records) + ", more than the " + memoryText(budget_) +
                       " an answer may take.");
}

CodingPath Encoder::codingPath() const {
    CodingPath path;
    path.reserve(path_.size());
    for (const auto& step : path_) {
        if (step.index >= 0) path.push_back(CodingKey::index(step.index));
        else path.push_back(CodingKey::member(step.owned ? step.ownedKey : std::string(step.key)));
    }
    return path;
}

void Encoder::throwInvalidValue(std::string description) const {
    throw EncodingError(codingPath(), std::move(description));
}

namespace {
// Does text hold a quote, a backslash or a control character? Eight bytes at a time: a byte
// below 0x20, or one that the XOR with '"' or '\\' turns to zero, sets its high bit in the mask.
bool needsEscape(std::string_view text) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time where every x86-64 processor can: a byte is a control character
    // when its unsigned maximum with 0x1f is 0x1f.
    const __m128i quotes = _mm_set1_epi8('"');
    const __m128i backslashes = _mm_set1_epi8('\\');
    const __m128i controls = _mm_set1_epi8(0x1f);
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i found =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quotes), _mm_cmpeq_epi8(bytes, backslashes)),
                         _mm_cmpeq_epi8(_mm_max_epu8(bytes, controls), controls));
        if (_mm_movemask_epi8(found) != 0) return true;
    }
#endif
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        const std::uint64_t quote = word ^ (ones * '"');
        const std::uint64_t backslash = word ^ (ones * '\\');
        const std::uint64_t found =
            (((word - ones * 0x20) & ~word) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) & highs;
        if (found) return true;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return true;
    }
    return false;
}
}  // namespace

void writeJSONString(std::string& out, std::string_view text) {
    // Most text needs no escape: it goes over in one piece.
    if (needsEscape(text)) {
        appendJSONString(out, text);
        return;
    }
    // Appended in pieces: growing the string to its final size first would clear bytes that
    // are overwritten at once.
    out.push_back('"');
    out.append(text);
    out.push_back('"');
}

void writeJSONInteger(std::string& out, std::int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void writeJSONUnsigned(std::string& out, std::uint64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// A value from the service is quoted only by its excerpt, here and wherever a decoder names what
// it refuses: one string of a body may be megabytes, and the description is printed and reported.
void throwInvalidEnumValue(Decoder& d, std::string_view typeName, std::string_view raw) {
    d.throwDataCorrupted("Cannot initialize " + std::string(typeName) + " from invalid String value " +
                         diagnostics::maskedExcerpt(raw));
}

void throwInvalidEnumInteger(Decoder& d, std::string_view typeName, std::int64_t raw) {
    d.throwDataCorrupted("Cannot initialize " + std::string(typeName) + " from invalid Int value " +
                         std::to_string(raw));
}

// ---------------------------------------------------------------------------------------------

KeyedContainer::KeyedContainer(Decoder& d, Element e) : d_(d) {
    if (!e.is_object()) d.throwTypeMismatch("Dictionary<String, Any>", e);
    object_ = e.get_object().value_unsafe();
}

std::optional<Element> KeyedContainer::find(std::string_view key) const {
    const bool snakeCase = d_.keys() == KeyStyle::snakeCase;
    for (auto field : object_)
        if (snakeCase ? CodingKeys::wireKeyMatches(field.key, key) : field.key == key) return field.value;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------

void Coding<bool>::decode(Decoder& d, Element e, bool& out) {
    if (!e.is_bool()) d.throwTypeMismatch("Bool", e);
    out = e.get_bool().value_unsafe();
}

void readOnlyTrue(Decoder&, Element e, bool& out) { out = e.is_bool() && e.get_bool().value_unsafe(); }

void Coding<double>::decode(Decoder& d, Element e, double& out) {
    using T = simdjson::dom::element_type;
    switch (e.type()) {
        case T::DOUBLE: out = e.get_double().value_unsafe(); return;
        case T::INT64: out = static_cast<double>(e.get_int64().value_unsafe()); return;
        case T::UINT64: out = static_cast<double>(e.get_uint64().value_unsafe()); return;
        default: d.throwTypeMismatch("Double", e);
    }
}

namespace {
void refuseNonFinite(Encoder& e, double value) {
    if (!std::isfinite(value))
        e.throwInvalidValue("Unable to encode Double." + std::string(std::isnan(value) ? "nan" : "infinity") +
                            " directly in JSON.");
}
}  // namespace

JSONValue Coding<double>::encode(Encoder& e, double value) {
    refuseNonFinite(e, value);
    return JSONValue(value);
}

void Coding<double>::write(Encoder& e, double value, std::string& out) {
    refuseNonFinite(e, value);
    if (value == 0 && std::signbit(value)) {
        out += "-0.0";  // as formatJSONNumber: "-0" would read back as 0
        return;
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void Coding<float>::decode(Decoder& d, Element e, float& out) {
    double value = 0;
    Coding<double>::decode(d, e, value);
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        d.throwDataCorrupted("Parsed JSON number <" + formatJSONNumber(value) + "> does not fit in Float.");
    out = static_cast<float>(value);
}

JSONValue Coding<float>::encode(Encoder& e, float value) { return Coding<double>::encode(e, value); }

void decodeInteger(Decoder& d, Element e, std::int64_t min, std::uint64_t max, std::string_view typeName,
                   std::int64_t& signedOut, std::uint64_t& unsignedOut, bool& isUnsigned) {
    using T = simdjson::dom::element_type;
    auto doesNotFit = [&](const std::string& number) {
        d.throwDataCorrupted("Parsed JSON number <" + number + "> does not fit in " + std::string(typeName) + ".");
    };
    switch (e.type()) {
        case T::INT64: {
            std::int64_t v = e.get_int64().value_unsafe();
            if (v < min || (v > 0 && static_cast<std::uint64_t>(v) > max)) doesNotFit(std::to_string(v));
            signedOut = v;
            isUnsigned = false;
            return;
        }
        case T::UINT64: {
            std::uint64_t v = e.get_uint64().value_unsafe();
            if (v > max) doesNotFit(std::to_string(v));
            unsignedOut = v;
            isUnsigned = true;
            return;
        }
        case T::DOUBLE: {
            // A number written with a fraction or an exponent still fits when it is exactly whole.
            double v = e.get_double().value_unsafe();
            bool whole = std::isfinite(v) && std::trunc(v) == v;
            if (whole && v >= static_cast<double>(min) && v < 9.2233720368547758e18 && v <= static_cast<double>(max)) {
                signedOut = static_cast<std::int64_t>(v);
                isUnsigned = false;
                return;
            }
            doesNotFit(formatJSONNumber(v));
            return;
        }
        default: d.throwTypeMismatch(typeName, e);
    }
}

void Coding<Date>::decode(Decoder& d, Element e, Date& out) {
    if (!e.is_string()) d.throwTypeMismatch("String", e);
    std::string_view text = e.get_string().value_unsafe();
    if (auto date = DateFormat::parseInternetDateTime(text)) {
        // An offset can carry a date outside the years the wire form writes ("-001-..." or
        // "10000-..."); such a value could not be sent back as it came, so it is refused here.
        const auto year = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(*date)).year();
        if (year < std::chrono::year(0) || year > std::chrono::year(9999))
            d.throwDataCorrupted("Date string \"" + diagnostics::maskedExcerpt(text) +
                                 "\" lies outside the years 0000-9999.");
        out = *date;
        return;
    }
    if (auto day = DateFormat::parseDay(text)) {
        out = *day;
        return;
    }
    d.throwDataCorrupted("Unable to parse date string: " + diagnostics::maskedExcerpt(text));
}

void Coding<Date>::write(Encoder&, const Date& value, std::string& out) {
    out.push_back('"');
    DateFormat::appendInternetDateTime(out, value);
    out.push_back('"');
}

namespace {
// The value of e, its storage counted by d where a decode is held to a budget.
JSONValue toValue(Element e, Decoder* d) {
    using T = simdjson::dom::element_type;
    switch (e.type()) {
        case T::NULL_VALUE: return JSONValue();
        case T::BOOL: return JSONValue(e.get_bool().value_unsafe());
        case T::INT64: return JSONValue(static_cast<long long>(e.get_int64().value_unsafe()));
        case T::UINT64: return JSONValue(static_cast<unsigned long long>(e.get_uint64().value_unsafe()));
        case T::DOUBLE: return JSONValue(e.get_double().value_unsafe());
        case T::STRING: {
            const std::string_view text = e.get_string().value_unsafe();
            if (d) d->spendText(text.size());
            return JSONValue(text);
        }
        case T::ARRAY: {
            JSONValue::Array array;
            const simdjson::dom::array elements = e.get_array().value_unsafe();
            const std::size_t count = elementCount(elements);
            if (d) d->spend(count * sizeof(JSONValue));
            array.reserve(count);
            for (Element child : elements) array.push_back(toValue(child, d));
            return JSONValue(std::move(array));
        }
        case T::OBJECT: {
            JSONValue::Object object;
            const simdjson::dom::object members = e.get_object().value_unsafe();
            for (auto field : members) {
                if (d) {
                    // The member, and its entry in the index by key of a larger object.
                    d->spend(sizeof(JSONValue::Object::value_type) +
                             kMapEntryBytes<std::map<std::string, std::size_t, std::less<>>>);
                    d->spendText(field.key.size());  // the member's key
                    d->spendText(field.key.size());  // the index's copy of it
                }
                object.emplace(std::string(field.key), toValue(field.value, d));
            }
            return JSONValue(std::move(object));
        }
    }
    return JSONValue();
}
}  // namespace

void Coding<JSONValue>::decode(Decoder& d, Element e, JSONValue& out) { out = toValue(e, &d); }

std::size_t parseMemoryBound(std::string_view bytes) { return parseMemory(bytes).whole; }

JSONValue parseJSON(std::string_view bytes) {
    Document document(bytes);
    return toValue(document.root(), nullptr);
}

std::optional<JSONValue> jsonContainer(std::string_view bytes) {
    try {
        Document document(bytes);
        if (!document.root().is_object() && !document.root().is_array()) return std::nullopt;
        return toValue(document.root(), nullptr);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

}  // namespace codec

const JSONDecoder& JSONDecoder::shared() {
    static const JSONDecoder decoder;
    return decoder;
}

const JSONEncoder& JSONEncoder::shared() {
    static const JSONEncoder encoder;
    return encoder;
}
