#pragma once

// What every described record owes the wire, checked from one full fixture:
//   - the fixture decodes;
//   - encoding the decoded record gives the fixture back (nulls aside: an absent optional is
//     left out), so no member is dropped, renamed or re-typed on the way out;
//   - dropping any required key fails with keyNotFound at that key, and dropping or nulling a
//     key that is optional or defaulted still decodes;
//   - a null in place of a required value fails with valueNotFound at that key (unless the
//     member's own coding reads null).
// A record's own test then holds only what its wire form makes special. The fixture must hold
// every key the record knows, in snake_case (null for an absent optional); keys the record does
// not know are ignored at its top level.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "support/Decoding.hpp"

namespace testing_support {

// Equal JSON, numbers compared by value (3 and 3.0 are the same number on the wire) and object
// members regardless of order; the first difference is described in where.
inline bool sameJSON(const JSONValue& a, const JSONValue& b, std::string& where, const std::string& path = "$") {
    auto isNumber = [](const JSONValue& v) { return v.isNumber(); };
    if (isNumber(a) && isNumber(b)) {
        if (a.asDouble() == b.asDouble()) return true;
        where = path + ": " + a.serialized() + " vs " + b.serialized();
        return false;
    }
    if (a.kind() != b.kind()) {
        where = path + ": " + a.serialized() + " vs " + b.serialized();
        return false;
    }
    if (a.isObject()) {
        if (a.asObject().size() != b.asObject().size()) {
            where = path + ": members " + a.serialized() + " vs " + b.serialized();
            return false;
        }
        for (const auto& [key, value] : a.asObject()) {
            if (!b.asObject().contains(key)) {
                where = path + "." + key + " missing on one side";
                return false;
            }
            if (!sameJSON(value, b.asObject().at(key), where, path + "." + key)) return false;
        }
        return true;
    }
    if (a.isArray()) {
        if (a.asArray().size() != b.asArray().size()) {
            where = path + ": " + std::to_string(a.asArray().size()) + " vs " + std::to_string(b.asArray().size()) +
                    " elements";
            return false;
        }
        for (std::size_t i = 0; i < a.asArray().size(); ++i)
            if (!sameJSON(a.asArray()[i], b.asArray()[i], where, path + "[" + std::to_string(i) + "]")) return false;
        return true;
    }
    if (a == b) return true;
    where = path + ": " + a.serialized() + " vs " + b.serialized();
    return false;
}

// The value with every null object member removed, at every depth.
inline JSONValue withoutNulls(const JSONValue& value) {
    if (value.isObject()) {
        JSONValue::Object object;
        for (const auto& [key, member] : value.asObject())
            if (!member.isNull()) object.emplace(key, withoutNulls(member));
        return JSONValue(std::move(object));
    }
    if (value.isArray()) {
        JSONValue::Array array;
        for (const auto& element : value.asArray()) array.push_back(withoutNulls(element));
        return JSONValue(std::move(array));
    }
    return value;
}

// What the contract needs to know of one member, gathered without instantiating any test code
// per member: the checks below run over this table.
template <class T>
struct ContractMember {
    std::string key;   // coding key
    std::string wire;  // snake_case key
    bool required = false;
    bool nullIsOwnError = false;            // the member's coding reads null itself
    bool transient = false;                 // kept in memory only: neither read nor written
    bool nullWhenAbsent = false;            // written as null when absent
    bool (*presentIn)(const T&) = nullptr;  // for optionals: does the decoded record hold it?
};

template <class T>
std::vector<ContractMember<T>> contractMembers() {
    std::vector<ContractMember<T>> members;
    const auto& table = codec::detail::recordKeys<T>();
    std::size_t i = 0;
    boost::mp11::mp_for_each<codec::detail::Members<T>>([&](auto D) {
        using Member = std::remove_cvref_t<decltype(std::declval<T&>().*D.pointer)>;
        ContractMember<T> member;
        member.key = std::string(table.keys[i]);
        member.wire = table.wireKeys[i];
        member.required = !codec::IsOptional<Member>::value && !table.defaulted[i];
        member.nullIsOwnError = codec::acceptsNull<Member>();
        member.transient = table.transient[i];
        member.nullWhenAbsent = table.nullWhenAbsent[i];
        if constexpr (codec::IsOptional<Member>::value)
            member.presentIn = [](const T& record) { return (record.*decltype(D)::pointer).has_value(); };
        members.push_back(std::move(member));
        ++i;
    });
    return members;
}

// Decodes text as T: nothing when it decodes, else the error's kind name and coding-path text
// (the missing key appended for keyNotFound), as DecodeFailure spells them.
template <class T>
std::optional<std::pair<std::string, std::string>> decodeOutcome(const std::string& text, T* out = nullptr) {
    try {
        T value = codec::decode<T>(text);
        if (out) *out = std::move(value);
        return std::nullopt;
    } catch (const DecodingError& error) {
        CodingPath path = error.context().codingPath;
        if (error.kind() == DecodingError::Kind::keyNotFound) path.push_back(error.key());
        return std::pair<std::string, std::string>{std::string(error.kindName()), codingPathText(path)};
    }
}

template <class T>
void expectRecordContract(std::string_view fixturePath) {
    SCOPED_TRACE(std::string("record contract of ") + codec::typeName<T>() + " on " + std::string(fixturePath));
    const std::string text = fixture(fixturePath);
    const JSONValue json = codec::parseJSON(text);
    ASSERT_TRUE(json.isObject()) << "a record's fixture is a JSON object";

    T decoded{};
    ASSERT_EQ(decodeOutcome<T>(text, &decoded), std::nullopt);
    // Keys the record does not know are ignored when decoding, so they are not written back.
    const auto members = contractMembers<T>();
    JSONValue known = withoutNulls(json);
    for (const auto& [key, value] : json.asObject()) {
        bool isMember = false;
        for (const auto& member : members) isMember = isMember || (member.wire == key && !member.transient);
        if (!isMember) known.asObject().erase(key);
    }
    // A member written as null when absent comes back as that null.
    for (const auto& member : members) {
        const JSONValue* value = json.find(member.wire);
        if (member.nullWhenAbsent && value && value->isNull()) known[member.wire] = JSONValue();
    }
    std::string where;
    EXPECT_TRUE(sameJSON(codec::encodeToValue(decoded), known, where))
        << "encoding does not give the fixture back at " << where;
    // The compact text is written straight from the record; it must be that value's text.
    EXPECT_EQ(codec::encode(decoded), codec::encodeToValue(decoded).serialized());

    for (const auto& member : members) {
        if (member.transient) continue;
        SCOPED_TRACE("member " + member.key);
        ASSERT_TRUE(json.asObject().contains(member.wire)) << "the fixture lacks the key \"" << member.wire << "\"";
        const std::string dropped = edited(json, {member.wire}, std::nullopt);
        const std::string nulled = edited(json, {member.wire}, nullptr);
        using Outcome = std::optional<std::pair<std::string, std::string>>;
        if (member.required) {
            EXPECT_EQ(decodeOutcome<T>(dropped), (Outcome{{"keyNotFound", member.key}})) << "without " << member.wire;
            if (!member.nullIsOwnError) {
                EXPECT_EQ(decodeOutcome<T>(nulled), (Outcome{{"valueNotFound", member.key}})) << "null " << member.wire;
            }
        } else {
            EXPECT_EQ(decodeOutcome<T>(dropped), std::nullopt) << "without " << member.wire;
            T withoutIt{};
            EXPECT_EQ(decodeOutcome<T>(nulled, &withoutIt), std::nullopt) << "null " << member.wire;
            if (member.presentIn) {
                EXPECT_FALSE(member.presentIn(withoutIt)) << "a null optional is absent";
            }
        }
    }
}

}  // namespace testing_support
