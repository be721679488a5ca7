#include <gtest/gtest.h>

#include "Mac/Ui/LoadState.hpp"

namespace load_state_tests {
namespace {

TEST(LoadStateTest, ProgressUntilTheFirstLoadEndsThenItsErrorOrWhatLoaded) {
    struct Case {
        const char* name;
        bool isLoading;
        bool hasLoadedOnce;
        std::optional<QString> failure;
        bool nothingToShow;
        LoadState expected;
    };
    const QString down = "down";
    const std::vector<Case> cases = {
        {"before the first load starts", false, false, std::nullopt, true, {true, false, "", false}},
        {"the first load runs", true, false, std::nullopt, false, {true, false, "", false}},
        {"the first load failed", false, false, down, false, {false, true, "down", false}},
        {"a retry after a failure runs", true, false, down, false, {true, false, "", false}},
        {"loaded", false, true, std::nullopt, false, {false, false, "", false}},
        {"loaded, nothing to show", false, true, std::nullopt, true, {false, false, "", true}},
        {"a later load fails: what loaded stays", false, true, down, false, {false, false, "", false}},
        {"a later load runs", true, true, std::nullopt, true, {false, false, "", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadState state = LoadState::of(c.isLoading, c.hasLoadedOnce, c.failure, c.nothingToShow);
        EXPECT_EQ(state.loading, c.expected.loading);
        EXPECT_EQ(state.hasError, c.expected.hasError);
        EXPECT_EQ(state.error, c.expected.error);
        EXPECT_EQ(state.empty, c.expected.empty);
    }
}

}  // namespace
}  // namespace load_state_tests
