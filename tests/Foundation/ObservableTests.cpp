/*
 * Checks setIfChanged, which compares a field with a new value and, only when they differ, writes
 * the field and then calls a member function of its owner. The model records each notice together
 * with the value it could read at that moment, so both the number of notices and the order of
 * write and notice can be checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Observable.hpp"

namespace observable_tests {
namespace {

// Stands in for a view model: its notification records what a listener would read.
struct Model {
    std::optional<std::string> name;
    double progress = 0;
    std::vector<std::optional<std::string>> heardNames;
    int progressNotices = 0;

    // Copies the field as it stands during the call; a notice sent before the write would record
    // the old value.
    void nameChanged() { heardNames.push_back(name); }
    void progressChanged() { ++progressNotices; }
};

TEST(SetIfChanged, WritesThenAnnouncesOnlyAChange) {
    struct Step {
        std::optional<std::string> value;
        bool changes;
    };
    // Each step starts from the value the step before it left, so the order matters. Going from no
    // value to any string counts as a change, and so does the way back.
    const std::vector<Step> steps = {
        {std::string("Ana"), true}, {std::string("Ana"), false}, {std::nullopt, true},
        {std::nullopt, false},      {std::string(""), true},     {std::string("Bo"), true},
    };
    Model model;
    model.name = std::nullopt;
    std::vector<std::optional<std::string>> expected;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value.value_or("(none)"));
        EXPECT_EQ(setIfChanged(&model, model.name, step.value, &Model::nameChanged), step.changes);
        EXPECT_EQ(model.name, step.value);
        // The whole history is compared after each step, so a surplus notice fails as surely as a
        // missing one.
        if (step.changes) expected.push_back(step.value);
        // The listener reads the new value, never the old one.
        EXPECT_EQ(model.heardNames, expected);
    }
}

TEST(SetIfChanged, TakesAMovedValue) {
    Model model;
    // Long enough not to fit the small in-place buffer of common std::string implementations, so
    // the move hands over heap memory.
    std::optional<std::string> value = std::string(64, 'x');
    EXPECT_TRUE(setIfChanged(&model, model.name, std::move(value), &Model::nameChanged));
    // The expected text is built afresh because value has been moved from.
    EXPECT_EQ(model.name, std::string(64, 'x'));
    ASSERT_EQ(model.heardNames.size(), 1u);
}

TEST(SetIfChanged, AsksTheGivenComparisonWhetherItChanged) {
    // The comparison answers whether two values count as equal. 1e-12 is within 1e-9 of 0, so it
    // is neither written nor announced, and progress stays exactly 0.
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-9; };
    Model model;
    EXPECT_FALSE(setIfChanged(&model, model.progress, 1e-12, &Model::progressChanged, near));
    EXPECT_EQ(model.progress, 0);
    EXPECT_EQ(model.progressNotices, 0);
    EXPECT_TRUE(setIfChanged(&model, model.progress, 0.5, &Model::progressChanged, near));
    EXPECT_EQ(model.progress, 0.5);
    EXPECT_EQ(model.progressNotices, 1);
}

}  // namespace
}  // namespace observable_tests
