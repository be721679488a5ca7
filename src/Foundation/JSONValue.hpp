#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class JSONValue;

// The members of a JSON object in the order they were added: a request body lists its members
// in the record's declaration order. Lookups are by key; equality ignores order, as JSON does.
// Objects are small in practice; larger ones get an index so lookups stay constant-time.
class JSONObject {
public:
    using value_type = std::pair<std::string, JSONValue>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    JSONObject() = default;
    JSONObject(std::initializer_list<std::pair<const std::string, JSONValue>> members);

    iterator begin() { return members_.begin(); }
    iterator end() { return members_.end(); }
    const_iterator begin() const { return members_.begin(); }
    const_iterator end() const { return members_.end(); }
    std::size_t size() const;
    bool empty() const;

    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;
    bool contains(std::string_view key) const;
    JSONValue& at(std::string_view key);
    const JSONValue& at(std::string_view key) const;
    JSONValue& operator[](std::string_view key);
    // Adds the member unless the key is present (like a map); returns where it is.
    std::pair<iterator, bool> emplace(std::string key, JSONValue value);
    std::pair<iterator, bool> insert_or_assign(std::string key, JSONValue value);
    std::size_t erase(std::string_view key);
    iterator erase(iterator position);
    void clear();

    // The members ordered by key: the order diagnostics print them in.
    std::vector<const value_type*> sortedMembers() const;

    friend bool operator==(const JSONObject& a, const JSONObject& b);

private:
    void reindex();
    std::vector<value_type> members_;
    std::map<std::string, std::size_t, std::less<>> index_;  // only for larger objects
};

// A JSON value of any kind: the "any value" of analytics properties, report extras and
// diagnostics, and the raw form a body takes when it is dumped.
class JSONValue {
public:
    using Array = std::vector<JSONValue>;
    using Object = JSONObject;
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
    // Compact JSON text, members in their order.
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
    std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object> storage_{
        nullptr};
};

// Appends a JSON string literal (quotes and escapes) to out.
void appendJSONString(std::string& out, std::string_view text);
// Shortest text that reads back as the same double; integral values print without ".0", but
// for negative zero, "-0.0".
std::string formatJSONNumber(double value);
