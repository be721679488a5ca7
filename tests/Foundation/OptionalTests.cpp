/*
 * Covers three helpers for values that may be absent. unwrapOrThrow gives the value or throws a
 * NilError naming the place of the call, element reads a container by index without leaving its
 * bounds, and OptionalBox behaves like std::optional while taking up one pointer in its owner.
 */
#include <gtest/gtest.h>

#include <array>
#include <list>
#include <string>
#include <vector>

#include "Foundation/Optional.hpp"
#include "Foundation/OptionalBox.hpp"

namespace optional_tests {
namespace {

// The line stored through the pointer is the one right after the assignment, so the unwrap call
// must stay directly below it; a line put between them breaks the check in
// NamesTheCallingPlaceWhenAbsent.
std::string serverUrl(std::optional<std::string> text, int* line) {
    *line = __LINE__ + 1;
    return unwrapOrThrow(std::move(text));
}

TEST(UnwrapOrThrow, GivesThePresentValue) {
    int line = 0;
    EXPECT_EQ(serverUrl("https://example.test", &line), "https://example.test");
}

TEST(UnwrapOrThrow, NamesTheCallingPlaceWhenAbsent) {
    int line = 0;
    try {
        serverUrl(std::nullopt, &line);
        // Reached only if nothing was thrown; without it a missing exception would let the test
        // pass.
        FAIL() << "expected NilError";
    } catch (const NilError& error) {
        // The place reported is the call inside serverUrl, not a line within unwrapOrThrow itself.
        EXPECT_EQ(error.line(), line);
        EXPECT_GT(error.column(), 0);
        EXPECT_NE(error.file().find("OptionalTests.cpp"), std::string::npos);
        EXPECT_NE(error.function().find("serverUrl"), std::string::npos);
    }
}

// The index may be signed or unsigned. A -1 has to be seen as negative and give nullopt.
TEST(SafeElement, StaysWithinBounds) {
    const std::vector<int> numbers{10, 20, 30};
    EXPECT_EQ(element(numbers, 0), 10);
    EXPECT_EQ(element(numbers, 2), 30);
    EXPECT_EQ(element(numbers, 3), std::nullopt);   // the end index
    EXPECT_EQ(element(numbers, -1), std::nullopt);  // negative
    EXPECT_EQ(element(numbers, std::size_t{7}), std::nullopt);
    EXPECT_EQ(element(std::vector<int>{}, 0), std::nullopt);
    // A list has no operator[], so element cannot rely on random access.
    const std::list<std::string> words{"a", "b"};
    EXPECT_EQ(element(words, 1), "b");
    const std::array<char, 2> letters{'x', 'y'};
    EXPECT_EQ(element(letters, 1), 'y');
}

// A large value that is usually absent: its box costs one pointer in its owner.
struct Large {
    // Eight strings make the type costly to hold in place, which is what the size checks below
    // compare.
    std::array<std::string, 8> texts;
    bool operator==(const Large&) const = default;
};

TEST(OptionalBox, IsOnePointerWide) {
    static_assert(sizeof(OptionalBox<Large>) == sizeof(void*));
    // std::optional keeps its value inside itself and adds a flag, so it is larger than the eight
    // strings even when it holds nothing.
    static_assert(sizeof(std::optional<Large>) > 8 * sizeof(std::string));
    EXPECT_FALSE(OptionalBox<Large>().has_value());
}

TEST(OptionalBox, CopiesAreDeepAndAssignmentKeepsValueSemantics) {
    OptionalBox<Large> original = Large{{"a"}};
    OptionalBox<Large> copy = original;
    // Writing through the copy must not show in the original; a shared pointer underneath would
    // fail here.
    copy->texts[0] = "b";
    EXPECT_EQ(original->texts[0], "a");
    EXPECT_EQ(copy->texts[0], "b");

    OptionalBox<Large> assigned;
    assigned = original;
    EXPECT_EQ(assigned, original);
    original->texts[1] = "changed";
    EXPECT_NE(assigned, original);

    assigned = std::nullopt;
    EXPECT_FALSE(assigned);
    assigned = Large{{"c"}};
    EXPECT_EQ(assigned->texts[0], "c");
    // The reference makes the next line a self-assignment. Freeing the old value before copying
    // the new one would lose "c".
    const OptionalBox<Large>& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned->texts[0], "c");

    // assigned is moved from here and not read again.
    OptionalBox<Large> moved = std::move(assigned);
    EXPECT_EQ(moved->texts[0], "c");
    EXPECT_EQ(moved.optional(), std::optional<Large>(Large{{"c"}}));
    const std::optional<Large> converted = moved;
    EXPECT_EQ(converted, moved.optional());
}

TEST(OptionalBox, EqualityAndAccessAsAnOptional) {
    struct Case {
        std::optional<std::string> a;
        std::optional<std::string> b;
    };
    // std::optional serves as the model: each pair is put into boxes, and each answer must equal
    // the one the plain optionals give. Both orders of absent against present are listed, so
    // equality is tried from either side.
    const Case cases[] = {
        {std::nullopt, std::nullopt}, {std::nullopt, ""}, {"", std::nullopt}, {"x", "x"}, {"x", "y"}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.value_or("(absent)") + " / " + c.b.value_or("(absent)"));
        const OptionalBox<std::string> a = c.a;
        const OptionalBox<std::string> b = c.b;
        EXPECT_EQ(a == b, c.a == c.b);
        EXPECT_EQ(a == std::nullopt, c.a == std::nullopt);
        EXPECT_EQ(a.has_value(), c.a.has_value());
        EXPECT_EQ(a.value_or("fallback"), c.a.value_or("fallback"));
        // Dereferencing an optional that holds nothing is undefined, so the comparison with a bare
        // value runs only when there is one.
        if (c.b) {
            EXPECT_EQ(a == *c.b, c.a == *c.b);
        }
        if (c.a) {
            EXPECT_EQ(a.value(), *c.a);
        } else {
            EXPECT_THROW(a.value(), std::bad_optional_access);
        }
    }
    OptionalBox<std::string> box;
    // The arguments go on to the constructor of the held type: std::string(3, 'z') is "zzz".
    box.emplace(3, 'z');
    EXPECT_EQ(*box, "zzz");
    box.reset();
    EXPECT_EQ(box, std::nullopt);
}

}  // namespace
}  // namespace optional_tests
