/*
 * Opens the application's window and checks it as the desktop and a person meet it: size and
 * limits, the frame kept for the next launch, the icon, the application menu, the dialogs and the
 * dark palette. Before each test the fixture removes the saved frame and loads a fresh window into
 * its own engine, so what tests share is process-wide state such as the user defaults and the
 * updater. Most tests find an item by its object name, drive it through properties and invoked
 * methods, wait for the change, and then read pixels from a picture. The tests that open a menu or
 * dialog close it again before they end.
 */
#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QGuiApplication>
#include <QScreen>

#include "Config/UserDefaults.hpp"
#include "Mac/App/TavlioMacApp.hpp"
#include "Mac/App/Updater.hpp"
#include "Mac/App/WindowFrame.hpp"
#include "Mac/Screens.hpp"
#include "Mac/Ui/Colors.hpp"
#include "support/AppWindow.hpp"
#include "support/WaitUntil.hpp"

namespace app_window_tests {
namespace {

class AppWindowTest : public ::testing::Test {
protected:
    // The key has to go before the window opens, since a frame saved by an earlier test would
    // otherwise decide the size and place.
    void SetUp() override {
        // Each test opens the window as on a first launch, whatever an earlier one left.
        UserDefaults::standard().remove(WindowFrame::kDefaultsKey);
        window = testing_support::openAppWindow(engine);
        // A fatal failure in SetUp keeps the test body from running, so the tests use window
        // without checking it again.
        ASSERT_NE(window, nullptr);
    }
    QQmlApplicationEngine engine;
    // Borrowed: the fixture never deletes it.
    QQuickWindow* window = nullptr;
};

TEST_F(AppWindowTest, OpensAtItsDefaultSizeWithItsLimitsAndTitle) {
    EXPECT_EQ(window->title(), "Tavlio");
    EXPECT_EQ(window->width(), 1100);
    EXPECT_EQ(window->height(), 800);
    EXPECT_EQ(window->minimumWidth(), 900);
    EXPECT_EQ(window->minimumHeight(), 640);
    // The window manager keeps the window at least this large.
    EXPECT_EQ(window->minimumSize(), QSize(900, 640));
}

// availableGeometry leaves out what the desktop reserves for panels and docks, so a frame fitted
// to these areas does not open beneath them.
QList<QRect> screenAreas() {
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
    return areas;
}

TEST_F(AppWindowTest, RemembersItsFrameForTheNextLaunch) {
    const QRect moved(12, 16, 1000, 700);
    window->setGeometry(moved);
    // The frame is written some time after the change, so the stored value is polled rather than
    // read once.
    EXPECT_TRUE(testing_support::waitUntil([&] { return WindowFrame::saved(UserDefaults::standard()) == moved; }))
        << "saved shortly after it was moved and resized";

    // The next launch opens where this one was left, within what the screens show.
    QQmlApplicationEngine next;
    // A second engine in the same process stands for the next launch; what it learns of the first
    // window comes through the shared user defaults.
    QQuickWindow* reopened = testing_support::openAppWindow(next);
    ASSERT_NE(reopened, nullptr);
    // The expectation is computed rather than taken to be moved itself, because the screen running
    // the tests may be too small to hold 1000 by 700 at (12, 16).
    const auto expected = WindowFrame::restored(moved, screenAreas(), QSize(900, 640));
    ASSERT_TRUE(expected.has_value());
    // Where the window manager puts it: at most its frame's width away.
    EXPECT_EQ(reopened->size(), expected->size());
    // A frame 1 pixel wide on the left and right allows x to differ by 2; with no frame the
    // position must match exactly.
    const QMargins frame = reopened->frameMargins();
    EXPECT_NEAR(reopened->x(), expected->x(), frame.left() + frame.right());
    EXPECT_NEAR(reopened->y(), expected->y(), frame.top() + frame.bottom());
    // The default size here would mean that the saved frame was ignored.
    EXPECT_NE(reopened->size(), QSize(1100, 800));
    EXPECT_GE(reopened->width(), 900);
    EXPECT_GE(reopened->height(), 640);
}

TEST_F(AppWindowTest, ShowsTheAppsOwnIconInItsPalette) {
    const QIcon icon = window->icon();
    ASSERT_FALSE(icon.isNull()) << "not the desktop's generic icon";
    const QImage image = icon.pixmap(QSize(64, 64)).toImage();
    ASSERT_FALSE(image.isNull());
    image.save(QStringLiteral(TAVLIO_ARTIFACTS_DIR "/screens/app-icon.png"));
    int amber = 0, purple = 0, face = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Transparent corners and smoothed edges are left out, since their colours are blends
            // and belong to no part of the drawing.
            if (c.alpha() < 250) continue;
            amber += screens::isAmber(c);
            // Each comparison adds 0 or 1. A pixel of (90, 60, 200) counts as purple because 200 >
            // 130; a charcoal one of (30, 30, 34) does not.
            purple += c.blue() > c.red() + 40;
            // Dark and nearly neutral: (30, 30, 34) has lightness 32 and a red to blue difference
            // of 4, so it counts as face.
            face += c.lightness() < 60 && std::abs(c.red() - c.blue()) < 16;
        }
    EXPECT_GT(amber, 10) << "the amber accent";
    // The integer division gives 1365, a third of the 4096 pixels in a 64 by 64 image.
    EXPECT_GT(face, 64 * 64 / 3) << "a charcoal face";
    EXPECT_EQ(purple, 0);
}

TEST_F(AppWindowTest, CheckForUpdatesFollowsAboutInTheApplicationMenu) {
    QObject* about = window->findChild<QObject*>("aboutItem");
    QObject* check = window->findChild<QObject*>("checkForUpdatesItem");
    ASSERT_NE(about, nullptr);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(about->property("text").toString(), "About Tavlio");
    EXPECT_EQ(check->property("text").toString(), QString::fromUtf8("Check for Updates\u2026"));
    EXPECT_TRUE(check->property("enabled").toBool());
    QObject* menu = window->findChild<QObject*>("applicationMenu");
    ASSERT_NE(menu, nullptr);
    QStringList order;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem* item = nullptr;
        // The menu's C++ class is private to Qt, so itemAt is called by name; item stays null if
        // the call finds nothing.
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        // A separator has no text property and reads as an empty entry, which is how the
        // separators take their places in the expected order below.
        order << (item ? item->property("text").toString() : QString());
    }
    // value() gives an empty string past the end, so a menu that is too short fails here instead
    // of crashing.
    EXPECT_EQ(order.value(0), "About Tavlio");
    EXPECT_EQ(order.value(1), QString::fromUtf8("Check for Updates\u2026"));
    // The window's own commands follow, and one Quit ends the menu: the desktop's convention.
    EXPECT_EQ(order, (QStringList{"About Tavlio", QString::fromUtf8("Check for Updates\u2026"), "", "New Window",
                                  "Close Window", "", "Quit Tavlio"}));
    EXPECT_EQ(order.count("Quit Tavlio"), 1);
    // One menu only: no File menu beside it.
    QObject* bar = window->property("menuBar").value<QObject*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->property("count").toInt(), 1);
}

TEST_F(AppWindowTest, IsDarkWhateverTheDesktopTheme) {
    testing_support::settle(300);
    const QImage picture = screens::picture(*window, QStringLiteral("app-window"));
    ASSERT_FALSE(picture.isNull());
    // The window's background, the menu bar's, and light text on them, whichever screen the
    // session shows (a signed-in user left by another test brings the account check's screens).
    EXPECT_EQ(picture.pixelColor(picture.width() - 5, picture.height() - 5).rgb(), Palette::macBackground().rgb());
    EXPECT_LT(picture.pixelColor(picture.width() - 5, 5).lightness(), 80);
    int light = 0;
    // Counting starts at row 40 so that light text at the very top, in the menu bar, cannot stand
    // in for the screen's own.
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 40; y < picture.height(); ++y) light += picture.pixelColor(x, y).lightness() > 140;
    EXPECT_GT(light, 100) << "the screen's text shows light on the dark window";
}

TEST_F(AppWindowTest, TheApplicationMenuOpensOverTheWindow) {
    QObject* menu = window->findChild<QObject*>("applicationMenu");
    ASSERT_NE(menu, nullptr);
    QMetaObject::invokeMethod(menu, "open");
    // A popup reports opened only when its enter transition is over, so the picture does not catch
    // it half faded in.
    ASSERT_TRUE(testing_support::waitUntil([&] { return menu->property("opened").toBool(); }));
    testing_support::settle(200);
    const QImage picture = screens::picture(*window, QStringLiteral("app-menu"));
    EXPECT_LT(picture.pixelColor(180, 110).lightness(), 90) << "the open menu is dark too";
    // Outlined in the palette's Dark grey, not a dark line lost on the dark ground.
    const QRgb outline = Palette::darkPalette().color(QPalette::Dark).rgb();
    int outlined = 0;
    // Only the upper left quarter is searched, where the menu opens; the match is exact, so
    // smoothed pixels do not count.
    for (int x = 0; x < picture.width() / 2; ++x)
        for (int y = 0; y < picture.height() / 2; ++y) outlined += picture.pixelColor(x, y).rgb() == outline;
    // For scale, a one pixel outline around a 200 by 150 menu has 696 pixels, so a single edge
    // would not be enough.
    EXPECT_GT(outlined, 400) << "the menu's four edges";
    QMetaObject::invokeMethod(menu, "close");
}

TEST_F(AppWindowTest, TheAboutDialogCentresTheWordmarkAndVersion) {
    QObject* dialog = window->findChild<QObject*>("aboutDialog");
    ASSERT_NE(dialog, nullptr);
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(testing_support::waitUntil([&] { return dialog->property("opened").toBool(); }));
    testing_support::settle(200);
    const QImage picture = screens::picture(*window, QStringLiteral("about-dialog"));
    auto* mark = window->findChild<QQuickItem*>("aboutWordmark");
    auto* version = window->findChild<QQuickItem*>("aboutVersion");
    auto* ok = window->findChild<QQuickItem*>("aboutOkButton");
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    // One check for all four, because each of them is dereferenced below.
    ASSERT_TRUE(mark && version && ok && content);
    // Taken in scene coordinates, so items with different parents can be compared; only the
    // horizontal centre matters, hence the y of 0.
    const auto centre = [](QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, 0)).x(); };
    EXPECT_NEAR(centre(mark), centre(content), 1);
    EXPECT_NEAR(centre(version), centre(content), 1);
    EXPECT_NEAR(centre(ok), centre(content), 1);
    // A radius of half the height rounds the ends fully: a button 32 high needs 16.
    EXPECT_EQ(ok->property("cornerRadius").toReal(), ok->height() / 2) << "the house pill";
    QMetaObject::invokeMethod(dialog, "close");
}

TEST_F(AppWindowTest, DrawsWithTheApplicationsDarkPalette) {
    // The window's own palette is the application's, role for role.
    auto* palette = window->property("palette").value<QObject*>();
    ASSERT_NE(palette, nullptr);
    const QPalette dark = Palette::darkPalette();
    // Each QML palette property is paired with its QPalette role, so a colour set for the
    // application but missed in the window fails under its own name.
    const std::vector<std::pair<const char*, QPalette::ColorRole>> roles{
        {"window", QPalette::Window},
        {"windowText", QPalette::WindowText},
        {"base", QPalette::Base},
        {"alternateBase", QPalette::AlternateBase},
        {"text", QPalette::Text},
        {"placeholderText", QPalette::PlaceholderText},
        {"button", QPalette::Button},
        {"buttonText", QPalette::ButtonText},
        {"brightText", QPalette::BrightText},
        {"highlight", QPalette::Highlight},
        {"highlightedText", QPalette::HighlightedText},
        {"light", QPalette::Light},
        {"midlight", QPalette::Midlight},
        {"mid", QPalette::Mid},
        {"dark", QPalette::Dark},
        {"shadow", QPalette::Shadow},
        {"toolTipBase", QPalette::ToolTipBase},
        {"toolTipText", QPalette::ToolTipText},
        {"link", QPalette::Link},
    };
    const std::pair<const char*, QPalette::ColorGroup> groups[] = {
        {"active", QPalette::Active}, {"inactive", QPalette::Inactive}, {"disabled", QPalette::Disabled}};
    for (const auto& [groupName, group] : groups) {
        // The QML palette keeps one colour object for each group, and the roles are read from that
        // object.
        auto* colors = palette->property(groupName).value<QObject*>();
        ASSERT_NE(colors, nullptr) << groupName;
        for (const auto& [name, role] : roles)
            EXPECT_EQ(colors->property(name).value<QColor>(), dark.color(group, role)) << groupName << " " << name;
    }
}

// The updater is shared by the process while the dialog belongs to this test's window, so the
// request goes in through the one and is observed in the other.
TEST_F(AppWindowTest, TheUpdaterTellsItsOutcomeInADialog) {
    // A test build has no feed: the person is told so rather than left waiting.
    Updater::shared().checkForUpdates();
    QObject* dialog = window->findChild<QObject*>("updateDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(testing_support::waitUntil([&] { return dialog->property("opened").toBool(); }));
    EXPECT_EQ(dialog->property("title").toString(), "Updates Unavailable");
    testing_support::settle(300);
    const QImage picture = screens::picture(*window, QStringLiteral("update-dialog"));
    // Dismissed through the updater and not the dialog: the flag lives in the shared object and
    // would outlast this window.
    Updater::shared().setPresenting(false);
    EXPECT_TRUE(testing_support::waitUntil([&] { return !dialog->property("visible").toBool(); }));
}

}  // namespace
}  // namespace app_window_tests
