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
//
// Every record the build describes is held to it by name (RecordContract.<record> in
// models_tests), from tests/fixtures/contracts/<record>.json, which is stricter: every member
// present with a value, and encoding gives back exactly the fixture. expectRecordContract checks
// a further fixture of a record the same way, save for that strictness.
// A fixture nests another record as a reference to that record's full fixture,
// {"$contract": "Tutor"}, read in before the checks (ContractReferences.hpp): each record's wire
// form is written once, and the nesting fixture is as strict as a copy of it.
//
// The checks are compiled once, over the record's coding behind function pointers: a record
// adds only the few lines that fill them in.

#include <array>
#include <cmath>
#include <memory>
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

// What the contract needs to know of one member.
struct ContractMember {
    std::string key;   // coding key
    std::string wire;  // snake_case key
    bool required = false;
    bool nullIsOwnError = false;  // the member's coding reads null itself
    bool transient = false;       // kept in memory only: neither read nor written
    bool nullWhenAbsent = false;  // written as null when absent
    bool optional = false;        // a null or missing value leaves it absent
};

// One record's coding with its type erased. decode fails with the codec's errors; the encoders
// take what decode returned.
struct ErasedCoding {
    std::string name;  // qualified, as the record is declared
    std::shared_ptr<const void> (*decode)(std::string_view text) = nullptr;
    JSONValue (*encodeToValue)(const void* record) = nullptr;
    std::string (*encode)(const void* record) = nullptr;
    std::vector<ContractMember> (*members)() = nullptr;
    JSONValue (*encodeDefault)() = nullptr;  // a value-initialised record, encoded
};

enum class ContractFixture {
    full,     // every member present with a value other than its default; encoding gives back
              // exactly the fixture
    partial,  // nulls for absent optionals and keys the record does not know are allowed
};

// The whole contract for one record and fixture (a path under tests/fixtures/). A missing
// fixture fails.
void checkRecordContract(const ErasedCoding& coding, std::string_view fixturePath, ContractFixture kind);

// Registers the test RecordContract.<name> (namespaces joined with "."), which checks the record
// against tests/fixtures/contracts/<name>.json, a full fixture.
void registerRecordContract(ErasedCoding coding);

// What the contract needs of a member's type, for each member of a record in declaration order.
struct MemberTypeFacts {
    bool optional = false;
    bool acceptsNull = false;
};

// The members of a record from its key table and the facts of its members' types.
std::vector<ContractMember> contractMembers(const codec::detail::RecordKeys& table, const MemberTypeFacts* types);

template <class T, template <class...> class List, class... D>
constexpr std::array<MemberTypeFacts, sizeof...(D)> memberTypeFacts(List<D...>) {
    return {{MemberTypeFacts{codec::IsOptional<std::remove_cvref_t<decltype(std::declval<T&>().*D::pointer)>>::value,
                             codec::acceptsNull<std::remove_cvref_t<decltype(std::declval<T&>().*D::pointer)>>()}...}};
}

template <class T>
inline constexpr auto kMemberTypeFacts = memberTypeFacts<T>(codec::detail::Members<T>{});

template <class T>
std::vector<ContractMember> contractMembers() {
    return contractMembers(codec::detail::recordKeys<T>(), kMemberTypeFacts<T>.data());
}

template <class T>
void destroyRecord(const void* record) {
    delete static_cast<const T*>(record);
}

// Every record shares one kind of shared pointer: its own is deleted through destroyRecord.
template <class T>
ErasedCoding erasedCoding(std::string name) {
    ErasedCoding coding;
    coding.name = std::move(name);
    coding.decode = [](std::string_view text) {
        return std::shared_ptr<const void>(static_cast<const void*>(new T(codec::decode<T>(text))), &destroyRecord<T>);
    };
    coding.encodeToValue = [](const void* record) { return codec::encodeToValue(*static_cast<const T*>(record)); };
    coding.encode = [](const void* record) { return codec::encode(*static_cast<const T*>(record)); };
    coding.members = &contractMembers<T>;
    coding.encodeDefault = [] { return codec::encodeToValue(T{}); };
    return coding;
}

template <class T>
void expectRecordContract(std::string_view fixturePath) {
    checkRecordContract(erasedCoding<T>(codec::typeName<T>()), fixturePath, ContractFixture::partial);
}

}  // namespace testing_support
