#pragma once

// The one codec of the service's JSON. A record is a plain struct described once with
// BOOST_DESCRIBE_STRUCT; this header gives every such record its decoding and encoding with
// the service's rules (snake_case keys, the date rule, the four error kinds with a coding
// path). Per-type differences are the small declarations of CodingTraits.hpp beside the record.

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <boost/mp11.hpp>
#include <simdjson.h>

#include "Codec/CodingKeys.hpp"
#include "Codec/CodingTraits.hpp"
#include "Codec/Wire.hpp"
#include "Codec/DecodingError.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/JSONValue.hpp"

namespace codec {

// ---------------------------------------------------------------------------------------------

// The type name the platform decoder names in its mismatch texts: the JSON-level type.
template <class T>
std::string_view expectedTypeName();

// Does decoding T read a null value itself? Optionals do (null is absent), and hand-written
// codings that say so (`static constexpr bool acceptsNull = true;`). Any other type fails with
// valueNotFound on null before its coding is called.
template <class T>
constexpr bool acceptsNull() {
    if constexpr (IsOptional<T>::value) return true;
    else if constexpr (requires { Coding<T>::acceptsNull; }) return Coding<T>::acceptsNull;
    else return false;
}

// ---------------------------------------------------------------------------------------------
// How a record's coding keys meet the wire: the service's snake_case conversion (the service's
// bodies), or the coding keys as they stand (the app's own JSON, through the shared coders of
// JSONCoders.hpp). Hand-written codings that look keys up through KeyedContainer follow it too.
enum class KeyStyle : std::uint8_t { snakeCase, codingKeys };

// ---------------------------------------------------------------------------------------------
// Decoder: the position in the document and the error texts.

class Decoder {
public:
    explicit Decoder(KeyStyle keys = KeyStyle::snakeCase) : keys_(keys) {}
    KeyStyle keys() const { return keys_; }

    // Holds the decode of bytes to budget (see decode): refuses, before the parse, a body whose
    // parse alone could take more, and leaves the records what the parse cannot be holding
    // while they are built.
    void limitMemory(std::string_view bytes, std::size_t budget);
    // Counts bytes of decoded storage against the budget as it is built: a container's elements
    // before it holds them, a text's characters beyond what a string holds in itself, a boxed
    // value. Past the budget, the decode fails as data corrupted where it is.
    void spend(std::size_t bytes) {
        if (bytes > storageLeft_) [[unlikely]]
            throwOverBudget(bytes);
        storageLeft_ -= bytes;
    }
    void spendText(std::size_t length) {
        if (length > kInlineText) spend(length + 1);
    }

    struct Step {
        std::string_view key;
        int index = -1;
    };
    // Nesting is bounded by the parser's depth limit, so the path fits a fixed array and a
    // push or pop on the hot path is one store.
    static constexpr std::size_t kMaxPath = 600;

    void push(std::string_view key) { path_[depth_++ < kMaxPath ? depth_ - 1 : kMaxPath - 1] = {key, -1}; }
    void push(int index) { path_[depth_++ < kMaxPath ? depth_ - 1 : kMaxPath - 1] = {{}, index}; }
    void pop() { --depth_; }
    CodingPath codingPath() const;

    [[noreturn]] void throwTypeMismatch(std::string_view expected, Element found) const;
    [[noreturn]] void throwValueNotFound(std::string_view expected) const;
    [[noreturn]] void throwKeyNotFound(std::string_view key) const;
    [[noreturn]] void throwDataCorrupted(std::string description) const;

    // Scratch storage for key conversion, reused across the whole document.
    std::string& scratch() { return scratch_; }

private:
    // The characters a string holds without a block of its own: libstdc++'s, written out, as
    // not every compiler the codec builds with takes std::string().capacity() as a constant.
    static constexpr std::size_t kInlineText = 15;
    [[noreturn]] void throwOverBudget(std::size_t bytes) const;

    std::array<Step, kMaxPath> path_;
    std::size_t depth_ = 0;
    std::string scratch_;
    KeyStyle keys_ = KeyStyle::snakeCase;
    // Unbounded until limitMemory: what the records may still take, and what it was made of.
    std::size_t storageLeft_ = kUnbounded;
    std::size_t budget_ = kUnbounded;
    std::size_t parseHeld_ = 0;
    std::size_t bodyBytes_ = 0;
};

class PathScope {
public:
    PathScope(Decoder& d, std::string_view key) : d_(d) { d_.push(key); }
    PathScope(Decoder& d, int index) : d_(d) { d_.push(index); }
    ~PathScope() { d_.pop(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    Decoder& d_;
};

// What a map entry holds: its key and value, in a tree node of its own with three links and a
// colour.
template <class Map>
inline constexpr std::size_t kMapEntryBytes = sizeof(typename Map::value_type) + 4 * sizeof(void*);

// The number of elements of an array: the parser's own count stops at 0xFFFFFF, past which
// they are counted.
inline std::size_t elementCount(simdjson::dom::array array) {
    std::size_t count = array.size();
    if (count < 0xFFFFFF) [[likely]]
        return count;
    count = 0;
    for ([[maybe_unused]] Element child : array) ++count;
    return count;
}

// "a string", "number", "bool", "null", "a dictionary", "an array": the platform's words.
std::string_view jsonKindDescription(Element element);

// ---------------------------------------------------------------------------------------------
// Encoder: the position for the rare encoding error. The value form and hand-written codings
// push and pop its steps; the writers push none (see writeValue).

class Encoder {
public:
    explicit Encoder(KeyStyle keys = KeyStyle::snakeCase) : keys_(keys) {}
    KeyStyle keys() const { return keys_; }
    void push(std::string key) { path_.push_back({{}, std::move(key), -1, true}); }
    void push(int index) { path_.push_back({{}, {}, index, false}); }
    // A key that outlives its step (a record's key table, a map's own key): nothing is copied,
    // as the path is only read when encoding fails.
    void pushKey(std::string_view key) { path_.push_back({key, {}, -1, false}); }
    void pop() { path_.pop_back(); }
    CodingPath codingPath() const;
    [[noreturn]] void throwInvalidValue(std::string description) const;

private:
    struct Step {
        std::string_view key;
        std::string ownedKey;
        int index = -1;
        bool owned = false;
    };
    std::vector<Step> path_;
    KeyStyle keys_ = KeyStyle::snakeCase;
};

template <class T>
void decodeValue(Decoder& d, Element e, T& out) {
    Coding<T>::decode(d, e, out);
}

template <class T>
JSONValue encodeValue(Encoder& e, const T& value) {
    return Coding<T>::encode(e, value);
}

// Compact JSON text appended to out straight from the value: the text of
// encodeValue(e, value).serialized() without building the JSONValue tree first. A hand-written
// coding without a writer of its own is encoded to a JSONValue and serialized in place.
// Writers push no steps on the encoder: an EncodingError gains each step above the failing
// value as it passes back through the writer of that step, after the steps (if any) that a
// hand-written coding pushed below it.
template <class T>
void writeValue(Encoder& e, const T& value, std::string& out) {
    if constexpr (requires { Coding<T>::write(e, value, out); }) Coding<T>::write(e, value, out);
    else out += Coding<T>::encode(e, value).serialized();
}

// writeValue for the value under one step of the path (a member's key, an element's index):
// the step is named only if writing it fails.
template <class T, class Step>
void writeValueAt(Encoder& e, const T& value, std::string& out, Step step) {
    try {
        writeValue(e, value, out);
    } catch (EncodingError& error) {
        error.prependStep(step());
        throw;
    }
}

// The pieces of JSON text the writers share; the same text JSONValue::serialized() gives.
void writeJSONString(std::string& out, std::string_view text);
void writeJSONInteger(std::string& out, std::int64_t value);
void writeJSONUnsigned(std::string& out, std::uint64_t value);

// ---------------------------------------------------------------------------------------------
// Keyed access for hand-written decoders.

class KeyedContainer {
public:
    // Fails with a type mismatch when e is not an object.
    KeyedContainer(Decoder& d, Element e);

    bool contains(std::string_view key) const { return find(key).has_value(); }
    // The value under key, null included; nothing when the key is absent.
    std::optional<Element> find(std::string_view key) const;
    bool isNullOrAbsent(std::string_view key) const {
        auto found = find(key);
        return !found || found->is_null();
    }

    template <class U>
    U decode(std::string_view key) const {
        U out{};
        decode(key, out);
        return out;
    }
    template <class U>
    void decode(std::string_view key, U& out) const {
        auto found = find(key);
        if (!found) d_.throwKeyNotFound(key);
        PathScope scope(d_, key);
        if constexpr (!acceptsNull<U>()) {
            if (found->is_null()) d_.throwValueNotFound(expectedTypeName<U>());
        }
        decodeValue(d_, *found, out);
    }
    template <class U>
    std::optional<U> decodeIfPresent(std::string_view key) const {
        auto found = find(key);
        if (!found || found->is_null()) return std::nullopt;
        PathScope scope(d_, key);
        U out{};
        decodeValue(d_, *found, out);
        return out;
    }

    Decoder& decoder() const { return d_; }
    simdjson::dom::object object() const { return object_; }

private:
    Decoder& d_;
    simdjson::dom::object object_;
};

// ---------------------------------------------------------------------------------------------
// Scalars.

template <>
struct Coding<bool> {
    static void decode(Decoder& d, Element e, bool& out);
    static JSONValue encode(Encoder&, bool value) { return JSONValue(value); }
    static void write(Encoder&, bool value, std::string& out) { out += value ? "true" : "false"; }
};

template <>
struct Coding<std::string> {
    // In line: most members are strings.
    static void decode(Decoder& d, Element e, std::string& out) {
        if (!e.is_string()) d.throwTypeMismatch("String", e);
        const std::string_view text = e.get_string().value_unsafe();
        d.spendText(text.size());
        out.assign(text);
    }
    static JSONValue encode(Encoder&, const std::string& value) { return JSONValue(value); }
    static void write(Encoder&, const std::string& value, std::string& out) { writeJSONString(out, value); }
};

template <>
struct Coding<double> {
    static void decode(Decoder& d, Element e, double& out);
    static JSONValue encode(Encoder& e, double value);
    static void write(Encoder& e, double value, std::string& out);
};

template <>
struct Coding<float> {
    static void decode(Decoder& d, Element e, float& out);
    static JSONValue encode(Encoder& e, float value);
    static void write(Encoder& e, float value, std::string& out) { Coding<double>::write(e, value, out); }
};

// Integers take only JSON numbers whose value is a whole number that fits the type.
void decodeInteger(Decoder& d, Element e, std::int64_t min, std::uint64_t max, std::string_view typeName,
                   std::int64_t& signedOut, std::uint64_t& unsignedOut, bool& isUnsigned);

template <class I>
struct Coding<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static void decode(Decoder& d, Element e, I& out) {
        std::int64_t s = 0;
        std::uint64_t u = 0;
        bool isUnsigned = false;
        decodeInteger(d, e, static_cast<std::int64_t>(std::numeric_limits<I>::min()),
                      static_cast<std::uint64_t>(std::numeric_limits<I>::max()), expectedTypeName<I>(), s, u,
                      isUnsigned);
        out = isUnsigned ? static_cast<I>(u) : static_cast<I>(s);
    }
    static JSONValue encode(Encoder&, I value) {
        if constexpr (std::is_signed_v<I>) return JSONValue(static_cast<long long>(value));
        else return JSONValue(static_cast<unsigned long long>(value));
    }
    static void write(Encoder&, I value, std::string& out) {
        if constexpr (std::is_signed_v<I>) writeJSONInteger(out, value);
        else writeJSONUnsigned(out, value);
    }
};

// Dates: RFC 3339 without fractional seconds, then "yyyy-MM-dd" at midnight UTC.
template <>
struct Coding<Date> {
    static void decode(Decoder& d, Element e, Date& out);
    static JSONValue encode(Encoder&, const Date& value) {
        return JSONValue(DateFormat::formatInternetDateTime(value));
    }
    static void write(Encoder&, const Date& value, std::string& out);
};

// Any JSON value, kept as it came.
template <>
struct Coding<JSONValue> {
    static void decode(Decoder& d, Element e, JSONValue& out);
    static JSONValue encode(Encoder&, const JSONValue& value) { return value; }
    static void write(Encoder&, const JSONValue& value, std::string& out) { out += value.serialized(); }
};

// ---------------------------------------------------------------------------------------------
// Containers.

// The value an optional, held in place or boxed, is to hold: a boxed one is counted as a block
// of its own.
template <class O>
typename O::value_type& emplaceValue(Decoder& d, O& out) {
    if constexpr (std::is_same_v<O, OptionalBox<typename O::value_type>>) d.spend(sizeof(typename O::value_type));
    return out.emplace();
}

// An optional, held in place or boxed: null is absent, and the value is decoded only when there
// is one.
template <class O>
struct OptionalCoding {
    static void decode(Decoder& d, Element e, O& out) {
        if (e.is_null()) {
            out.reset();
            return;
        }
        decodeValue(d, e, emplaceValue(d, out));
    }
    static JSONValue encode(Encoder& e, const O& value) { return value ? encodeValue(e, *value) : JSONValue(); }
    static void write(Encoder& e, const O& value, std::string& out) {
        if (value) writeValue(e, *value, out);
        else out += "null";
    }
};

template <class T>
struct Coding<std::optional<T>> : OptionalCoding<std::optional<T>> {};

template <class T>
struct Coding<OptionalBox<T>> : OptionalCoding<OptionalBox<T>> {};

template <class T>
struct Coding<std::vector<T>> {
    static void decode(Decoder& d, Element e, std::vector<T>& out) {
        if (!e.is_array()) d.throwTypeMismatch(expectedTypeName<std::vector<T>>(), e);
        auto array = e.get_array().value_unsafe();
        out.clear();
        const std::size_t count = elementCount(array);
        d.spend(count * sizeof(T));
        out.reserve(count);
        int index = 0;
        for (Element child : array) {
            PathScope scope(d, index);
            if constexpr (!acceptsNull<T>()) {
                if (child.is_null()) d.throwValueNotFound(expectedTypeName<T>());
            }
            decodeValue(d, child, out.emplace_back());
            ++index;
        }
    }
    static JSONValue encode(Encoder& e, const std::vector<T>& values) {
        JSONValue::Array array;
        array.reserve(values.size());
        int index = 0;
        for (const auto& value : values) {
            e.push(index++);
            array.push_back(encodeValue(e, value));
            e.pop();
        }
        return JSONValue(std::move(array));
    }
    static void write(Encoder& e, const std::vector<T>& values, std::string& out) {
        out.push_back('[');
        int index = 0;
        for (const auto& value : values) {
            if (index) out.push_back(',');
            writeValueAt(e, value, out, [index] { return CodingKey::index(index); });
            ++index;
        }
        out.push_back(']');
    }
};

// String-keyed maps. Their keys are data (locales, feature names), not coding keys: they pass
// unchanged in both directions, so a map decodes and encodes back to the same keys.
template <class T>
struct Coding<std::map<std::string, T>> {
    static void decode(Decoder& d, Element e, std::map<std::string, T>& out) {
        if (!e.is_object()) d.throwTypeMismatch(expectedTypeName<std::map<std::string, T>>(), e);
        out.clear();
        const simdjson::dom::object object = e.get_object().value_unsafe();
        for (auto field : object) {
            // The first of duplicate keys wins, as the platform's parser keeps it.
            if (out.contains(std::string(field.key))) continue;
            d.spend(kMapEntryBytes<std::map<std::string, T>>);
            d.spendText(field.key.size());
            PathScope scope(d, field.key);
            if constexpr (!acceptsNull<T>()) {
                if (field.value.is_null()) d.throwValueNotFound(expectedTypeName<T>());
            }
            T value{};
            decodeValue(d, field.value, value);
            out.emplace(std::string(field.key), std::move(value));
        }
    }
    static JSONValue encode(Encoder& e, const std::map<std::string, T>& values) {
        JSONValue::Object object;
        for (const auto& [key, value] : values) {
            e.pushKey(key);
            object.emplace(key, encodeValue(e, value));
            e.pop();
        }
        return JSONValue(std::move(object));
    }
    static void write(Encoder& e, const std::map<std::string, T>& values, std::string& out) {
        out.push_back('{');
        bool first = true;
        for (const auto& entry : values) {
            // A named reference, not a structured binding: clang 14 cannot capture one in a lambda.
            const std::string& key = entry.first;
            if (!first) out.push_back(',');
            first = false;
            writeJSONString(out, key);
            out.push_back(':');
            writeValueAt(e, entry.second, out, [&key] { return CodingKey::member(key); });
        }
        out.push_back('}');
    }
};

// ---------------------------------------------------------------------------------------------
// Enumerations.

[[noreturn]] void throwInvalidEnumValue(Decoder& d, std::string_view typeName, std::string_view raw);

template <class E>
struct Coding<E, std::enable_if_t<StringEnum<E> || DescribedEnum<E>>> {
    static void decode(Decoder& d, Element e, E& out) {
        if (!e.is_string()) d.throwTypeMismatch("String", e);
        std::string_view raw = e.get_string().value_unsafe();
        if (auto value = enumFromRawValue<E>(raw)) {
            out = *value;
            return;
        }
        if constexpr (requires { EnumStrings<E>::fallback; }) {
            out = EnumStrings<E>::fallback;
            return;
        }
        throwInvalidEnumValue(d, typeName<E>(), raw);
    }
    static JSONValue encode(Encoder&, E value) { return JSONValue(rawValue(value)); }
    static void write(Encoder&, E value, std::string& out) { writeJSONString(out, rawValue(value)); }
};

[[noreturn]] void throwInvalidEnumInteger(Decoder& d, std::string_view typeName, std::int64_t raw);

template <class E>
struct Coding<E, std::enable_if_t<IntegerEnum<E>>> {
    static void decode(Decoder& d, Element e, E& out) {
        std::int64_t raw = 0;
        decodeValue(d, e, raw);
        if (auto value = enumFromRawValue<E>(raw)) {
            out = *value;
            return;
        }
        throwInvalidEnumInteger(d, typeName<E>(), raw);
    }
    static JSONValue encode(Encoder&, E value) { return JSONValue(static_cast<long long>(rawValue(value))); }
    static void write(Encoder&, E value, std::string& out) { writeJSONInteger(out, rawValue(value)); }
};

// ---------------------------------------------------------------------------------------------
// Records.

// The generic coding of a described record is declared in CodingTraits.hpp and defined in
// RecordCoding.hpp, which only the build's generated sources include: every record's coding is
// compiled once, and a record without a generated one fails to link.

template <class T>
struct Coding<T, std::enable_if_t<DescribedRecord<T>>> {
    static void decode(Decoder& d, Element e, T& out) { decodeRecord(d, e, out); }
    static JSONValue encode(Encoder& e, const T& value) { return encodeRecord(e, value); }
    static void write(Encoder& e, const T& value, std::string& out) { writeRecord(e, value, out); }
};

// ---------------------------------------------------------------------------------------------

template <class T>
std::string_view expectedTypeName() {
    if constexpr (IsOptional<T>::value) return expectedTypeName<typename T::value_type>();
    else if constexpr (requires { Coding<T>::expectedType; }) return Coding<T>::expectedType;
    else if constexpr (std::is_same_v<T, bool>) return "Bool";
    else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Date>) return "String";
    else if constexpr (std::is_same_v<T, double>) return "Double";
    else if constexpr (std::is_same_v<T, float>) return "Float";
    else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, long long>) return "Int";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "Int32";
    else if constexpr (std::is_same_v<T, std::int16_t>) return "Int16";
    else if constexpr (std::is_same_v<T, std::int8_t>) return "Int8";
    else if constexpr (std::is_same_v<T, std::uint64_t> || std::is_same_v<T, unsigned long long>) return "UInt";
    else if constexpr (std::is_same_v<T, std::uint32_t>) return "UInt32";
    else if constexpr (std::is_same_v<T, std::uint16_t>) return "UInt16";
    else if constexpr (std::is_same_v<T, std::uint8_t>) return "UInt8";
    else if constexpr (StringEnum<T> || DescribedEnum<T>) return "String";
    else if constexpr (IntegerEnum<T>) return "Int";
    else if constexpr (std::is_same_v<T, JSONValue>) return "Any";
    else if constexpr (
        requires {
            typename T::value_type;
            typename T::allocator_type;
        } &&
        !requires { typename T::key_type; })
        return "Array<Any>";
    else return "Dictionary<String, Any>";
}

}  // namespace codec
