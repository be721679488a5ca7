#pragma once

// How a record's enumeration travels: each case is written as its raw value alone (a JSON string,
// or a number for an integer enumeration) and read back from exactly that text.

#include <cstddef>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Codec/Codec.hpp"

namespace testing_support {

// A case's raw value as the codec gives it: text, or an integer.
template <class E>
using RawValueOf = decltype(codec::rawValue(std::declval<E>()));

// The JSON text of a raw value standing alone.
template <class Raw>
std::string rawValueJSON(const Raw& raw) {
    if constexpr (std::is_integral_v<Raw>) return std::to_string(raw);
    else return "\"" + std::string(raw) + "\"";
}

// One case written as its raw value and read back, both as JSON and as the bare raw value.
template <class E>
void expectCaseRoundTrips(E value) {
    const auto raw = codec::rawValue(value);
    const std::string json = rawValueJSON(raw);
    SCOPED_TRACE(json);
    EXPECT_EQ(codec::encode(value), json);
    EXPECT_EQ(codec::decode<E>(json), value);
    EXPECT_EQ(codec::enumFromRawValue<E>(raw), value);
}

// Every case of E, count of them, travels as its raw value.
template <class E>
void expectEveryCaseRoundTrips(std::size_t count) {
    const auto cases = codec::allCases<E>();
    EXPECT_EQ(cases.size(), count);
    for (E value : cases) expectCaseRoundTrips(value);
}

// The whole of E in declaration order, each case with the raw value it travels as.
template <class E>
void expectEnumRoundTrips(const std::vector<std::pair<E, RawValueOf<E>>>& table) {
    std::vector<E> order;
    for (const auto& [value, raw] : table) {
        SCOPED_TRACE(rawValueJSON(raw));
        order.push_back(value);
        EXPECT_EQ(codec::rawValue(value), raw);
        expectCaseRoundTrips(value);
    }
    EXPECT_EQ(codec::allCases<E>(), order);
}

}  // namespace testing_support
