#pragma once

// Small helpers around absent values: unwrapping a required value with an error that names the
// place that required it, and reading a collection's element without leaving its bounds.

#include <cstdint>
#include <iterator>
#include <optional>
#include <source_location>
#include <type_traits>
#include <string>
#include <utility>

#include "Foundation/Error.hpp"

// Thrown when a required value is absent: where it was required, and nothing else.
class NilError : public Error {
public:
    NilError(std::string file, std::int64_t line, std::int64_t column, std::string function);

    const std::string& file() const noexcept { return file_; }
    std::int64_t line() const noexcept { return line_; }
    std::int64_t column() const noexcept { return column_; }
    const std::string& function() const noexcept { return function_; }

private:
    std::string file_;
    std::int64_t line_;
    std::int64_t column_;
    std::string function_;
};

// The held value; NilError with the caller's location when there is none.
template <class T>
T unwrapOrThrow(std::optional<T> value, std::source_location where = std::source_location::current()) {
    if (value) return std::move(*value);
    throw NilError(where.file_name(), where.line(), where.column(), where.function_name());
}

// The element at index, or nothing when index is outside the collection (negative included).
template <class Collection, class Index>
auto element(const Collection& collection, Index index)
    -> std::optional<std::decay_t<decltype(*std::begin(collection))>> {
    if constexpr (std::is_signed_v<Index>) {
        if (index < 0) return std::nullopt;
    }
    const auto size = std::size(collection);
    if (static_cast<std::make_unsigned_t<Index>>(index) >= size) return std::nullopt;
    return *std::next(std::begin(collection), static_cast<std::ptrdiff_t>(index));
}
