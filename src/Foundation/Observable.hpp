#pragma once

#include <functional>
#include <utility>

// Writes an observable field and announces it only when its value changes, so a binding that
// re-reads the field on each notification sees no change it did not make. Returns whether the
// field changed, for setters that also repaint or announce a derived value.
template <class Owner, class T, class U, class Changed, class Same = std::equal_to<>>
bool setIfChanged(Owner* owner, T& field, U&& value, Changed changed, Same same = {}) {
    if (same(std::as_const(field), std::as_const(value))) return false;
    field = std::forward<U>(value);
    (owner->*changed)();
    return true;
}
