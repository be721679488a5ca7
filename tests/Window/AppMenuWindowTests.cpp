#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Mac/App/Updater.hpp"
#include "Mac/App/WindowFrame.hpp"
#include "Mac/Screens.hpp"
#include "Window/DemoService.hpp"
#include "service/IdentityDouble.hpp"
#include "service/ServiceDouble.hpp"
#include "support/AppWindow.hpp"
#include "support/WaitUntil.hpp"

namespace app_menu_window_tests {

using testing_support::waitUntil;

namespace {

// The application's own window, nobody signed in, with the updater's feed served by the double.
// One test per process: the shared services, the updater among them, live until it ends.
class AppMenuWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.listen());
        identity.emplace(service);
        window_tests::pointTheAppAt(service, *identity);
        answerFeed(0);
        qputenv("TAVLIO_UPDATE_FEED_URL", service.url("/feed.json").toEncoded());

        window = testing_support::openAppWindow(engine);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntil([&] { return screens::shows(*window, "googleButton"); }));
    }
    void TearDown() override { qunsetenv("TAVLIO_UPDATE_FEED_URL"); }

    // The feed names an older version than this build's, after delayMs.
    void answerFeed(int delayMs) {
        ServiceDouble::Response feed = ServiceDouble::Response::json(
            QJsonDocument(QJsonObject{{"version", "0.0.1"}, {"url", "https://tavlio.app/download"}}).toJson());
        feed.delayMs = delayMs;
        service.setRoute("GET", "/feed.json", feed);
    }

    // New Window, chosen from the keyboard in opener once it has the focus: the window it opened.
    QQuickWindow* newWindowFrom(QQuickWindow* opener) {
        opener->requestActivate();
        if (!waitUntil([&] { return QGuiApplication::focusWindow() == opener; })) return nullptr;
        std::vector<QWindow*> before;
        for (QWindow* shown : QGuiApplication::topLevelWindows())
            if (shown->isVisible()) before.push_back(shown);
        QTest::keyClick(opener, Qt::Key_N, Qt::ControlModifier);
        QQuickWindow* opened = nullptr;
        waitUntil([&] {
            for (QWindow* shown : QGuiApplication::topLevelWindows())
                if (shown->isVisible() && std::find(before.begin(), before.end(), shown) == before.end())
                    opened = qobject_cast<QQuickWindow*>(shown);
            return opened && opened->isExposed();
        });
        return opened;
    }

    ServiceDouble service;
    std::optional<IdentityDouble> identity;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
};

// Check for Updates shows its dialog in the window whose menu asked, and only there: the other
// window stays as it was while the check runs and after its outcome. A check that runs for a
// while draws its progress, also after one that ended at once in the same dialog. Asked in the
// other window while the dialog shows, the dialog moves there, and its closing in the first
// window closes nothing else.
TEST_F(AppMenuWindowTest, CheckForUpdatesShowsItsDialogInTheWindowThatAsked) {
    QQuickWindow* second = newWindowFrom(window);
    ASSERT_NE(second, nullptr) << "no second window";
    QObject* firstDialog = window->findChild<QObject*>("updateDialog");
    QObject* secondDialog = second->findChild<QObject*>("updateDialog");
    ASSERT_TRUE(firstDialog && secondDialog);
    const auto shown = [](QObject* dialog) { return dialog->property("visible").toBool(); };
    // Asked in the window asking: the outcome shows in its dialog alone; the progress drawn
    // while the check runs, as many pixels of it as the most of a picture shows, is drawn.
    const auto checkIn = [&](QQuickWindow& asking, QObject* dialog, QObject* other, int& drawn) {
        QMetaObject::invokeMethod(asking.findChild<QObject*>("checkForUpdatesItem"), "triggered");
        ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
        EXPECT_FALSE(shown(other)) << "the other window shows it too";
        const QColor ground = dialog->property("background").value<QQuickItem*>()->property("color").value<QColor>();
        drawn = screens::mostDrawnWhile(
            asking, "updateProgress", [] { return Updater::shared().state() == Updater::Checking; },
            [&](const QColor& c) { return c.rgb() != ground.rgb(); }, "window-update-checking");
        ASSERT_TRUE(waitUntil([&] { return Updater::shared().state() == Updater::UpToDate; }));
        EXPECT_TRUE(shown(dialog));
        EXPECT_FALSE(shown(other)) << "the outcome shows in the other window too";
    };
    const auto close = [&](QQuickWindow& in, QObject* dialog, QObject* other) {
        QMetaObject::invokeMethod(in.findChild<QObject*>("updateOkButton"), "clicked");
        ASSERT_TRUE(waitUntil([&] { return !shown(dialog); }));
        testing_support::settle(300);
        EXPECT_FALSE(shown(other));
    };

    int drawn = 0;
    {
        SCOPED_TRACE("asked in the second window, answered at once");
        ASSERT_NO_FATAL_FAILURE(checkIn(*second, secondDialog, firstDialog, drawn));
        screens::picture(*second, "window-update-outcome");
        ASSERT_NO_FATAL_FAILURE(close(*second, secondDialog, firstDialog));
    }
    answerFeed(700);
    {
        SCOPED_TRACE("asked there again, answered after a while");
        ASSERT_NO_FATAL_FAILURE(checkIn(*second, secondDialog, firstDialog, drawn));
        EXPECT_GT(drawn, 100) << "no sign that it checks";
    }
    {
        SCOPED_TRACE("asked in the first window while the second shows it");
        ASSERT_NO_FATAL_FAILURE(checkIn(*window, firstDialog, secondDialog, drawn));
        EXPECT_GT(drawn, 100) << "no sign that it checks";
        testing_support::settle(300);  // past the second window's dialog closing
        EXPECT_TRUE(shown(firstDialog)) << "closing the dialog of the second window closed the first's";
        ASSERT_NO_FATAL_FAILURE(close(*window, firstDialog, secondDialog));
    }
}

// New Window opens where it is seen to open: its title bar a step away from that of the window
// it was chosen in, within the screen's available area. The test's screen is narrower than the
// smallest window, so each window stands in the screen's right corner as much as at its left;
// New Window is chosen in the first window and again in the one it opened.
TEST_F(AppMenuWindowTest, NewWindowNeverOpensOverItsOpener) {
    const QRect available = window->screen()->availableGeometry();
    QQuickWindow* opener = window;
    for (int opened = 1; opened <= 2; ++opened) {
        SCOPED_TRACE(opened);
        QQuickWindow* next = newWindowFrom(opener);
        ASSERT_NE(next, nullptr) << "no new window";
        const QPoint apart = next->framePosition() - opener->framePosition();
        EXPECT_TRUE(std::abs(apart.x()) >= WindowFrame::kCascadeStep || std::abs(apart.y()) >= WindowFrame::kCascadeStep)
            << "over its opener, at " << next->x() << "," << next->y();
        EXPECT_TRUE(available.contains(next->framePosition())) << "its title bar is off the screen";
        EXPECT_GE(next->width(), next->minimumWidth());
        EXPECT_GE(next->height(), next->minimumHeight());
        opener = next;
    }
}

// New Window chosen three times in the same window opens three windows that stand clear of each
// other and of it, their title bars a step apart at least one way, within the screen's available
// area: from a window at the area's top-left, and from one in its bottom-right corner, where the
// step would leave the area and each new window would otherwise open at its top-left.
TEST_F(AppMenuWindowTest, NewWindowChosenThriceOpensNoWindowOverAnother) {
    const QRect available = window->screen()->availableGeometry();
    struct Place {
        const char* name;
        QPoint at;
    };
    const Place places[] = {
        {"at the top-left", available.topLeft()},
        {"in the bottom-right corner", available.bottomRight() - QPoint(100, 100)},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        window->setFramePosition(place.at);
        ASSERT_TRUE(waitUntil([&] { return window->framePosition() == place.at; }));
        std::vector<QQuickWindow*> windows{window};
        for (int press = 1; press <= 3; ++press) {
            SCOPED_TRACE(testing::Message() << "press " << press);
            QQuickWindow* next = newWindowFrom(window);
            ASSERT_NE(next, nullptr) << "no new window";
            EXPECT_TRUE(available.contains(next->framePosition()))
                << "its title bar is off the screen, at " << next->framePosition().x() << ","
                << next->framePosition().y();
            for (const QQuickWindow* other : windows) {
                const QPoint apart = next->framePosition() - other->framePosition();
                EXPECT_TRUE(std::abs(apart.x()) >= WindowFrame::kCascadeStep ||
                            std::abs(apart.y()) >= WindowFrame::kCascadeStep)
                    << "opened at " << next->framePosition().x() << "," << next->framePosition().y()
                    << ", over a window at " << other->framePosition().x() << "," << other->framePosition().y();
            }
            windows.push_back(next);
        }
        // Only the first window left for the next place.
        for (std::size_t i = 1; i < windows.size(); ++i) windows[i]->close();
        ASSERT_TRUE(waitUntil([&] {
            const QWindowList all = QGuiApplication::topLevelWindows();
            return std::count_if(all.begin(), all.end(), [](const QWindow* shown) { return shown->isVisible(); }) == 1;
        }));
    }
}

}  // namespace

}  // namespace app_menu_window_tests
