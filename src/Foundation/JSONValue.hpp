#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A JSON value of any kind: the "any value" of analytics properties, report extras and
// diagnostics, and the raw form a body takes when it is dumped. Objects keep their keys
// sorted, which is the order the diagnostics print them in.
class JSONValue {
public:
    using Array = std::vector<JSONValue>;
    using Object = std::map<std::string, JSONValue, std::less<>>;
    enum class Kind { null, boolean, integer, unsignedInteger, number, string, array, object };

    JSONValue() = default;
    JSONValue(std::nullptr_t) {}
    JSONValue(bool value) : storage_(value) {}
    JSONValue(int value) : storage_(static_cast<std::int64_t>(value)) {}
    JSONValue(long value) : storage_(static_cast<std::int64_t>(value)) {}
    JSONValue(long long value) : storage_(static_cast<std::int64_t>(value)) {}
    JSONValue(unsigned long value) : storage_(static_cast<std::uint64_t>(value)) {}
    JSONValue(unsigned long long value) : storage_(static_cast<std::uint64_t>(value)) {}
    JSONValue(double value) : storage_(value) {}
    JSONValue(const char* value) : storage_(std::string(value)) {}
    JSONValue(std::string_view value) : storage_(std::string(value)) {}
    JSONValue(std::string value) : storage_(std::move(value)) {}
    JSONValue(Array value) : storage_(std::move(value)) {}
    JSONValue(Object value) : storage_(std::move(value)) {}

    static JSONValue object(std::initializer_list<std::pair<const std::string, JSONValue>> members = {}) {
        return JSONValue(Object(members));
    }
    static JSONValue array(std::initializer_list<JSONValue> elements = {}) { return JSONValue(Array(elements)); }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNull() const { return kind() == Kind::null; }
    bool isBool() const { return kind() == Kind::boolean; }
    bool isString() const { return kind() == Kind::string; }
    bool isNumber() const {
        return kind() == Kind::integer || kind() == Kind::unsignedInteger || kind() == Kind::number;
    }
    bool isArray() const { return kind() == Kind::array; }
    bool isObject() const { return kind() == Kind::object; }

    bool asBool() const { return std::get<bool>(storage_); }
    const std::string& asString() const { return std::get<std::string>(storage_); }
    const Array& asArray() const { return std::get<Array>(storage_); }
    Array& asArray() { return std::get<Array>(storage_); }
    const Object& asObject() const { return std::get<Object>(storage_); }
    Object& asObject() { return std::get<Object>(storage_); }
    std::optional<std::int64_t> asInt64() const;
    std::optional<double> asDouble() const;

    // Member of an object, or nullptr when this is not an object or has no such key.
    const JSONValue* find(std::string_view key) const;
    // Object member access that turns a null value into an empty object first.
    JSONValue& operator[](std::string_view key);

    // Compact JSON text.
    std::string serialized() const;
    // Pretty JSON text with sorted keys, two-space indent and " : " between key and value.
    std::string prettySerialized() const;
    // A string as itself, anything else as compact JSON: the form diagnostics quote.
    std::string plainDescription() const;

    // A copy in which every member whose key names a secret ("token", "secret", "password",
    // "authorization", "api_key", any case) holds "<redacted>". Used before a body reaches
    // the console or a report.
    JSONValue redactingSecrets() const;
    static bool keyNamesSecret(std::string_view key);

    friend bool operator==(const JSONValue&, const JSONValue&) = default;

    using Storage = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object>;
    const Storage& storage() const { return storage_; }

private:
    std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object> storage_{nullptr};
};

// Appends a JSON string literal (quotes and escapes) to out.
void appendJSONString(std::string& out, std::string_view text);
// Shortest text that reads back as the same double; integral values print without ".0".
std::string formatJSONNumber(double value);
