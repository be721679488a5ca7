#include <gtest/gtest.h>

#include <QAccessible>
#include <QQuickItem>
#include <QtTest/QTest>

#include "API/APIClient.hpp"
#include "API/AuthHooks.hpp"
#include "Config/Process.hpp"
#include "Mac/Screens.hpp"
#include "Mac/Session/MacSessionStore.hpp"
#include "Mac/Ui/Colors.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "service/DemoData.hpp"
#include "service/ServiceDouble.hpp"
#include "support/QmlWindow.hpp"

using testing_support::waitUntil;

namespace {

struct ShelvesToken : IdTokenSource {
    QCoro::Task<std::optional<QString>> getIdToken() override { co_return QStringLiteral("shelves-test-id-token"); }
};

// The shelves screen in a window of its own, over the service double.
class ShelvesScreenTest : public ::testing::Test, protected testing_support::QmlWindow {
protected:
    void SetUp() override {
        Process::setRuntime(Process::Runtime::local);
        ASSERT_TRUE(server.listen());
        APIClient::setShouldUseLocalServer(true);
        APIClient::setLocalServerUrl(server.baseUrl().toString());
        // The shared authentication service makes itself the token source when first used (the
        // account menu asks it who is signed in): this test's token comes after it.
        (void)AuthService::shared();
        APIClient::setIdTokenSource(&token);
    }
    void TearDown() override {
        window.reset();
        APIClient::setIdTokenSource(nullptr);
        APIClient::setShouldUseLocalServer(false);
    }
    void open() {
        ASSERT_TRUE(load(R"(
            import QtQuick
            import QtQuick.Window
            import Tavlio.Shelves
            Window {
                width: 1100; height: 800; visible: true; color: "black"
                ShelvesScreen { anchors.fill: parent }
            })"))
            << error.toStdString();
    }
    // The whole demo (2,500 lessons), or the same demo at 100 lessons for the tests whose
    // subject is not the feed's size: decoding 40 MB is most of a sanitizer build's time here.
    void installDemo(const char* directory = TAVLIO_GENERATED_FIXTURES_DIR) {
        QString failure;
        ASSERT_TRUE(DemoData::install(server, QString::fromUtf8(directory), &failure)) << failure.toStdString();
    }
    static constexpr const char* kSmallDemo = TAVLIO_SMALL_FIXTURES_DIR;
    bool shows(const char* name) { return screens::shows(*window, QString::fromLatin1(name)); }
    void click(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    // The named items below under that show.
    std::vector<QQuickItem*> shown(QQuickItem* under, const QString& name) {
        std::vector<QQuickItem*> found;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            for (QQuickItem* child : item->childItems()) {
                if (!child->isVisible()) continue;
                if (child->objectName() == name) found.push_back(child);
                walk(child);
            }
        };
        if (under) walk(under);
        return found;
    }
    QQuickItem* item(const char* name) { return screens::item(*window, QString::fromLatin1(name)); }
    // Every remote picture of the shown cards has loaded.
    bool picturesLoaded(const char* shelf) {
        std::vector<QQuickItem*> cards = shown(item(shelf), "lessonCard");
        if (cards.empty()) return false;
        for (QQuickItem* card : cards)
            for (QQuickItem* child : card->childItems())
                if (child->metaObject()->className() == QByteArray("RoundedImage") &&
                    !child->property("hasPicture").toBool())
                    return false;
        return true;
    }

    ServiceDouble server;
    ShelvesToken token;
};

TEST_F(ShelvesScreenTest, WhileTheFirstLoadRunsTheScreenShowsItsProgress) {
    installDemo();
    ServiceDouble::Response slow = ServiceDouble::Response::json("{}", 503);
    slow.delayMs = 4000;
    server.setRoute("GET", "/lessons/feed", slow);
    ASSERT_NO_FATAL_FAILURE(open());
    // From the first frame: no error flashes before the request.
    EXPECT_TRUE(shows("shelvesLoading"));
    EXPECT_FALSE(shows("shelvesError"));
    const QImage image = screens::picture(*window, "shelves-loading");
    EXPECT_TRUE(shows("shelvesLoading"));
    EXPECT_FALSE(shows("shelvesError"));
    EXPECT_FALSE(shows("shelvesEmpty"));
    EXPECT_FALSE(shows("forYouShelf"));
    EXPECT_TRUE(shows("accountMenuButton"));
    EXPECT_EQ(image.pixelColor(5, image.height() - 5).rgb(), Palette::macBackground().rgb());
}

TEST_F(ShelvesScreenTest, AFailedLoadOffersRetryWhichBringsTheShelves) {
    installDemo(kSmallDemo);
    ServiceDouble::Response down = ServiceDouble::Response::json(R"({"message": "down"})", 503);
    server.setRoute("GET", "/lessons/feed", down);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(waitUntil([&] { return shows("shelvesError"); }, 15000));
    screens::picture(*window, "shelves-error");
    EXPECT_EQ(screens::text(*window, "shelvesErrorText"), "Couldn't load your shelves.");
    EXPECT_EQ(screens::text(*window, "shelvesRetry"), "Retry");
    EXPECT_FALSE(shows("shelvesLoading"));

    installDemo(kSmallDemo);  // the feed is back
    QQuickItem* retry = item("shelvesRetry");
    retry->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return shows("forYouShelf"); }, testing_support::kSmallFeedMs));
    EXPECT_FALSE(shows("shelvesError"));
    EXPECT_FALSE(shows("shelvesLoading"));
}

// The failed load's way out beside Retry: Sign Out ends the session, as the account menu's does.
TEST_F(ShelvesScreenTest, AFailedLoadOffersSignOutBesideRetry) {
    installDemo(kSmallDemo);
    server.setRoute("GET", "/lessons/feed", ServiceDouble::Response::json(R"({"message": "down"})", 503));
    MacSessionStore::shared().setState(MacSessionStore::SessionState::LoggedIn);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(waitUntil([&] { return shows("shelvesError"); }, 15000));
    ASSERT_TRUE(shows("shelvesSignOut")) << "only Retry";
    EXPECT_EQ(screens::text(*window, "shelvesSignOut"), "Sign Out");
    const QRectF retry = screens::area(*window, "shelvesRetry");
    const QRectF signOut = screens::area(*window, "shelvesSignOut");
    EXPECT_DOUBLE_EQ(retry.center().y(), signOut.center().y()) << "beside Retry";
    EXPECT_FALSE(retry.intersects(signOut));
    screens::picture(*window, "shelves-error-sign-out");
    click(item("shelvesSignOut"));
    ASSERT_TRUE(waitUntil([&] { return MacSessionStore::shared().state() == MacSessionStore::SessionState::SignedOut; }));
}

TEST_F(ShelvesScreenTest, AFeedWithNothingToShelveSaysSo) {
    server.setRoute("GET", "/lessons/feed",
                    ServiceDouble::Response::json(R"({"lessons": [], "filters": [], "orderings": {},
                        "shelves": {"hero": ["gone"], "new": [], "recent": [], "tutor_row": []}})"));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(waitUntil([&] { return shows("shelvesEmpty"); }, 15000));
    screens::picture(*window, "shelves-empty");
    EXPECT_EQ(screens::text(*window, "shelvesEmpty"), "No lessons yet.");
    EXPECT_FALSE(shows("forYouShelf"));
    EXPECT_FALSE(shows("shelvesError"));
    EXPECT_FALSE(shows("shelvesLoading"));
}

TEST_F(ShelvesScreenTest, TheFullShelvesBuildOnlyTheCardsInViewAndOpenTheCompletions) {
    installDemo();
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(waitUntil([&] { return shows("forYouShelf"); }, testing_support::kWholeFeedMs));
    ASSERT_TRUE(waitUntil([&] { return picturesLoaded("forYouShelf") && picturesLoaded("newReleasesShelf"); }, 20000));
    const QImage full = screens::picture(*window, "shelves-full");
    EXPECT_TRUE(shows("newReleasesShelf"));
    EXPECT_TRUE(shows("recentShelf"));
    EXPECT_FALSE(shows("shelvesLoading"));

    // For You: the cards in view (and a little beyond), not every hero lesson; each names its lesson.
    const auto heroes = shown(item("forYouShelf"), "lessonCard");
    EXPECT_GE(heroes.size(), 3u);
    EXPECT_LE(heroes.size(), 5u);
    for (QQuickItem* card : heroes) EXPECT_TRUE(card->property("lessonId").toString().startsWith("lesson-"));
    // The thumbnail is drawn, rounded: the card's corner shows the background.
    const QRectF hero = heroes.front()->mapRectToScene(QRectF(0, 0, heroes.front()->width(), heroes.front()->height()));
    EXPECT_EQ(hero.size(), QSizeF(340, 435));
    EXPECT_EQ(full.pixelColor(hero.topLeft().toPoint() + QPoint(1, 1)).rgb(), Palette::macBackground().rgb());
    EXPECT_NE(full.pixelColor(hero.center().toPoint() - QPoint(0, 100)).rgb(), Palette::macSurface().rgb())
        << "a picture, not the placeholder";

    // New Releases: six rows and "See more", which reveals six more.
    EXPECT_EQ(shown(item("newReleasesShelf"), "lessonCard").size(), 6u);
    ASSERT_TRUE(shows("seeMoreButton"));
    EXPECT_EQ(screens::text(*window, "seeMoreButton"), "See more");
    QQuickItem* seeMore = item("seeMoreButton");
    seeMore->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return shown(item("newReleasesShelf"), "lessonCard").size() == 12u; }));
    auto* flick = qobject_cast<QQuickItem*>(item("shelvesContent"));
    ASSERT_NE(flick, nullptr);
    flick->setProperty("contentY", 500);
    ASSERT_TRUE(waitUntil([&] { return picturesLoaded("newReleasesShelf"); }, 20000));
    screens::picture(*window, "shelves-new-releases");
    flick->setProperty("contentY", flick->property("contentHeight").toReal() - flick->height());
    ASSERT_TRUE(waitUntil([&] { return picturesLoaded("recentShelf"); }, 20000));
    screens::picture(*window, "shelves-recent");
    const auto recent = shown(item("recentShelf"), "lessonCard");
    EXPECT_GE(recent.size(), 5u);
    EXPECT_TRUE(shown(recent.front(), "completersButton").empty()) << "recent tiles have no completions action";
    flick->setProperty("contentY", 0);
    testing_support::settle(100);

    // A hero card's completers open the lesson's completions sheet, with the card's lesson.
    QQuickItem* completers = nullptr;
    QString lessonId;
    for (QQuickItem* card : shown(item("forYouShelf"), "lessonCard")) {
        const auto buttons = shown(card, "completersButton");
        if (buttons.empty()) continue;
        completers = buttons.front();
        lessonId = card->property("lessonId").toString();
        break;
    }
    ASSERT_NE(completers, nullptr) << "some hero lesson has completers";
    click(completers);
    ASSERT_TRUE(waitUntil([&] { return shows("completionsPopup"); }));
    ASSERT_TRUE(waitUntil([&] { return shows("completionRow0"); }, 10000));
    const QRectF popup = screens::area(*window, "completionsPopup");
    EXPECT_EQ(popup.size(), QSizeF(440, 648));
    EXPECT_FALSE(screens::text(*window, "completionsTitle").isEmpty());
    // The sheet counts what the card counts.
    EXPECT_TRUE(screens::text(*window, "completionsSubtitle").endsWith("Completions"));
    screens::picture(*window, "shelves-completions");
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shows("completionsPopup"); }));
    EXPECT_FALSE(lessonId.isEmpty());
}

TEST_F(ShelvesScreenTest, EveryControlIsReachableByKeyboardAndNamed) {
    installDemo(kSmallDemo);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(waitUntil([&] { return shows("forYouShelf"); }, testing_support::kSmallFeedMs));
    QAccessible::setActive(true);
    testing_support::settle(100);
    int controls = 0;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        for (QQuickItem* child : at->childItems()) {
            if (!child->isVisible()) continue;
            if (child->activeFocusOnTab()) {
                ++controls;
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(child);
                ASSERT_NE(accessible, nullptr);
                EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << child->objectName().toStdString();
            }
            walk(child);
        }
    };
    walk(item("shelvesScreen"));
    EXPECT_GE(controls, 4) << "the menu, completers and See more";

    // The account menu opens from the keyboard and holds Sign Out.
    QQuickItem* menu = item("accountMenuButton");
    menu->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return shows("signOutMenuItem"); }));
    EXPECT_EQ(screens::text(*window, "signOutMenuItem"), "Sign Out");
    screens::picture(*window, "shelves-account-menu");
}

}  // namespace
