#pragma once

// Small helpers around absent values: unwrapping a required value with an error that names the
// place that required it, and reading a collection's element without leaving its bounds.

#include <cstdint>
#include <iterator>
#include <optional>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif
#include <type_traits>
#include <string>
#include <utility>

#include "Foundation/Error.hpp"

// The caller's place in the source. libstdc++'s std::source_location needs a builtin that clang 14
// lacks; the same builtins it is made of serve both compilers.
#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
struct SourceLocation {
    static constexpr SourceLocation current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                            unsigned column = __builtin_COLUMN(),
                                            const char* function = __builtin_FUNCTION()) noexcept {
        SourceLocation here;
        here.file_ = file;
        here.line_ = line;
        here.column_ = column;
        here.function_ = function;
        return here;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr unsigned line() const noexcept { return line_; }
    constexpr unsigned column() const noexcept { return column_; }
    constexpr const char* function_name() const noexcept { return function_; }

private:
    const char* file_ = "";
    unsigned line_ = 0;
    unsigned column_ = 0;
    const char* function_ = "";
};
#endif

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
T unwrapOrThrow(std::optional<T> value, SourceLocation where = SourceLocation::current()) {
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
