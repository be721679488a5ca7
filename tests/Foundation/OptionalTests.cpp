#include <gtest/gtest.h>

#include <array>
#include <list>
#include <string>
#include <vector>

#include "Foundation/Optional.hpp"

namespace {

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
        FAIL() << "expected NilError";
    } catch (const NilError& error) {
        EXPECT_EQ(error.line(), line);
        EXPECT_GT(error.column(), 0);
        EXPECT_NE(error.file().find("OptionalTests.cpp"), std::string::npos);
        EXPECT_NE(error.function().find("serverUrl"), std::string::npos);
    }
}

TEST(SafeElement, StaysWithinBounds) {
    const std::vector<int> numbers{10, 20, 30};
    EXPECT_EQ(element(numbers, 0), 10);
    EXPECT_EQ(element(numbers, 2), 30);
    EXPECT_EQ(element(numbers, 3), std::nullopt);   // the end index
    EXPECT_EQ(element(numbers, -1), std::nullopt);  // negative
    EXPECT_EQ(element(numbers, std::size_t{7}), std::nullopt);
    EXPECT_EQ(element(std::vector<int>{}, 0), std::nullopt);
    const std::list<std::string> words{"a", "b"};
    EXPECT_EQ(element(words, 1), "b");
    const std::array<char, 2> letters{'x', 'y'};
    EXPECT_EQ(element(letters, 1), 'y');
}

}  // namespace
