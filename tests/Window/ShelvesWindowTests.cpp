#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "API/APIClient.hpp"
#include "Mac/App/TavlioMacApp.hpp"
#include "Mac/Screens.hpp"
#include "Mac/Session/MacSessionStore.hpp"
#include "Mac/Session/SessionWorld.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "service/DemoData.hpp"
#include "service/IdentityDouble.hpp"
#include "service/ServiceDouble.hpp"
#include "Window/DemoService.hpp"
#include "service/TestBrowser.hpp"
#include "Tracking/RecordingTracker.hpp"
#include "support/AppWindow.hpp"
#include "support/WaitUntil.hpp"

namespace shelves_window_tests {

using State = MacSessionStore::SessionState;
using testing_support::settle;
using testing_support::waitUntil;

namespace {

// The application's own window over the demo at 100 lessons, signed in with Google through the
// test browser, as a person reaches the shelves. One test per process: the shared services live
// until it ends.
class ShelvesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.listen());
        identity.emplace(service);
        ASSERT_TRUE(window_tests::serveTheDemo(service, *identity));

        window = testing_support::openAppWindow(engine);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { APIClient::setShouldUseLocalServer(false); }

    // Continue with Google, clicked, and the shelves of the demo loaded.
    void signIn() {
        ASSERT_TRUE(waitUntil([&] { return shows("googleButton"); }));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, area("googleButton").center().toPoint());
        ASSERT_TRUE(waitUntil([&] { return shows("shelvesScreen"); }, 20000))
            << "state " << MacSessionStore::shared().stateName().toStdString();
        ASSERT_TRUE(waitUntil([&] { return shows("forYouShelf"); }, testing_support::kSmallFeedMs));
    }

    void resize(QSize size) {
        window->resize(size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == size; })) << size.width() << "x" << size.height();
        settle(100);
    }

    bool shows(const QString& name) { return screens::shows(*window, name); }
    QRectF area(const QString& name) { return screens::area(*window, name); }
    static QRectF areaOf(const QQuickItem& item) {
        return item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    }
    // The focused control of the sign-in screen after one Tab, and its ring drawn around it.
    void expectTabRingsASignInButton(const QString& picture) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(isUnder(focused, "signInScreen"))
            << focused->metaObject()->className() << " " << focused->objectName().toStdString();
        EXPECT_TRUE(focused->objectName() == "appleButton" || focused->objectName() == "googleButton")
            << focused->objectName().toStdString();
        expectRingDrawnAround(focused, picture);
    }
    // The control's focus ring shows, and its picture has the ring's amber round it.
    void expectRingDrawnAround(QQuickItem* focused, const QString& picture) {
        QQuickItem* ring = screens::findItem(focused, "focusRing");
        ASSERT_NE(ring, nullptr) << "a control with a ring: " << focused->objectName().toStdString();
        std::string hidden;
        for (QQuickItem* at = ring; at; at = at->parentItem())
            if (!at->isVisible() || at->opacity() <= 0) hidden += " " + at->objectName().toStdString();
        EXPECT_EQ(hidden, "") << "its ring shows";
        const QImage image = screens::picture(*window, picture);
        EXPECT_GT(screens::count(image, areaOf(*ring), screens::isAmber), 50) << "the ring is drawn";
    }
    // Past the scroll a key or a closing sheet started, and whatever the focus it hands on does:
    // the page still. The page's and the rows' scrolling animations end first: the focus goes on
    // as the page's ends, and a busy machine, drawing fewer frames, draws them out well past
    // their length.
    static void settlePage(const QQuickItem& page) {
        const auto pageY = [&] { return page.property("contentY").toReal(); };
        const QQuickItem* screen = &page;
        while (screen && screen->objectName() != "shelvesScreen") screen = screen->parentItem();
        ASSERT_NE(screen, nullptr) << "the page is not on the shelves screen";
        std::vector<const QObject*> animations;
        for (const char* name : {"pageScroll", "rowScroll"}) {
            animations.push_back(screen->findChild<QObject*>(name));
            ASSERT_NE(animations.back(), nullptr) << "the shelves screen has no " << name;
        }
        ASSERT_TRUE(waitUntil(
            [&] {
                return std::none_of(animations.begin(), animations.end(),
                                    [](const QObject* animation) { return animation->property("running").toBool(); });
            },
            30000))
            << "the page never stopped scrolling";
        settle(250);
        qreal was = -1;
        for (int tries = 0; tries < 30 && was != pageY(); ++tries) {
            was = pageY();
            settle(100);
        }
    }
    QQuickItem* item(const QString& name) { return screens::item(*window, name); }
    std::vector<QQuickItem*> shownUnder(const QString& under, const QString& name) {
        return screens::shownUnder(item(under), name);
    }
    // The first of them, or null.
    QQuickItem* firstUnder(const QString& under, const QString& name) {
        const std::vector<QQuickItem*> found = shownUnder(under, name);
        return found.empty() ? nullptr : found.front();
    }
    // Tab, until the focus is on an item that matches, at most presses times.
    QQuickItem* tabTo(const std::function<bool(QQuickItem*)>& match, int presses) {
        for (int press = 0; press < presses; ++press) {
            QTest::keyClick(window, Qt::Key_Tab);
            if (QQuickItem* focused = window->activeFocusItem(); focused && match(focused)) return focused;
        }
        return nullptr;
    }
    static bool isUnder(const QQuickItem* item, const QString& name) {
        for (; item; item = item->parentItem())
            if (item->objectName() == name) return true;
        return false;
    }

    ServiceDouble service;
    std::optional<IdentityDouble> identity;
    TestBrowser browser;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
};

// The notice of a sign-in no keychain keeps sits in a strip along the window's bottom edge. The
// shelves end above it at every size from the smallest window on: the page's visible part, and
// scrolled to its end, the last shelf whole.
TEST_F(ShelvesWindowTest, TheNoticeStripCoversNoneOfTheShelvesAtAnySize) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    MacSessionStore::shared().setNotice(std::string(AuthService::notRememberedNotice));
    ASSERT_TRUE(waitUntil([&] { return shows("signInNotice"); }));
    for (const QSize size : {QSize(900, 640), QSize(1100, 800), QSize(1600, 1000)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        ASSERT_NO_FATAL_FAILURE(resize(size));
        QQuickItem* strip = screens::item(*window, "signInNotice")->parentItem();
        const QRectF below = areaOf(*strip);
        EXPECT_NEAR(below.bottom(), window->height(), 0.5) << "along the bottom edge";
        EXPECT_GE(below.height(), area("signInNotice").height());

        auto* page = screens::item(*window, "shelvesContent");
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(shows("shelvesContent"));
        EXPECT_LE(area("shelvesContent").bottom(), below.top() + 0.5) << "the page's visible part ends above it";

        const bool smallest = size == QSize(900, 640);
        if (smallest) screens::picture(*window, "window-notice-shelves-900x640");

        // The page's end: the last shelf ends above the strip, not under it.
        auto* sections = page->property("contentItem").value<QQuickItem*>()->childItems().value(0);
        ASSERT_NE(sections, nullptr);
        page->setProperty("contentY", std::max(0.0, page->property("contentHeight").toReal() - page->height()));
        EXPECT_LE(areaOf(*sections).bottom(), below.top() + 0.5) << "scrolled to its end";
        if (smallest) screens::picture(*window, "window-notice-shelves-900x640-end");
        page->setProperty("contentY", 0.0);
    }
}

// Signing out from the account menu by keyboard leads to the sign-in screen, where the next Tab
// rings one of its buttons, not a control of the gone shelves or nothing at all.
TEST_F(ShelvesWindowTest, AfterSigningOutByKeyboardTheFirstTabRingsASignInButton) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    for (int tabs = 0; tabs < 10 && window->activeFocusItem() != screens::item(*window, "accountMenuButton"); ++tabs)
        QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(window->activeFocusItem(), screens::item(*window, "accountMenuButton"));
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return shows("signOutMenuItem"); }));
    QQuickItem* signOut = screens::item(*window, "signOutMenuItem");
    for (int downs = 0; downs < 5 && !signOut->property("highlighted").toBool(); ++downs)
        QTest::keyClick(window, Qt::Key_Down);
    ASSERT_TRUE(signOut->property("highlighted").toBool());
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return MacSessionStore::shared().state() == State::SignedOut; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return shows("googleButton"); }));
    settle(200);
    expectTabRingsASignInButton("window-signed-out-first-tab");
}

// Ctrl+N opens a second window over the same session: it shows the shelves at once, with no
// second account check; signing out in it signs out both, and closing the first keeps it (and
// the application) going.
TEST_F(ShelvesWindowTest, NewWindowShowsTheSameSessionWithoutASecondAccountCheck) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    const auto accountChecks = [&] {
        return std::count_if(service.requests().begin(), service.requests().end(),
                             [](const ServiceDouble::Request& r) { return r.method == "GET" && r.path == "/account"; });
    };
    ASSERT_EQ(accountChecks(), 1);
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);

    QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
    QQuickWindow* second = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWindow* shown : QGuiApplication::topLevelWindows())
            if (shown != window && shown->isVisible() && qobject_cast<QQuickWindow*>(shown))
                second = qobject_cast<QQuickWindow*>(shown);
        return second && second->isExposed();
    })) << "no second window";
    ASSERT_TRUE(waitUntil([&] { return screens::shows(*second, "forYouShelf"); }, testing_support::kSmallFeedMs));
    EXPECT_TRUE(shows("forYouShelf")) << "the first window still shows the shelves";
    screens::picture(*second, "window-new-window");

    // Signed out from the second window's account menu: both show the sign-in screen.
    const QPointF menu = screens::area(*second, "accountMenuButton").center();
    QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, menu.toPoint());
    ASSERT_TRUE(waitUntil([&] { return screens::shows(*second, "signOutMenuItem"); }));
    const QPointF signOut = screens::area(*second, "signOutMenuItem").center();
    QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, signOut.toPoint());
    ASSERT_TRUE(waitUntil([&] { return screens::shows(*second, "googleButton") && shows("googleButton"); }, 10000));

    // The first window closed from the keyboard (Close Window), which the desktop sends the keys
    // to once it has the focus: the second stays, and so does the application.
    const QPointer<QQuickWindow> kept = second;
    window->requestActivate();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window; }));
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); })) << "Ctrl+W did not close the window";
    testing_support::settle(200);
    ASSERT_TRUE(kept && second->isVisible()) << "Ctrl+W closed the other window";
    EXPECT_TRUE(screens::shows(*second, "googleButton"));
    EXPECT_EQ(lastClosed.count(), 0) << "the application would end";
    EXPECT_EQ(accountChecks(), 1) << "a second window checked the account again";

    // Quit Tavlio from the keyboard, in the window that is left.
    QSignalSpy quit(&engine, &QQmlEngine::quit);
    second->requestActivate();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == second; }));
    QTest::keyClick(second, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.count(), 1) << "Ctrl+Q did not quit";
}

// Return presses every kind of control that acts, as Space does, on the shelves, the sheet and the
// application's dialogs.
TEST_F(ShelvesWindowTest, ReturnPressesEveryKindOfControl) {
    ScopedRecordingTracker tracker;
    ASSERT_NO_FATAL_FAILURE(signIn());
    QObject* about = window->findChild<QObject*>("aboutDialog");
    QObject* updates = window->findChild<QObject*>("updateDialog");
    ASSERT_NE(about, nullptr);
    ASSERT_NE(updates, nullptr);
    QQuickItem* forYou = item("forYouShelf");
    const qreal forYouStart = forYou->property("contentX").toReal();
    const auto played = [&] {
        return std::any_of(tracker->events.begin(), tracker->events.end(),
                           [](const auto& event) { return event.action == "lesson_completions_played_audio"; });
    };
    // The dialog opened from its item of the application menu, and its button reached by Tab.
    const auto dialogButton = [&](const char* menuItem, QObject* dialog, const QString& button) -> QQuickItem* {
        QMetaObject::invokeMethod(window->findChild<QObject*>(menuItem), "triggered");
        if (!waitUntil([&] { return dialog->property("opened").toBool(); })) return nullptr;
        QQuickItem* reached = tabTo([&](QQuickItem* at) { return at->objectName() == button; }, 4);
        screens::picture(*window, QStringLiteral("window-dialog-%1").arg(menuItem));
        return reached;
    };
    struct Kind {
        const char* name;
        std::function<QQuickItem*()> control;  // shown, ready for the key
        std::function<bool()> acted;
        Qt::Key after;  // what closes what it opened, if anything
    };
    const Kind kinds[] = {
        {"the account button", [&] { return item("accountMenuButton"); }, [&] { return shows("signOutMenuItem"); },
         Qt::Key_Escape},
        {"a completers button", [&] { return firstUnder("forYouShelf", "completersButton"); },
         [&] { return shows("completionRow0"); }, Qt::Key_unknown},
        {"a play control",
         [&] {
             // The sheet, opened with the pointer if the keyboard could not.
             if (!shows("completionRow0"))
                 QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                                   areaOf(*firstUnder("forYouShelf", "completersButton")).center().toPoint());
             return waitUntil([&] { return shows("completionRow0"); }, 10000)
                        ? firstUnder("completionsList", "playControl")
                        : nullptr;
         },
         played, Qt::Key_Escape},
        {"a row arrow", [&] { return item("forYouShelfNext"); },
         [&] { return forYou->property("contentX").toReal() > forYouStart + 100; }, Qt::Key_unknown},
        {"See more", [&] { return item("seeMoreButton"); },
         [&] { return shownUnder("newReleasesShelf", "lessonCard").size() == 12u; }, Qt::Key_unknown},
        {"the OK of About", [&] { return dialogButton("aboutItem", about, "aboutOkButton"); },
         [&] { return !about->property("visible").toBool(); }, Qt::Key_unknown},
        {"the OK of Updates", [&] { return dialogButton("checkForUpdatesItem", updates, "updateOkButton"); },
         [&] { return !updates->property("visible").toBool(); }, Qt::Key_unknown},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        QQuickItem* control = kind.control();
        ASSERT_NE(control, nullptr) << "no such control";
        control->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_TRUE(waitUntil(kind.acted, 3000)) << "Return pressed nothing";
        if (kind.after != Qt::Key_unknown) QTest::keyClick(window, kind.after);
        settle(300);
    }
}

// The page keys scroll the shelves as soon as they show, however the person got there: signed in
// with the mouse, nothing focused by hand, and again after a sheet opened and closed by the mouse
// and Escape.
TEST_F(ShelvesWindowTest, ThePageKeysScrollTheShelvesAsSoonAsTheyShow) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    QQuickItem* page = item("shelvesContent");
    const auto pageY = [&] { return page->property("contentY").toReal(); };
    const auto pageEnd = [&] { return std::max(0.0, page->property("contentHeight").toReal() - page->height()); };
    ASSERT_TRUE(waitUntil([&] { return pageEnd() > 0; })) << "a page that does not scroll";
    const auto endThenHome = [&](const char* after) {
        SCOPED_TRACE(after);
        QTest::keyClick(window, Qt::Key_End);
        EXPECT_TRUE(waitUntil([&] { return pageY() == pageEnd(); }, 3000))
            << "End left the page at " << pageY() << " of " << pageEnd() << "; the focus is on "
            << (window->activeFocusItem() ? window->activeFocusItem()->metaObject()->className() : "nothing");
        QTest::keyClick(window, Qt::Key_Home);
        EXPECT_TRUE(waitUntil([&] { return pageY() == 0; }, 3000)) << "Home left the page at " << pageY();
    };
    endThenHome("signed in with the mouse");

    QQuickItem* completers = firstUnder("forYouShelf", "completersButton");
    ASSERT_NE(completers, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, areaOf(*completers).center().toPoint());
    ASSERT_TRUE(waitUntil([&] { return shows("completionRow0"); }, 10000));
    QQuickItem* play = firstUnder("completionsPopup", "playControl");
    ASSERT_NE(play, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, areaOf(*play).center().toPoint());
    settle(200);
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shows("completionsPopup"); }));
    endThenHome("a sheet opened and closed");
}

// Escape closes the completions sheet and gives the focus back to the completers that opened
// it, ring and all, so the keyboard goes on from there.
TEST_F(ShelvesWindowTest, AfterEscapeClosesTheSheetItsOpenerShowsItsRing) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    QQuickItem* completers = firstUnder("forYouShelf", "completersButton");
    ASSERT_NE(completers, nullptr);
    completers->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return shows("completionRow0"); }, 10000));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shows("completionsPopup"); }));
    settle(300);
    ASSERT_EQ(window->activeFocusItem(), completers) << "the focus went back to the opener";
    expectRingDrawnAround(completers, "window-ring-after-escape");
}

// A sheet that closes leaves the page and the For You row exactly where they were, and the focus
// on the completers that opened it, however the sheet was opened and closed: Return on the
// completers Home left at the view's bottom edge, their card cut by it, then Escape; a click on a
// card's completers while the keyboard focus sat on other completers scrolled out of view, then
// Escape, or a click beside the sheet. In the window a person new to the app first sees, 1100 x
// 800 with the notice of a sign-in no keychain keeps along its bottom.
TEST_F(ShelvesWindowTest, ASheetThatClosesLeavesThePageWhereItWas) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    MacSessionStore::shared().setNotice(std::string(AuthService::notRememberedNotice));
    ASSERT_NO_FATAL_FAILURE(resize(QSize(1100, 800)));
    QQuickItem* page = item("shelvesContent");
    QQuickItem* forYou = item("forYouShelf");
    auto* content = page->property("contentItem").value<QQuickItem*>();
    const auto pageY = [&] { return page->property("contentY").toReal(); };
    const auto rowX = [&] { return forYou->property("contentX").toReal(); };
    const auto pageStill = [&] { settlePage(*page); };
    const auto inContent = [&](QQuickItem* at) {
        return at->mapRectToItem(content, QRectF(0, 0, at->width(), at->height()));
    };
    const auto name = [](QQuickItem* at) -> std::string {
        if (!at) return "nothing";
        return std::string(at->metaObject()->className()) + " " + at->objectName().toStdString();
    };

    // Home from "See more": the page goes to its top, and the focus back to the last completers
    // whose ring the view shows whole, at its bottom edge.
    const auto byReturn = [&]() -> QQuickItem* {
        item("seeMoreButton")->forceActiveFocus(Qt::TabFocusReason);
        pageStill();
        QTest::keyClick(window, Qt::Key_Home);
        pageStill();
        QQuickItem* focused = window->activeFocusItem();
        if (!focused || focused->objectName() != "completersButton") {
            ADD_FAILURE() << "Home focused " << name(focused);
            return nullptr;
        }
        QQuickItem* card = focused;
        while (card && card->objectName() != "lessonCard") card = card->parentItem();
        EXPECT_GT(areaOf(*card).bottom(), areaOf(*page).bottom()) << "its card is whole in view: nothing to keep";
        QTest::keyClick(window, Qt::Key_Return);
        return focused;
    };
    // The keyboard focus on For You's first completers; the page then scrolled, as the wheel
    // scrolls it, until the last New Releases completers stand in its middle, and those clicked.
    const auto byClick = [&]() -> QQuickItem* {
        QQuickItem* earlier = firstUnder("forYouShelf", "completersButton");
        const std::vector<QQuickItem*> releases = shownUnder("newReleasesShelf", "completersButton");
        if (!earlier || releases.empty()) return nullptr;
        QQuickItem* clicked = releases.back();
        earlier->forceActiveFocus(Qt::TabFocusReason);
        settle(100);
        page->setProperty("contentY", inContent(clicked).center().y() - page->height() / 2);
        settle(100);
        EXPECT_FALSE(areaOf(*page).intersects(areaOf(*earlier))) << "the focused completers are in view";
        EXPECT_TRUE(areaOf(*page).contains(areaOf(*clicked))) << "the completers to click are out of view";
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, areaOf(*clicked).center().toPoint());
        return clicked;
    };
    struct Way {
        const char* name;
        std::function<QQuickItem*()> open;  // the completers that opened the sheet
        bool escape;                        // else a click beside the sheet
        const char* picture;
    };
    const Way ways[] = {
        {"Return, then Escape", byReturn, true, "window-sheet-closed-return-escape"},
        {"a click, then Escape", byClick, true, "window-sheet-closed-click-escape"},
        {"a click, then a click beside the sheet", byClick, false, nullptr},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QQuickItem* opener = way.open();
        ASSERT_NE(opener, nullptr);
        ASSERT_TRUE(waitUntil([&] { return shows("completionRow0"); }, 10000)) << "no sheet";
        settle(200);
        const qreal before = pageY();
        const qreal rowBefore = rowX();
        const QRectF openerBefore = areaOf(*opener);
        if (way.escape)
            QTest::keyClick(window, Qt::Key_Escape);
        else
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(10, window->height() / 2));
        ASSERT_TRUE(waitUntil([&] { return !shows("completionsPopup"); })) << "the sheet stayed";
        pageStill();
        EXPECT_EQ(pageY(), before) << "the page moved";
        EXPECT_EQ(rowX(), rowBefore) << "For You moved";
        const QRectF openerAfter = areaOf(*opener);
        EXPECT_TRUE(openerAfter == openerBefore) << "the completers moved from " << openerBefore.x() << ","
                                                 << openerBefore.y() << " to " << openerAfter.x() << ","
                                                 << openerAfter.y();
        EXPECT_EQ(window->activeFocusItem(), opener) << "the focus is on " << name(window->activeFocusItem());
        if (way.picture) expectRingDrawnAround(opener, QString::fromLatin1(way.picture));
    }
}

// Tab and Shift+Tab go round the completions sheet's play controls: past the last, Tab comes back
// to the first, as Shift+Tab from the first goes to the last, and the ring goes with the focus.
TEST_F(ShelvesWindowTest, TabGoesRoundTheSheetsPlayControlsBothWays) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    // A sheet with two play controls at least, opened from the keyboard.
    std::vector<QQuickItem*> controls;
    for (QQuickItem* completers : shownUnder("forYouShelf", "completersButton")) {
        completers->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return shows("completionRow0"); }, 10000));
        settle(300);
        controls = shownUnder("completionsList", "playControl");
        if (controls.size() >= 2) break;
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !shows("completionsPopup"); }));
    }
    ASSERT_GE(controls.size(), 2u) << "no sheet of the For You shelf has two recordings";
    std::sort(controls.begin(), controls.end(),
              [](QQuickItem* a, QQuickItem* b) { return areaOf(*a).top() < areaOf(*b).top(); });
    const std::size_t n = controls.size();
    // Where the focus is: a play control by its place, else what holds it.
    const auto where = [&](QQuickItem* at) -> std::string {
        if (!at) return "nothing";
        const auto found = std::find(controls.begin(), controls.end(), at);
        if (found != controls.end()) return "play control " + std::to_string(found - controls.begin());
        return std::string(at->metaObject()->className()) + " " + at->objectName().toStdString();
    };

    // The sheet just opened: the first Tab goes to the first play control.
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(window->activeFocusItem(), controls.front()) << "the focus is on " << where(window->activeFocusItem());

    struct Way {
        const char* what;
        Qt::KeyboardModifiers modifiers;
        std::size_t start;
        std::size_t step;  // to the next control, modulo the count
    };
    const Way ways[] = {{"Tab", Qt::NoModifier, 0, 1}, {"Shift+Tab", Qt::ShiftModifier, n - 1, n - 1}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        controls[way.start]->forceActiveFocus(way.modifiers ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        std::size_t at = way.start;
        for (std::size_t press = 1; press <= n; ++press) {
            SCOPED_TRACE(testing::Message() << "press " << press << " of " << n);
            QTest::keyClick(window, way.modifiers ? Qt::Key_Backtab : Qt::Key_Tab, way.modifiers);
            at = (at + way.step) % n;
            QQuickItem* focused = window->activeFocusItem();
            ASSERT_EQ(focused, controls[at]) << "the focus is on " << where(focused) << ", not play control " << at;
        }
        expectRingDrawnAround(controls[at],
                              QStringLiteral("window-sheet-round-%1").arg(way.step == 1 ? "tab" : "backtab"));
    }
}

// "See more" pressed from the keyboard puts six rows above itself: the page follows it down, and
// when the last rows are out and it goes, the focus stays on a control of the page, in view.
TEST_F(ShelvesWindowTest, SeeMoreByKeyboardKeepsTheFocusInView) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    item("accountMenuButton")->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_NE(tabTo([](QQuickItem* at) { return at->objectName() == "seeMoreButton"; }, 60), nullptr);
    QQuickItem* page = item("shelvesContent");
    const QRectF viewport = areaOf(*page);
    std::size_t rows = shownUnder("newReleasesShelf", "lessonCard").size();
    for (int press = 0; press < 10 && shows("seeMoreButton"); ++press) {
        SCOPED_TRACE(press);
        QTest::keyClick(window, Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return shownUnder("newReleasesShelf", "lessonCard").size() > rows; }));
        rows = shownUnder("newReleasesShelf", "lessonCard").size();
        settle(200);
        QQuickItem* focused = window->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        ASSERT_TRUE(page->isAncestorOf(focused)) << "the focus left the page: " << focused->metaObject()->className();
        EXPECT_TRUE(focused->isVisible()) << focused->objectName().toStdString();
        EXPECT_TRUE(viewport.contains(areaOf(*focused)))
            << focused->objectName().toStdString() << " at " << areaOf(*focused).y() << " below the fold";
        if (press == 0) screens::picture(*window, "window-see-more-by-keyboard");
    }
    EXPECT_FALSE(shows("seeMoreButton")) << "every new release shows";
}

// Page Down and Page Up scroll the page from the keyboard; the focused control they leave behind
// hands the focus to the first control in view, in the smallest window and in a large one, so
// that Return never presses a control out of sight.
TEST_F(ShelvesWindowTest, PagingByKeyboardKeepsTheFocusInView) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    QQuickItem* page = item("shelvesContent");
    for (const QSize size : {QSize(900, 640), QSize(1600, 1000)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        ASSERT_NO_FATAL_FAILURE(resize(size));
        page->setProperty("contentY", 0);
        QQuickItem* first = firstUnder("forYouShelf", "completersButton");
        ASSERT_NE(first, nullptr);
        first->forceActiveFocus(Qt::TabFocusReason);
        const QRectF viewport = areaOf(*page);
        qreal previous = 0;
        for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_PageUp}) {
            SCOPED_TRACE(key == Qt::Key_PageDown ? "Page Down" : "Page Up");
            QTest::keyClick(window, key);
            ASSERT_NO_FATAL_FAILURE(settlePage(*page));
            const qreal now = page->property("contentY").toReal();
            EXPECT_NE(now, previous) << "the page did not scroll";
            previous = now;
            QQuickItem* focused = window->activeFocusItem();
            ASSERT_NE(focused, nullptr);
            ASSERT_TRUE(page->isAncestorOf(focused)) << "the focus left the page";
            EXPECT_TRUE(viewport.contains(areaOf(*focused)))
                << focused->objectName().toStdString() << " at " << areaOf(*focused).y() << ", out of view";
        }
        screens::picture(*window, QStringLiteral("window-paged-%1").arg(size.width()));
    }
}

// Keyboard scrolling leaves the focused control with its whole ring in the page's view, below the
// header, in windows of three sizes, and the page where the key put it: Home at the very top, For
// You's title whole, and End at the very end. A step that would leave the focused control a pixel
// inside the view, its ring cut by the header or the window's edge, hands the focus on as one that
// scrolls it away.
TEST_F(ShelvesWindowTest, KeyboardScrollingLeavesTheFocusedControlAndItsRingInView) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    QQuickItem* page = item("shelvesContent");
    const auto pageY = [&] { return page->property("contentY").toReal(); };
    const auto pageEnd = [&] { return std::max(0.0, page->property("contentHeight").toReal() - page->height()); };
    const auto pageStill = [&] { settlePage(*page); };
    const auto expectRingInView = [&](const char* picture) {
        QQuickItem* focused = window->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        ASSERT_TRUE(page->isAncestorOf(focused)) << "the focus left the page";
        QQuickItem* ring = screens::findItem(focused, "focusRing");
        ASSERT_NE(ring, nullptr) << focused->objectName().toStdString();
        const QRectF view = areaOf(*page);
        const QRectF drawn = areaOf(*ring);
        EXPECT_TRUE(view.contains(drawn)) << focused->objectName().toStdString() << "'s ring at " << drawn.top() << ".."
                                          << drawn.bottom() << ", the view " << view.top() << ".." << view.bottom();
        if (picture) expectRingDrawnAround(focused, QString::fromLatin1(picture));
    };
    struct Step {
        Qt::Key key;
        const char* what;
        std::optional<std::function<qreal()>> pageAt;  // where the key puts the page, if it says
    };
    const Step steps[] = {
        {Qt::Key_End, "End", [&] { return pageEnd(); }},
        {Qt::Key_Home, "Home", [] { return 0.0; }},
        {Qt::Key_PageDown, "Page Down", std::nullopt},
        {Qt::Key_PageDown, "Page Down", std::nullopt},
        {Qt::Key_Down, "Down", std::nullopt},
        {Qt::Key_PageUp, "Page Up", std::nullopt},
        {Qt::Key_Up, "Up", std::nullopt},
        {Qt::Key_End, "End", [&] { return pageEnd(); }},
        {Qt::Key_PageUp, "Page Up", std::nullopt},
        {Qt::Key_Home, "Home", [] { return 0.0; }},
    };
    // The window a person new to the app first sees, 1100 x 800 with the notice of a sign-in no
    // keychain keeps along its bottom; the smallest window, and a large one.
    struct Shape {
        QSize size;
        bool notice;
    };
    for (const Shape shape :
         {Shape{QSize(1100, 800), true}, Shape{QSize(900, 640), false}, Shape{QSize(1600, 1000), false}}) {
        const QSize size = shape.size;
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height()
                                        << (shape.notice ? " with the notice" : ""));
        MacSessionStore::shared().setNotice(shape.notice ? std::optional(std::string(AuthService::notRememberedNotice))
                                                         : std::nullopt);
        ASSERT_NO_FATAL_FAILURE(resize(size));
        page->setProperty("contentY", 0);
        QQuickItem* first = firstUnder("forYouShelf", "completersButton");
        ASSERT_NE(first, nullptr);
        first->forceActiveFocus(Qt::TabFocusReason);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            QTest::keyClick(window, step.key);
            pageStill();
            if (step.pageAt) {
                EXPECT_NEAR(pageY(), (*step.pageAt)(), 0.5) << "the page is not where the key put it";
            }
            ASSERT_NO_FATAL_FAILURE(expectRingInView(nullptr));
        }
        screens::picture(*window,
                         QStringLiteral("window-home-%1%2").arg(size.width()).arg(shape.notice ? "-notice" : ""));
    }

    // A step of Down that leaves the focused control's top a pixel under the header (a control near
    // the page's top), and of Up its bottom a pixel above the window's edge (one near its end).
    auto* content = page->property("contentItem").value<QQuickItem*>();
    struct Edge {
        Qt::Key key;
        const char* what;
        std::function<QQuickItem*()> control;
        std::function<qreal(const QRectF& control)> pageBefore;
    };
    const Edge edges[] = {
        {Qt::Key_Down, "Down to a pixel under the header",
         [&] { return firstUnder("newReleasesShelf", "completersButton"); },
         [&](const QRectF& at) { return at.top() - 1 - 80; }},
        {Qt::Key_Up, "Up to a pixel above the edge", [&] { return item("seeMoreButton"); },
         [&](const QRectF& at) { return at.bottom() + 1 - page->height() + 80; }},
    };
    for (const Edge& edge : edges) {
        SCOPED_TRACE(edge.what);
        QQuickItem* control = edge.control();
        ASSERT_NE(control, nullptr);
        control->forceActiveFocus(Qt::TabFocusReason);
        settle(100);
        const QRectF at = control->mapRectToItem(content, QRectF(0, 0, control->width(), control->height()));
        const qreal before = edge.pageBefore(at);
        ASSERT_TRUE(before >= 80 && before <= pageEnd() - 80) << "no room for the step at " << before;
        page->setProperty("contentY", before);
        QTest::keyClick(window, edge.key);
        pageStill();
        ASSERT_NO_FATAL_FAILURE(expectRingInView(edge.key == Qt::Key_Down ? "window-ring-below-the-header" : nullptr));
    }
}

// Tab goes round the shelves stopping only on controls that act, so a Recent tile, which presses
// nothing, is no stop; it reaches For You's arrows and the Recent row's, and an arrow pressed
// scrolls its row: the Recent row, which has no control of its own, is scrolled from the keyboard.
TEST_F(ShelvesWindowTest, TabStopsOnlyOnControlsThatActAndTheRowArrowsScrollTheirRows) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    QQuickItem* recent = item("recentShelf");
    QQuickItem* account = item("accountMenuButton");
    account->forceActiveFocus(Qt::TabFocusReason);
    bool forYouArrow = false;
    bool recentArrow = false;
    bool round = false;
    std::string inert;
    for (int press = 0; press < 150 && !round; ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* at = window->activeFocusItem();
        ASSERT_NE(at, nullptr);
        round = at == account;
        // A control that acts is a button: Return and Space fire its click.
        if (at->metaObject()->indexOfSignal("clicked()") < 0)
            inert += std::string(" ") + at->metaObject()->className() + " " + at->objectName().toStdString() +
                     (recent->isAncestorOf(at) ? " of Recent" : "");
        forYouArrow = forYouArrow || at->objectName().startsWith("forYouShelf");
        recentArrow = recentArrow || at->objectName().startsWith("recentShelf");
    }
    ASSERT_TRUE(round) << "Tab never came back to the account button";
    EXPECT_EQ(inert, "") << "Tab stops that press nothing";
    EXPECT_TRUE(forYouArrow) << "Tab passed For You's arrows by";
    EXPECT_TRUE(recentArrow) << "Tab passed the Recent row's arrows by";

    QQuickItem* arrow = tabTo([](QQuickItem* at) { return at->objectName().startsWith("recentShelf"); }, 150);
    ASSERT_NE(arrow, nullptr) << "Tab never reached the Recent row's arrows";
    settle(100);
    EXPECT_TRUE(areaOf(*item("shelvesContent")).contains(areaOf(*recent)))
        << "the row the arrow scrolls is cut, at " << areaOf(*recent).top() << ".." << areaOf(*recent).bottom();
    expectRingDrawnAround(arrow, "window-recent-arrow-focused");
    QQuickItem* page = item("shelvesContent");
    ASSERT_NO_FATAL_FAILURE(settlePage(*page));
    const qreal before = recent->property("contentX").toReal();
    const bool forward = arrow->objectName() == "recentShelfNext";
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] {
        const qreal now = recent->property("contentX").toReal();
        return forward ? now > before + 100 : now < before - 100;
    })) << arrow->objectName().toStdString() << " scrolled nothing from " << before;
    ASSERT_NO_FATAL_FAILURE(settlePage(*page));

    // Pressed on to the row's end, the arrow goes, and the row's other arrow takes the focus.
    for (int press = 0; press < 12 && arrow->isVisible(); ++press) {
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_NO_FATAL_FAILURE(settlePage(*page));
    }
    ASSERT_FALSE(arrow->isVisible()) << "the row has an end";
    QQuickItem* other = item(forward ? "recentShelfPrevious" : "recentShelfNext");
    ASSERT_EQ(window->activeFocusItem(), other);
    expectRingDrawnAround(other, "window-recent-arrow-at-the-end");
}

// The same in a window just opened, before any pointer or key was used in it.
TEST_F(ShelvesWindowTest, InANewWindowTheFirstTabRingsASignInButton) {
    ASSERT_TRUE(waitUntil([&] { return shows("googleButton"); }));
    expectTabRingsASignInButton("window-first-tab");
}

}  // namespace

}  // namespace shelves_window_tests
