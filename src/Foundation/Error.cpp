/*
 * Picks an exception's text by its dynamic type, so debugDescription overrides apply.
 */
#include "Foundation/Error.hpp"

std::string describeError(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error)) return own->debugDescription();
    return error.what();
}
