#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// Hash combining for records whose equality compares several members: equal values must
// hash alike, so each record feeds exactly the members its equality compares, in order.
namespace Hash {

inline void combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T>
void add(std::size_t& seed, const T& value);

template <class T>
void add(std::size_t& seed, const std::optional<T>& value) {
    combine(seed, value.has_value() ? 1 : 0);
    if (value) add(seed, *value);
}

template <class T>
void add(std::size_t& seed, const std::vector<T>& values) {
    combine(seed, values.size());
    for (const auto& value : values) add(seed, value);
}

template <class T>
void add(std::size_t& seed, const T& value) {
    combine(seed, std::hash<T>{}(value));
}

// The hash of several members, in the order given.
template <class... Ts>
std::size_t of(const Ts&... values) {
    std::size_t seed = 0;
    (add(seed, values), ...);
    return seed;
}

}  // namespace Hash
