/*
 * Checks that describe turns a captured exception_ptr into text, whether it holds an Error, a
 * standard exception, some other thrown type or nothing.
 */
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "Foundation/Describe.hpp"
#include "Foundation/Error.hpp"

namespace describe_tests {
namespace {

// Its short message and its debugDescription differ, so a result shows which of the two was used.
class DetailedError : public Error {
public:
    DetailedError() : Error("Test", 7, "Short text") {}
    std::string debugDescription() const override { return "Detailed text (code 7)"; }
};

// Throwing the parameter by its deduced type keeps a DetailedError whole; a parameter of the base
// type Error would slice off the override.
template <class Thrown>
std::exception_ptr caught(Thrown thrown) {
    try {
        throw thrown;
    } catch (...) {
        return std::current_exception();
    }
}

TEST(Describe, GivesTheTextOfAnyCaughtFailure) {
    struct Case {
        const char* name;
        std::exception_ptr failure;
        std::string text;
    };
    // An int has no text to ask for and falls back to "unknown error". A null pointer is a
    // separate case and must not get that fallback.
    const std::vector<Case> cases = {
        {"our error, in its developer form", caught(DetailedError()), "Detailed text (code 7)"},
        {"our plain error", caught(Error("Test", 1, "Plain text")), "Plain text"},
        {"a standard exception", caught(std::runtime_error("disk full")), "disk full"},
        {"no exception at all", caught(42), "unknown error"},
        {"nothing failed", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(c.failure), c.text);
    }
}

TEST(Describe, MatchesDescribeErrorForExceptions) {
    const DetailedError error;
    EXPECT_EQ(describe(std::make_exception_ptr(error)), describeError(error));
}

}  // namespace
}  // namespace describe_tests
