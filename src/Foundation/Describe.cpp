/*
 * Turns a stored failure into text by rethrowing it, so that the catch clauses can tell its type.
 */
#include "Foundation/Describe.hpp"

#include "Foundation/Error.hpp"

std::string describe(const std::exception_ptr& failure) {
    if (!failure) return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return describeError(error);
    } catch (...) {
        return "unknown error";
    }
}
