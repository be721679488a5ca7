#include <gtest/gtest.h>

#include "Config/UserDefaults.hpp"
#include "Mac/App/WindowFrame.hpp"

namespace window_frame_tests {
namespace {

const QSize kWindowMinimum(900, 640);

TEST(WindowFrame, RestoresTheSavedFrameOntoAScreenThatShowsIt) {
    const QRect wide(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    const QRect small(0, 0, 800, 600);
    struct Case {
        const char* name;
        std::optional<QRect> saved;
        QList<QRect> screens;
        std::optional<QRect> expected;
    };
    const Case cases[] = {
        {"nothing saved keeps the default", std::nullopt, {wide}, std::nullopt},
        {"an empty frame keeps the default", QRect(10, 10, 0, 700), {wide}, std::nullopt},
        {"a frame the screen shows whole", QRect(100, 80, 1200, 900), {wide}, QRect(100, 80, 1200, 900)},
        {"on the second screen", QRect(2000, 50, 1000, 700), {wide, right}, QRect(2000, 50, 1000, 700)},
        {"hanging off the right edge moves back", QRect(1500, 100, 1000, 700), {wide}, QRect(920, 100, 1000, 700)},
        {"above the top moves down", QRect(50, -300, 1000, 700), {wide}, QRect(50, 0, 1000, 700)},
        {"a screen that is gone: the first one", QRect(5000, 3000, 1000, 700), {wide, right},
         QRect(920, 380, 1000, 700)},
        {"larger than the screen shrinks to it", QRect(-50, -50, 2500, 1400), {wide}, QRect(0, 0, 1920, 1080)},
        {"smaller than the minimum grows", QRect(30, 40, 400, 300), {wide}, QRect(30, 40, 900, 640)},
        {"the minimum wins over a small screen", QRect(0, 0, 1100, 800), {small}, QRect(0, 0, 900, 640)},
        {"mostly on the right screen", QRect(1800, 100, 1000, 700), {wide, right}, QRect(1920, 100, 1000, 700)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowFrame::restored(c.saved, c.screens, kWindowMinimum), c.expected);
    }
}

// A new window opens a step below and to the right of the one it was opened from: the saved frame
// alone would put it exactly over that one.
TEST(WindowFrame, ANewWindowStepsAwayFromItsOpenerAndStaysOnTheScreen) {
    const QRect wide(0, 0, 1920, 1080);
    const std::pair<QRect, QRect> cases[] = {
        {QRect(100, 80, 1100, 800), QRect(128, 108, 1100, 800)},
        {QRect(820, 280, 1100, 800), QRect(820, 280, 1100, 800)},  // at the screen's corner already
        {QRect(800, 100, 1100, 800), QRect(820, 128, 1100, 800)},
    };
    for (const auto& [opener, expected] : cases) {
        SCOPED_TRACE(testing::Message() << opener.x() << "," << opener.y());
        EXPECT_EQ(WindowFrame::cascaded(opener, {wide}, kWindowMinimum), expected);
    }
}

TEST(WindowFrame, ReadsBackWhatItSavedAndNothingMalformed) {
    UserDefaults defaults{std::filesystem::path{}};
    EXPECT_EQ(WindowFrame::saved(defaults), std::nullopt);
    WindowFrame::save(defaults, QRect(-20, 35, 1234, 777));
    EXPECT_EQ(WindowFrame::saved(defaults), QRect(-20, 35, 1234, 777));

    using Dictionary = UserDefaults::Dictionary;
    const std::pair<const char*, UserDefaults::Value> malformed[] = {
        {"not a dictionary", UserDefaults::Value("1100x800")},
        {"a member missing", UserDefaults::Value(Dictionary{{"x", 1}, {"y", 2}, {"width", 1000}})},
        {"a member of another type",
         UserDefaults::Value(Dictionary{{"x", 1}, {"y", 2}, {"width", "wide"}, {"height", 700}})},
        {"a negative size", UserDefaults::Value(Dictionary{{"x", 1}, {"y", 2}, {"width", -1000}, {"height", 700}})},
        {"beyond an int",
         UserDefaults::Value(Dictionary{{"x", std::int64_t{1} << 40}, {"y", 2}, {"width", 1000}, {"height", 700}})},
    };
    for (const auto& [name, value] : malformed) {
        SCOPED_TRACE(name);
        defaults.setObject(WindowFrame::kDefaultsKey, value);
        EXPECT_EQ(WindowFrame::saved(defaults), std::nullopt);
    }
}

}  // namespace
}  // namespace window_frame_tests
