/*
 * Implements a JSON object that keeps its members in insertion order, and the conversions, lookup,
 * writing and redaction of JSON values. Small objects are searched by a linear scan; larger ones
 * also keep index_, a map from key to position, which each change of members_ must keep in step.
 * Writing goes through one recursive serialize, compact in stored order or indented with sorted
 * keys. Redaction builds a copy by the same kind of recursion and leaves the source value
 * unchanged.
 */
#include "Foundation/JSONValue.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
constexpr std::size_t kIndexThreshold = 16;
}

JSONObject::JSONObject(std::initializer_list<std::pair<const std::string, JSONValue>> members) {
    // Goes through emplace, so when a key is listed twice the first value stays.
    for (const auto& [key, value] : members) emplace(key, value);
}

std::size_t JSONObject::size() const { return members_.size(); }
bool JSONObject::empty() const { return members_.empty(); }
bool JSONObject::contains(std::string_view key) const { return find(key) != end(); }

// An empty index_ means the object is small enough to scan; a filled one must cover every member,
// since a key missing from it is reported as absent.
JSONObject::iterator JSONObject::find(std::string_view key) {
    if (!index_.empty()) {
        auto it = index_.find(key);
        return it == index_.end() ? members_.end() : members_.begin() + static_cast<std::ptrdiff_t>(it->second);
    }
    return std::find_if(members_.begin(), members_.end(), [&](const value_type& m) { return m.first == key; });
}

JSONObject::const_iterator JSONObject::find(std::string_view key) const {
    // The cast only shares the lookup code: the other overload changes nothing.
    return const_cast<JSONObject*>(this)->find(key);
}

JSONValue& JSONObject::at(std::string_view key) {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("no member " + std::string(key));
    return it->second;
}

const JSONValue& JSONObject::at(std::string_view key) const { return const_cast<JSONObject*>(this)->at(key); }

// A missing key is added with a null value; an existing one is returned untouched, because emplace
// does not overwrite.
JSONValue& JSONObject::operator[](std::string_view key) { return emplace(std::string(key), JSONValue()).first->second; }

std::pair<JSONObject::iterator, bool> JSONObject::emplace(std::string key, JSONValue value) {
    if (auto it = find(key); it != end()) return {it, false};
    members_.emplace_back(std::move(key), std::move(value));
    // The 17th member is the first to exceed the threshold and builds the whole index; later ones
    // add just their own position.
    if (!index_.empty()) index_.emplace(members_.back().first, members_.size() - 1);
    else if (members_.size() > kIndexThreshold) reindex();
    return {members_.end() - 1, true};
}

std::pair<JSONObject::iterator, bool> JSONObject::insert_or_assign(std::string key, JSONValue value) {
    if (auto it = find(key); it != end()) {
        // Replaces the value in place, so the member keeps its position in the order.
        it->second = std::move(value);
        return {it, false};
    }
    return emplace(std::move(key), std::move(value));
}

std::size_t JSONObject::erase(std::string_view key) {
    auto it = find(key);
    if (it == end()) return 0;
    members_.erase(it);
    // Members after the erased one have moved down a place, so the stored positions are stale.
    // Going from 17 members to 16 drops the index, and lookups scan again.
    if (!index_.empty()) reindex();
    return 1;
}

JSONObject::iterator JSONObject::erase(iterator position) {
    auto next = members_.erase(position);
    if (!index_.empty()) {
        auto offset = next - members_.begin();
        reindex();
        return members_.begin() + offset;
    }
    return next;
}

void JSONObject::clear() {
    members_.clear();
    index_.clear();
}

// Must run after members_ has changed, as it reads the final positions. At 16 members or fewer it
// leaves the index empty, which find takes as the sign to scan.
void JSONObject::reindex() {
    index_.clear();
    if (members_.size() <= kIndexThreshold) return;
    for (std::size_t i = 0; i < members_.size(); ++i) index_.emplace(members_[i].first, i);
}

// The pointers refer to this object's own members, so they are good only until it is changed. Keys
// compare by their bytes, not by a locale's order.
std::vector<const JSONObject::value_type*> JSONObject::sortedMembers() const {
    std::vector<const value_type*> sorted;
    sorted.reserve(members_.size());
    for (const auto& member : members_) sorted.push_back(&member);
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    return sorted;
}

// Order does not count. Keys are unique within an object, so with equal sizes, finding each member
// of a in b is enough.
bool operator==(const JSONObject& a, const JSONObject& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a) {
        auto it = b.find(key);
        if (it == b.end() || !(it->second == value)) return false;
    }
    return true;
}

std::optional<std::int64_t> JSONValue::asInt64() const {
    switch (kind()) {
        case Kind::integer: return std::get<std::int64_t>(storage_);
        case Kind::unsignedInteger: {
            auto v = std::get<std::uint64_t>(storage_);
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
            return static_cast<std::int64_t>(v);
        }
        case Kind::number: {
            double d = std::get<double>(storage_);
            // Only whole values in range convert: 3.0 gives 3, 3.5 nothing. The lower bound,
            // -2^63, is allowed, but the upper is not: 2^63 is one more than int64 can hold, and
            // casting it would be undefined.
            if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
                return std::nullopt;
            return static_cast<std::int64_t>(d);
        }
        default: return std::nullopt;
    }
}

std::optional<double> JSONValue::asDouble() const {
    switch (kind()) {
        case Kind::integer: return static_cast<double>(std::get<std::int64_t>(storage_));
        // Integers beyond 2^53 may be rounded here, as a double cannot hold each of them exactly.
        case Kind::unsignedInteger: return static_cast<double>(std::get<std::uint64_t>(storage_));
        case Kind::number: return std::get<double>(storage_);
        default: return std::nullopt;
    }
}

// A value that is no object gives null just as a missing key does. The pointer refers into this
// value and does not own the member.
const JSONValue* JSONValue::find(std::string_view key) const {
    if (!isObject()) return nullptr;
    const auto& object = asObject();
    auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

JSONValue& JSONValue::operator[](std::string_view key) {
    // Lets a null value be filled by key as if it were already an empty object.
    if (isNull()) storage_ = Object{};
    auto& object = asObject();
    auto it = object.find(key);
    if (it == object.end()) it = object.emplace(std::string(key), JSONValue()).first;
    return it->second;
}

void appendJSONString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (char c : text) {
        // Where char is signed, bytes of 0x80 and above are negative and would pass the control
        // test below; the cast keeps them out, so UTF-8 sequences are copied unchanged.
        auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (u < 0x20) {
                    out += "\\u00";
                    out.push_back(hex[u >> 4]);
                    out.push_back(hex[u & 0xF]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

std::string formatJSONNumber(double value) {
    // JSON has no NaN or infinity, so both are written as null.
    if (!std::isfinite(value)) return "null";
    // "-0" would read back as the integer 0, losing the sign: negative zero keeps its fraction.
    if (value == 0 && std::signbit(value)) return "-0.0";
    char buffer[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double:
    // 0.1 stays "0.1", and 2.0 becomes "2".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

namespace {
void appendIndent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }

// Appends to out, so nested values build no strings of their own to join. The level counts nesting
// and affects only pretty output, at two spaces a step.
void serialize(const JSONValue& value, std::string& out, bool pretty, int level) {
    using Kind = JSONValue::Kind;
    switch (value.kind()) {
        case Kind::null: out += "null"; break;
        case Kind::boolean: out += value.asBool() ? "true" : "false"; break;
        case Kind::integer: out += std::to_string(*value.asInt64()); break;
        // Read from the storage because asInt64 gives nothing for values above the signed maximum.
        case Kind::unsignedInteger: out += std::to_string(std::get<std::uint64_t>(value.storage())); break;
        case Kind::number: out += formatJSONNumber(*value.asDouble()); break;
        case Kind::string: appendJSONString(out, value.asString()); break;
        case Kind::array: {
            const auto& array = value.asArray();
            if (array.empty()) {
                out += "[]";
                break;
            }
            out.push_back('[');
            bool first = true;
            for (const auto& element : array) {
                if (!first) out.push_back(',');
                first = false;
                if (pretty) {
                    out.push_back('\n');
                    appendIndent(out, level + 1);
                }
                serialize(element, out, pretty, level + 1);
            }
            if (pretty) {
                out.push_back('\n');
                appendIndent(out, level);
            }
            out.push_back(']');
            break;
        }
        case Kind::object: {
            const auto& object = value.asObject();
            if (object.empty()) {
                out += "{}";
                break;
            }
            out.push_back('{');
            bool first = true;
            // Shared by both member orders below; first is captured by reference so that the comma
            // goes between members, not before the first.
            auto emitMember = [&](const std::string& key, const JSONValue& member) {
                if (!first) out.push_back(',');
                first = false;
                if (pretty) {
                    out.push_back('\n');
                    appendIndent(out, level + 1);
                }
                appendJSONString(out, key);
                out += pretty ? " : " : ":";
                serialize(member, out, pretty, level + 1);
            };
            if (pretty) {
                // Sorting makes the pretty text independent of the order in which members were
                // added.
                for (const auto* member : object.sortedMembers()) emitMember(member->first, member->second);
            } else {
                for (const auto& [key, member] : object) emitMember(key, member);
            }
            if (pretty) {
                out.push_back('\n');
                appendIndent(out, level);
            }
            out.push_back('}');
            break;
        }
    }
}

// Folds only the ASCII letters A to Z, so the result does not depend on the C locale.
bool containsCaseInsensitive(std::string_view haystack, std::string_view needle) {
    auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), [](char a, char b) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    });
    return it != haystack.end();
}
}  // namespace

std::string JSONValue::serialized() const {
    std::string out;
    serialize(*this, out, false, 0);
    return out;
}

std::string JSONValue::prettySerialized() const {
    std::string out;
    serialize(*this, out, true, 0);
    return out;
}

std::string JSONValue::plainDescription() const { return isString() ? asString() : serialized(); }

// Matches a word anywhere in the key, in any case: "accessToken" and "tokenCount" both count.
bool JSONValue::keyNamesSecret(std::string_view key) {
    for (std::string_view word : {"token", "secret", "password", "authorization", "api_key"})
        if (containsCaseInsensitive(key, word)) return true;
    return false;
}

JSONValue JSONValue::redactingSecrets() const {
    if (isArray()) {
        Array copy;
        copy.reserve(asArray().size());
        for (const auto& element : asArray()) copy.push_back(element.redactingSecrets());
        return JSONValue(std::move(copy));
    }
    if (isObject()) {
        Object copy;
        // A matching key replaces its whole value, even an object or array; other members are
        // searched deeper. Member order is kept.
        for (const auto& [key, member] : asObject())
            copy.emplace(key, keyNamesSecret(key) ? JSONValue("<redacted>") : member.redactingSecrets());
        return JSONValue(std::move(copy));
    }
    return *this;
}
