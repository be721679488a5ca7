#pragma once

// Equality and hashing of the service's records as the service's other clients define them:
// every stored member in declaration order, text by Unicode canonical equivalence (a precomposed
// and a decomposed syllable are the same text), an absent optional equal only to an absent one,
// lists element by element, string-keyed maps regardless of entry order. A record opts in with
// TAVLIO_EQUATABLE after its description.
// Hash values serve in-memory sets and maps only; they are never stored or sent.

#include <cmath>
#include <concepts>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <boost/mp11.hpp>

#include "Codec/Describe.hpp"
#include "Foundation/OptionalBox.hpp"

namespace Records {

// Unicode canonical equivalence: equal NFC forms. Byte-equal texts answer without normalising.
bool textEqual(std::string_view a, std::string_view b);

// A hash of the NFC form, so canonically equivalent texts hash alike.
std::size_t textHash(std::string_view text);

// The NFC form as UTF-8.
std::string composedText(std::string_view text);

inline void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T>
bool equal(const T& a, const T& b);
template <class T>
void hashInto(std::size_t& seed, const T& value);
template <class T>
bool memberEqual(const T& a, const T& b);
template <class T>
void memberHashInto(std::size_t& seed, const T& value);

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsOptional<OptionalBox<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};
template <class T>
struct IsVariant : std::false_type {};
template <class... Ts>
struct IsVariant<std::variant<Ts...>> : std::true_type {};

template <class T>
concept Described = boost::describe::has_describe_members<T>::value && std::is_class_v<T>;

template <class T>
using Members = boost::describe::describe_members<T, boost::describe::mod_public | boost::describe::mod_inherited>;

// A map's entries keyed by the composed form of their keys. A decoded map can hold one key in
// two forms; the first in key order then stands for both, so that equality stays symmetric and
// agrees with hashing.
template <class M>
std::map<std::string, const typename M::mapped_type*> canonicalEntries(const M& map) {
    std::map<std::string, const typename M::mapped_type*> entries;
    for (const auto& [key, value] : map) entries.emplace(composedText(key), &value);
    return entries;
}

// A record's members compared, or hashed, in declaration order: one expression for the record,
// not a function for each member.
template <class T, template <class...> class List, class... D>
bool membersEqual([[maybe_unused]] const T& a, [[maybe_unused]] const T& b, List<D...>) {
    return (memberEqual(a.*D::pointer, b.*D::pointer) && ...);
}
template <class T, template <class...> class List, class... D>
void membersHashInto([[maybe_unused]] std::size_t& seed, [[maybe_unused]] const T& value, List<D...>) {
    (memberHashInto(seed, value.*D::pointer), ...);
}

}  // namespace detail

template <class T>
bool equal(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, std::string>) {
        return textEqual(a, b);
    } else if constexpr (detail::IsOptional<T>::value) {
        if (a.has_value() != b.has_value()) return false;
        return !a.has_value() || memberEqual(*a, *b);
    } else if constexpr (detail::IsVector<T>::value) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!memberEqual(a[i], b[i])) return false;
        return true;
    } else if constexpr (detail::IsStringMap<T>::value) {
        // Entry order does not count; keys match by canonical equivalence like any text.
        const auto left = detail::canonicalEntries(a);
        const auto right = detail::canonicalEntries(b);
        if (left.size() != right.size()) return false;
        for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r)
            if (l->first != r->first || !memberEqual(*l->second, *r->second)) return false;
        return true;
    } else if constexpr (detail::IsVariant<T>::value) {
        if (a.index() != b.index()) return false;
        return std::visit(
            [&](const auto& left) {
                using V = std::decay_t<decltype(left)>;
                return memberEqual(left, std::get<V>(b));
            },
            a);
    } else if constexpr (detail::Described<T>) {
        return detail::membersEqual(a, b, detail::Members<T>{});
    } else {
        return a == b;
    }
}

// A value held by a record or a container: a record with an equality of its own (one equal by
// its id, like a content item) compares by it, as its owner's equality relies on; any other
// value by the rules above.
template <class T>
bool memberEqual(const T& a, const T& b) {
    if constexpr (detail::Described<T> && std::equality_comparable<T>) return a == b;
    else return equal(a, b);
}

template <class T>
void hashInto(std::size_t& seed, const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        hashCombine(seed, textHash(value));
    } else if constexpr (detail::IsOptional<T>::value) {
        hashCombine(seed, value.has_value() ? 1 : 0);
        if (value) memberHashInto(seed, *value);
    } else if constexpr (detail::IsVector<T>::value) {
        hashCombine(seed, value.size());
        for (const auto& element : value) memberHashInto(seed, element);
    } else if constexpr (detail::IsStringMap<T>::value) {
        // Over the same composed keys as equality, in their sorted order.
        const auto entries = detail::canonicalEntries(value);
        hashCombine(seed, entries.size());
        for (const auto& [key, element] : entries) {
            hashCombine(seed, std::hash<std::string>{}(key));
            memberHashInto(seed, *element);
        }
    } else if constexpr (detail::IsVariant<T>::value) {
        hashCombine(seed, value.index());
        std::visit([&](const auto& alternative) { memberHashInto(seed, alternative); }, value);
    } else if constexpr (detail::Described<T>) {
        detail::membersHashInto(seed, value, detail::Members<T>{});
    } else if constexpr (std::is_floating_point_v<T>) {
        // 0.0 and -0.0 are equal, so they must hash alike.
        hashCombine(seed, std::hash<T>{}(value == 0 ? T(0) : value));
    } else if constexpr (std::is_enum_v<T>) {
        hashCombine(seed, std::hash<std::underlying_type_t<T>>{}(static_cast<std::underlying_type_t<T>>(value)));
    } else if constexpr (requires { value.time_since_epoch().count(); }) {
        // Instants hash by their count since the epoch, as they compare.
        hashCombine(seed, std::hash<decltype(value.time_since_epoch().count())>{}(value.time_since_epoch().count()));
    } else {
        hashCombine(seed, std::hash<T>{}(value));
    }
}

// Hashing follows memberEqual: a record with a hash of its own (one that hashes its id) hashes by
// it, so values equal by their own equality hash alike.
template <class T>
void memberHashInto(std::size_t& seed, const T& value) {
    if constexpr (detail::Described<T> && requires { std::hash<T>{}(value); }) hashCombine(seed, std::hash<T>{}(value));
    else hashInto(seed, value);
}

template <class T>
std::size_t hashOf(const T& value) {
    std::size_t seed = 0;
    hashInto(seed, value);
    return seed;
}

}  // namespace Records

// After a record's description, in the record's namespace: the record is equal by every
// described member (the rules above) and hashable by std::hash. One line, nothing in the record
// itself or its source file; the comparison is compiled only where records are compared.
#define TAVLIO_EQUATABLE(T)                                                              \
    template <class Record>                                                              \
    requires std::same_as<Record, T>                                                     \
    bool operator==(const Record& a, const Record& b) { return ::Records::equal(a, b); } \
    constexpr bool tavlioEquatableRecord(const T*) { return true; }

namespace Records {
template <class T>
concept EquatableRecord = requires(const T* record) {
    { tavlioEquatableRecord(record) } -> std::same_as<bool>;
};
}  // namespace Records

template <Records::EquatableRecord T>
struct std::hash<T> {
    std::size_t operator()(const T& value) const noexcept { return Records::hashOf(value); }
};
