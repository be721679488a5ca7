#include <gtest/gtest.h>

#include <cstdlib>

#include "Config/UserDefaults.hpp"
#include "Mac/App/WindowFrame.hpp"

// Frames read as "x,y WxH" in failures.
static void PrintTo(const QRect& frame, std::ostream* os) {
    *os << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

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
// alone would put it exactly over that one. Where the step would leave the opener's screen, the
// cascade starts again at the screen's top-left, as desktops cascade.
TEST(WindowFrame, ANewWindowStepsAwayFromItsOpenerAndStaysOnTheScreen) {
    const QRect wide(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    const QRect underPanel(0, 32, 1920, 1048);  // a panel along the top edge
    const QRect small(0, 0, 800, 600);          // smaller than the smallest window
    struct Case {
        const char* name;
        QRect opener;
        QList<QRect> screens;
        QRect expected;
    };
    const Case cases[] = {
        {"a step on", QRect(100, 80, 1100, 800), {wide}, QRect(128, 108, 1100, 800)},
        {"from the bottom-right corner: the top-left", QRect(820, 280, 1100, 800), {wide}, QRect(0, 0, 1100, 800)},
        {"past the right edge alone: the top-left", QRect(800, 100, 1100, 800), {wide}, QRect(0, 0, 1100, 800)},
        {"past the bottom edge alone: the top-left", QRect(100, 270, 1100, 800), {wide}, QRect(0, 0, 1100, 800)},
        {"the top-left of the area under a panel", QRect(820, 280, 1100, 800), {underPanel}, QRect(0, 32, 1100, 800)},
        {"a step on from that top-left", QRect(0, 32, 1100, 800), {underPanel}, QRect(28, 60, 1100, 800)},
        {"on the second screen's corner: its top-left", QRect(2100, 224, 1100, 800), {wide, right},
         QRect(1920, 0, 1100, 800)},
        // Nowhere left to step to: a step on, made smaller so it stays on the screen.
        {"filling the screen from its top-left", QRect(0, 0, 1920, 1080), {wide}, QRect(28, 28, 1892, 1052)},
        {"a screen smaller than the window", QRect(0, 0, 900, 640), {small}, QRect(28, 28, 900, 640)},
        {"a few points from the top-left: a step on from it", QRect(2, 5, 900, 640), {small}, QRect(30, 33, 900, 640)},
        {"hanging off a screen smaller than it", QRect(28, 28, 900, 640), {small}, QRect(0, 0, 900, 640)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowFrame::cascaded(c.opener, c.screens, kWindowMinimum), c.expected);
    }
}

// Wherever the opener stands on the screen, the new window's title bar is a step away from the
// opener's, at least in one direction, and on the screen.
TEST(WindowFrame, ANewWindowIsNeverOverItsOpener) {
    for (const QRect& screen : {QRect(0, 0, 1920, 1080), QRect(0, 32, 1366, 736), QRect(0, 0, 800, 600)})
        for (const QSize size : {QSize(900, 640), QSize(1100, 800), screen.size()})
            for (int x = screen.left(); x <= screen.right(); x += 37)
                for (int y = screen.top(); y <= screen.bottom(); y += 41) {
                    const QRect opener(QPoint(x, y), size);
                    const QRect opened = WindowFrame::cascaded(opener, {screen}, kWindowMinimum);
                    const QPoint apart = opened.topLeft() - opener.topLeft();
                    ASSERT_TRUE(std::abs(apart.x()) >= WindowFrame::kCascadeStep ||
                                std::abs(apart.y()) >= WindowFrame::kCascadeStep)
                        << "over the opener at " << x << "," << y;
                    ASSERT_TRUE(screen.contains(opened.topLeft())) << "title bar off the screen from " << x << "," << y;
                    ASSERT_GE(opened.width(), kWindowMinimum.width());
                    ASSERT_GE(opened.height(), kWindowMinimum.height());
                }
}

// New Window chosen three times, again in the same window or each time in the one it just
// opened: every new window stands clear of all the app's windows, a step from each at least one
// way, so none opens exactly over another, and cascades on from where the last one opened.
TEST(WindowFrame, NewWindowChosenAgainNeverOpensOverAnyWindowOfTheApp) {
    const QRect wide(0, 0, 1920, 1080);
    const QRect small(0, 0, 800, 600);  // smaller than the smallest window
    struct Case {
        const char* name;
        QRect opener;
        QList<QRect> screens;
        bool fromTheNewest;     // chosen in the window opened last, else in the opener each time
        QList<QRect> others;    // windows of the app open before
        std::vector<QRect> expected;
    };
    const Case cases[] = {
        {"from the corner", QRect(820, 280, 1100, 800), {wide}, false, {},
         {QRect(0, 0, 1100, 800), QRect(28, 28, 1100, 800), QRect(56, 56, 1100, 800)}},
        {"from the corner, each from the newest", QRect(820, 280, 1100, 800), {wide}, true, {},
         {QRect(0, 0, 1100, 800), QRect(28, 28, 1100, 800), QRect(56, 56, 1100, 800)}},
        {"a step on", QRect(100, 80, 1100, 800), {wide}, false, {},
         {QRect(128, 108, 1100, 800), QRect(156, 136, 1100, 800), QRect(184, 164, 1100, 800)}},
        {"a step on, each from the newest", QRect(100, 80, 1100, 800), {wide}, true, {},
         {QRect(128, 108, 1100, 800), QRect(156, 136, 1100, 800), QRect(184, 164, 1100, 800)}},
        {"a window moved by hand a few points from the step", QRect(100, 80, 1100, 800), {wide}, false,
         {QRect(131, 104, 1000, 700)},
         {QRect(156, 136, 1100, 800), QRect(184, 164, 1100, 800), QRect(212, 192, 1100, 800)}},
        // Where the cascade has no room left for a window of its size, it starts again at the
        // area's top-left rather than shrinking the window.
        {"near the bottom of the cascade", QRect(350, 250, 1100, 800), {wide}, false, {},
         {QRect(378, 278, 1100, 800), QRect(0, 0, 1100, 800), QRect(28, 28, 1100, 800)}},
        {"filling the screen", QRect(0, 0, 1920, 1080), {wide}, false, {},
         {QRect(28, 28, 1892, 1052), QRect(56, 56, 1864, 1024), QRect(84, 84, 1836, 996)}},
        {"on a screen smaller than the window", QRect(200, 150, 900, 640), {small}, false, {},
         {QRect(0, 0, 900, 640), QRect(28, 28, 900, 640), QRect(56, 56, 900, 640)}},
        {"no screen known", QRect(100, 80, 1100, 800), {}, false, {},
         {QRect(128, 108, 1100, 800), QRect(156, 136, 1100, 800), QRect(184, 164, 1100, 800)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QRect> open = c.others;
        open.prepend(c.opener);
        for (std::size_t press = 0; press < c.expected.size(); ++press) {
            SCOPED_TRACE(testing::Message() << "press " << press + 1);
            const QRect opened =
                WindowFrame::cascaded(c.fromTheNewest ? open.back() : c.opener, c.screens, kWindowMinimum, open);
            EXPECT_EQ(opened, c.expected[press]);
            open << opened;
        }
    }
}

// Wherever the opener stands, New Window chosen five times in it, or each time in the window it
// just opened, gives windows whose title bars are all a step apart at least one way, on the
// screen's area, none smaller than the least a window may be.
TEST(WindowFrame, NoNewWindowEverOpensOverAnother) {
    for (const QRect& screen : {QRect(0, 0, 1920, 1080), QRect(0, 32, 1366, 736), QRect(0, 0, 800, 600)})
        for (const QSize size : {QSize(900, 640), QSize(1100, 800), screen.size()})
            for (const bool fromTheNewest : {false, true})
                for (int x = screen.left(); x <= screen.right(); x += 73)
                    for (int y = screen.top(); y <= screen.bottom(); y += 67) {
                        const QRect opener(QPoint(x, y), size);
                        QList<QRect> open{opener};
                        for (int press = 1; press <= 5; ++press) {
                            const QRect opened = WindowFrame::cascaded(fromTheNewest ? open.back() : opener,
                                                                       {screen}, kWindowMinimum, open);
                            for (const QRect& other : open) {
                                const QPoint apart = opened.topLeft() - other.topLeft();
                                ASSERT_TRUE(std::abs(apart.x()) >= WindowFrame::kCascadeStep ||
                                            std::abs(apart.y()) >= WindowFrame::kCascadeStep)
                                    << "press " << press << " from " << x << "," << y << " opened at "
                                    << opened.x() << "," << opened.y() << " over a window at " << other.x() << ","
                                    << other.y();
                            }
                            ASSERT_TRUE(screen.contains(opened.topLeft()))
                                << "title bar off the screen, press " << press << " from " << x << "," << y;
                            ASSERT_GE(opened.width(), kWindowMinimum.width());
                            ASSERT_GE(opened.height(), kWindowMinimum.height());
                            open << opened;
                        }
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
