#pragma once

// An optional value held behind one pointer: for a member whose value is large and usually
// absent, so that an absent one costs its owner eight bytes instead of the value's full size.
// It behaves as std::optional<T> does (a copy is a deep copy, equality is by value, absent is
// equal only to absent) and the codec and the records' equality treat it as one. The value is
// allocated only when one is stored.

#include <compare>
#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

template <class T>
class OptionalBox {
public:
    using value_type = T;

    OptionalBox() noexcept = default;
    OptionalBox(std::nullopt_t) noexcept {}
    OptionalBox(const T& value) : value_(std::make_unique<T>(value)) {}
    OptionalBox(T&& value) : value_(std::make_unique<T>(std::move(value))) {}
    OptionalBox(const std::optional<T>& value) : value_(value ? std::make_unique<T>(*value) : nullptr) {}
    OptionalBox(std::optional<T>&& value) : value_(value ? std::make_unique<T>(std::move(*value)) : nullptr) {}

    OptionalBox(const OptionalBox& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    OptionalBox(OptionalBox&&) noexcept = default;
    OptionalBox& operator=(const OptionalBox& other) {
        if (this != &other) {
            if (!other.value_) value_.reset();
            else if (value_) *value_ = *other.value_;
            else value_ = std::make_unique<T>(*other.value_);
        }
        return *this;
    }
    OptionalBox& operator=(OptionalBox&&) noexcept = default;
    OptionalBox& operator=(std::nullopt_t) noexcept {
        value_.reset();
        return *this;
    }
    // A template, as std::optional's: "box = {}" then empties the box instead of being ambiguous.
    template <class U = T>
    requires std::same_as<std::remove_cvref_t<U>, T> OptionalBox& operator=(U&& value) {
        if (value_) *value_ = std::forward<U>(value);
        else value_ = std::make_unique<T>(std::forward<U>(value));
        return *this;
    }
    ~OptionalBox() = default;

    bool has_value() const noexcept { return value_ != nullptr; }
    explicit operator bool() const noexcept { return value_ != nullptr; }

    T& operator*() noexcept { return *value_; }
    const T& operator*() const noexcept { return *value_; }
    T* operator->() noexcept { return value_.get(); }
    const T* operator->() const noexcept { return value_.get(); }

    T& value() {
        if (!value_) throw std::bad_optional_access();
        return *value_;
    }
    const T& value() const {
        if (!value_) throw std::bad_optional_access();
        return *value_;
    }
    template <class U>
    T value_or(U&& fallback) const {
        return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }

    void reset() noexcept { value_.reset(); }
    template <class... Arguments>
    T& emplace(Arguments&&... arguments) {
        value_ = std::make_unique<T>(std::forward<Arguments>(arguments)...);
        return *value_;
    }

    // The value as a std::optional, for code that takes one.
    std::optional<T> optional() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }
    operator std::optional<T>() const { return optional(); }

    friend bool operator==(const OptionalBox& a, const OptionalBox& b) requires std::equality_comparable<T> {
        return a.value_ ? b.value_ && *a.value_ == *b.value_ : !b.value_;
    }
    friend bool operator==(const OptionalBox& a, std::nullopt_t) noexcept { return !a.value_; }
    friend bool operator==(const OptionalBox& a, const T& b) requires std::equality_comparable<T> {
        return a.value_ && *a.value_ == b;
    }

private:
    std::unique_ptr<T> value_;
};
