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
#include <string>
#include <string_view>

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

template <class T>
void expectRecordContract(std::string_view fixturePath) {
    SCOPED_TRACE(std::string("record contract of ") + codec::typeName<T>() + " on " + std::string(fixturePath));
    const std::string text = fixture(fixturePath);
    const JSONValue json = codec::parseJSON(text);
    ASSERT_TRUE(json.isObject()) << "a record's fixture is a JSON object";

    T decoded{};
    ASSERT_NO_THROW(decoded = codec::decode<T>(text));
    // Keys the record does not know are ignored when decoding, so they are not written back.
    const auto& table = codec::detail::recordKeys<T>();
    // Members kept in memory only are neither read nor written back.
    JSONValue known = withoutNulls(json);
    for (const auto& [key, value] : json.asObject()) {
        bool isMember = false;
        for (std::size_t m = 0; m < table.wireKeys.size(); ++m)
            isMember = isMember || (table.wireKeys[m] == key && !table.transient[m]);
        if (!isMember) known.asObject().erase(key);
    }
    // A member written as null when absent comes back as that null.
    for (std::size_t m = 0; m < table.wireKeys.size(); ++m) {
        const JSONValue* value = json.find(table.wireKeys[m]);
        if (table.nullWhenAbsent[m] && value && value->isNull()) known[table.wireKeys[m]] = JSONValue();
    }
    std::string where;
    EXPECT_TRUE(sameJSON(codec::encodeToValue(decoded), known, where))
        << "encoding does not give the fixture back at " << where;

    std::size_t i = 0;
    boost::mp11::mp_for_each<codec::detail::Members<T>>([&](auto D) {
        using Member = std::remove_cvref_t<decltype(std::declval<T&>().*D.pointer)>;
        const std::string key(table.keys[i]);
        const std::string wire = table.wireKeys[i];
        const bool defaulted = table.defaulted[i];
        const bool transient = table.transient[i];
        ++i;
        if (transient) return;
        SCOPED_TRACE("member " + key);
        ASSERT_TRUE(json.asObject().contains(wire)) << "the fixture lacks the key \"" << wire << "\"";
        const bool required = !codec::IsOptional<Member>::value && !defaulted;
        const std::string dropped = edited(json, {wire}, std::nullopt);
        const std::string nulled = edited(json, {wire}, nullptr);
        if (required) {
            expectDecodeFailure<T>({"without " + wire, dropped, "keyNotFound", key});
            if constexpr (!codec::acceptsNull<Member>())
                expectDecodeFailure<T>({"null " + wire, nulled, "valueNotFound", key});
        } else {
            EXPECT_NO_THROW((void)codec::decode<T>(dropped)) << "without " << wire;
            EXPECT_NO_THROW((void)codec::decode<T>(nulled)) << "null " << wire;
            if constexpr (codec::IsOptional<Member>::value) {
                const T withoutIt = codec::decode<T>(nulled);
                EXPECT_FALSE((withoutIt.*D.pointer).has_value()) << "a null optional is absent";
            }
        }
    });
}

}  // namespace testing_support
