#include <gtest/gtest.h>

#include <QAccessible>
#include <QWheelEvent>
#include <QQuickItem>
#include <QtTest/QTest>

#include "API/APIClient.hpp"
#include "API/AuthHooks.hpp"
#include "API/ClientEnvironment.hpp"
#include "Codec/Codec.hpp"
#include "Config/Process.hpp"
#include "Mac/Screens.hpp"
#include "Mac/Shelves/BareLesson.hpp"
#include "Mac/Session/MacSessionStore.hpp"
#include "Mac/Ui/Colors.hpp"
#include "Models/Lessons/LessonsFeed.hpp"
#include "Models/Lessons/TutorLesson.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "service/DemoData.hpp"
#include "service/ServiceDouble.hpp"
#include "support/FailingAtOnce.hpp"
#include "support/QmlWindow.hpp"

namespace shelves_screen_tests {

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
    // The screen as the application's window holds it: below a menu strip 28 high.
    void openInAppWindow(int width, int height) {
        const QByteArray qml = QStringLiteral(R"(
            import QtQuick
            import QtQuick.Controls
            import Tavlio.Shelves
            ApplicationWindow {
                width: %1; height: %2; visible: true; color: "black"
                menuBar: MenuBar {
                    objectName: "menuStrip"
                    background: Rectangle { implicitHeight: 28; color: "black" }
                    Menu { title: "Tavlio" }
                }
                ShelvesScreen { anchors.fill: parent }
            })")
                                   .arg(width)
                                   .arg(height)
                                   .toUtf8();
        ASSERT_TRUE(load(qml)) << error.toStdString();
    }
    // The control that has the keyboard focus, in window coordinates.
    QRectF focusArea() {
        QQuickItem* focused = window->activeFocusItem();
        return focused ? focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height())) : QRectF();
    }
    // The lesson of the card that holds item, if any.
    static QString cardOf(QQuickItem* item) {
        for (QQuickItem* at = item; at; at = at->parentItem())
            if (at->objectName() == QLatin1String("lessonCard")) return at->property("lessonId").toString();
        return {};
    }
    static qreal real(QQuickItem* item, const char* name) { return item->property(name).toReal(); }
    // The furthest a horizontal shelf scrolls: its last card against its trailing inset.
    static qreal endX(QQuickItem* row) {
        return std::max(real(row, "originX") - real(row, "leftMargin"),
                        real(row, "originX") + real(row, "contentWidth") + real(row, "rightMargin") - row->width());
    }
    void wheel(QQuickItem* over, QPoint pixels, QPoint angle, Qt::KeyboardModifiers modifiers) {
        const QPointF at = over->mapToScene(QPointF(over->width() / 2, over->height() / 2));
        QWheelEvent event(at, window->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(window.get(), &event);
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
        return screens::shownUnder(under, name);
    }
    QQuickItem* item(const char* name) { return screens::item(*window, QString::fromLatin1(name)); }
    // Every remote picture of the shown cards has loaded.
    bool picturesLoaded(const char* shelf) {
        std::vector<QQuickItem*> cards = shown(item(shelf), "lessonCard");
        if (cards.empty()) return false;
        for (QQuickItem* card : cards)
            for (QQuickItem* child : card->childItems())
                if (child->metaObject()->className() == QByteArray("RemotePicture") &&
                    !child->property("hasPicture").toBool())
                    return false;
        return true;
    }

    ServiceDouble server;
    ShelvesToken token;
};

TEST_F(ShelvesScreenTest, WhileTheFirstLoadRunsTheScreenShowsItsProgress) {
    // The feed never comes: the demo's size is no part of it.
    installDemo(kSmallDemo);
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

// Retry shows that it tries: while the new load runs its progress is drawn, as the first
// load's was, and the failure comes back after it.
TEST_F(ShelvesScreenTest, RetryDrawsItsProgressWhileTheLoadRuns) {
    installDemo(kSmallDemo);
    ServiceDouble::Response slow = ServiceDouble::Response::json(R"({"message": "down"})", 503);
    slow.delayMs = 600;
    server.setRoute("GET", "/lessons/feed", slow);
    ASSERT_NO_FATAL_FAILURE(open());
    // The progress is drawn: something other than the background where it shows.
    auto drawn = [&](const QString& picture) {
        const QImage image = screens::picture(*window, picture);
        return screens::count(image, screens::area(*window, "shelvesLoading"),
                              [](const QColor& c) { return c.rgb() != Palette::macBackground().rgb(); });
    };
    testing_support::settle(300);  // long past the indicator's fade-in
    EXPECT_GT(drawn("shelves-first-load-progress"), 100);
    for (int retry = 1; retry <= 2; ++retry) {
        SCOPED_TRACE(retry);
        ASSERT_TRUE(waitUntil([&] { return shows("shelvesError"); }, 15000));
        click(item("shelvesRetry"));
        ASSERT_TRUE(waitUntil([&] { return shows("shelvesLoading"); }));
        testing_support::settle(300);
        EXPECT_GT(drawn("shelves-retry-progress"), 100) << "no sign that it tries";
    }
    ASSERT_TRUE(waitUntil([&] { return shows("shelvesError"); }, 15000));
}

// Retry against a load that fails at once, refused by the service or by a port nobody listens
// on, is seen to run: its progress is drawn for a moment, then the error is back.
TEST_F(ShelvesScreenTest, ARetryThatFailsAtOnceIsSeenToRun) {
    installDemo(kSmallDemo);
    server.setRoute("GET", "/lessons/feed", ServiceDouble::Response::json(R"({"message": "down"})", 503));
    ASSERT_NO_FATAL_FAILURE(open());
    for (const auto& [name, failing] : testing_support::failuresAtOnce()) {
        SCOPED_TRACE(name);
        failing();
        ASSERT_TRUE(waitUntil([&] { return shows("shelvesError"); }, 15000));
        click(item("shelvesRetry"));
        const int drawn = screens::mostDrawnWhile(
            *window, "shelvesLoading", [&] { return shows("shelvesLoading"); },
            [](const QColor& c) { return c.rgb() != Palette::macBackground().rgb(); }, "shelves-retry-failing-at-once");
        EXPECT_GT(drawn, 100) << "no sign that it tried";
        ASSERT_TRUE(waitUntil([&] { return shows("shelvesError"); }));
    }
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

TEST_F(ShelvesScreenTest, ABareLessonShowsItsPlaceholderNoChipNoTagAndItsTitleBrokenOnTheHeroOnly) {
    // No thumbnail, a line break in the title, no tutor, no tag, no completions.
    TutorLesson bare = shelves_tests::withoutPicture(TutorLesson::preview());
    bare.id = "bare";
    ASSERT_FALSE(bare.content.thumbnailURL()) << "the fixture has no thumbnail";
    bare.tutor.reset();
    bare.completions.reset();
    API::Lessons::LessonsFeedResponse feed;
    feed.lessons = {bare};
    feed.shelves = API::Lessons::FeedShelves{{"bare"}, {"bare"}, {"bare"}, {}, std::nullopt};
    server.setRoute("GET", "/lessons/feed",
                    ServiceDouble::Response::json(QByteArray::fromStdString(codec::encode(feed))));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(waitUntil([&] { return shows("recentShelf"); }, 15000));
    const QImage image = screens::picture(*window, "shelves-bare-lesson");

    const auto heroes = shown(item("forYouShelf"), "lessonCard");
    const auto rows = shown(item("newReleasesShelf"), "lessonCard");
    const auto tiles = shown(item("recentShelf"), "lessonCard");
    ASSERT_EQ(heroes.size(), 1u);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(tiles.size(), 1u);
    // Only the texts of the lesson: no tutor's name, no tag, no completers.
    EXPECT_EQ(screens::textsUnder(heroes.front()), (QStringList{"Two\nLines", QString::fromStdString(bare.subtitle())}));
    EXPECT_EQ(screens::textsUnder(rows.front()), (QStringList{"Two Lines", QString::fromStdString(bare.lengthLabel())}));
    EXPECT_EQ(screens::textsUnder(tiles.front()), QStringList{"Two Lines"});
    EXPECT_TRUE(shown(heroes.front(), "completersButton").empty());
    EXPECT_TRUE(shown(rows.front(), "completersButton").empty());
    // Where the thumbnail would be, the plain surface; the hero's upper half has no gradient.
    const auto centreOfThumb = [](QQuickItem* card, QPointF at) { return card->mapToScene(at).toPoint(); };
    EXPECT_EQ(image.pixelColor(centreOfThumb(heroes.front(), {170, 120})).rgb(), Palette::macSurface().rgb());
    EXPECT_EQ(image.pixelColor(centreOfThumb(rows.front(), {69, 69})).rgb(), Palette::macSurface().rgb());
    // The hero's top-leading corner, where a tutor's chip would sit, is the surface too.
    EXPECT_EQ(image.pixelColor(centreOfThumb(heroes.front(), {40, 28})).rgb(), Palette::macSurface().rgb());
}

TEST_F(ShelvesScreenTest, UnderPreviewsTheScreenShowsTheSampleShelvesAndSheetWithoutARequest) {
    Process::setRuntime(Process::Runtime::previews);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(waitUntil([&] { return shows("forYouShelf"); }));
    screens::picture(*window, "shelves-previews");
    EXPECT_FALSE(shows("shelvesLoading"));
    EXPECT_FALSE(shows("shelvesError"));
    EXPECT_FALSE(shows("shelvesEmpty"));

    // For You: the full sample lesson, its title broken where the service breaks it, its tutor,
    // the "recommended" tag and the sample's five completions.
    const auto heroes = shown(item("forYouShelf"), "lessonCard");
    ASSERT_EQ(heroes.size(), 1u);
    const QStringList hero = screens::textsUnder(heroes.front());
    const TutorLesson full = TutorLesson::previewFull();
    EXPECT_TRUE(hero.contains("A Morning at\nthe Bakery")) << hero.join("|").toStdString();
    EXPECT_TRUE(hero.contains(QString::fromStdString(full.subtitle()))) << hero.join("|").toStdString();
    EXPECT_TRUE(hero.contains("Maya")) << hero.join("|").toStdString();
    EXPECT_TRUE(hero.contains("RECOMMENDED")) << hero.join("|").toStdString();
    EXPECT_TRUE(hero.contains("5")) << hero.join("|").toStdString();
    EXPECT_TRUE(hero.contains(" Completions")) << hero.join("|").toStdString();

    // New Releases: the minimal sample, on one line, without a tutor or completers; no "See more".
    const auto rows = shown(item("newReleasesShelf"), "lessonCard");
    ASSERT_EQ(rows.size(), 1u);
    const QStringList row = screens::textsUnder(rows.front());
    EXPECT_EQ(row.first(), "Spicy Rice Cakes at Home") << row.join("|").toStdString();
    EXPECT_TRUE(row.contains(QString::fromStdString(TutorLesson::preview().lengthLabel())));
    EXPECT_TRUE(shown(rows.front(), "completersButton").empty());
    EXPECT_FALSE(shows("seeMoreButton"));

    // Recent: the full sample's tile, its title on one line.
    const auto tiles = shown(item("recentShelf"), "lessonCard");
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(screens::textsUnder(tiles.front()), QStringList{"A Morning at the Bakery"});

    // The hero's completers open the sample sheet: three learners, the count of five.
    const auto completers = shown(heroes.front(), "completersButton");
    ASSERT_EQ(completers.size(), 1u);
    // Drawn in three pieces, the count's digits apart; named as one text.
    QAccessible::setActive(true);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(completers.front());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "5 Completions");
    const QStringList pieces = screens::textsUnder(completers.front());
    ASSERT_GE(pieces.size(), 2);
    EXPECT_EQ(pieces.mid(pieces.size() - 2), (QStringList{"5", " Completions"})) << pieces.join("|").toStdString();
    click(completers.front());
    ASSERT_TRUE(waitUntil([&] { return shows("completionRow2"); }, 10000));
    EXPECT_EQ(screens::text(*window, "completionsTitle"), "A Morning at the Bakery");
    EXPECT_EQ(screens::text(*window, "completionsSubtitle"), "5 Completions");
    const QStringList sheet = screens::textsUnder(item("completionsSheet"));
    for (const char* expected : {"Ji-woo Han", "Sam Okafor", "Lea Brandt", "A flat white to go, please, with oat milk."})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(expected))) << expected << " in " << sheet.join("|").toStdString();
    EXPECT_TRUE(sheet.contains(QString::fromUtf8("아이스 아메리카노 한 잔 주세요. 얼음은 조금만 넣어 주세요.")))
        << sheet.join("|").toStdString();
    EXPECT_FALSE(shows("completionRow3"));
    screens::picture(*window, "shelves-previews-completions");
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shows("completionsPopup"); }));

    // Nothing went to the service.
    EXPECT_TRUE(server.requests().empty());
    Process::setRuntime(Process::Runtime::local);
}

TEST_F(ShelvesScreenTest, TheFocusedControlIsAlwaysScrolledIntoView) {
    installDemo(kSmallDemo);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(waitUntil([&] { return shows("forYouShelf"); }, testing_support::kSmallFeedMs));
    QQuickItem* page = item("shelvesContent");
    const QRectF viewport = screens::area(*window, "shelvesContent");
    item("accountMenuButton")->forceActiveFocus();
    // Tab walks the hero cards past the window's edge and the rows below the fold; Right walks a
    // shelf card by card. Wherever the focus goes, the page and the shelf follow it.
    bool pastTheEdge = false, belowTheFold = false;
    QSet<QString> heroes;
    for (int press = 0; press < 12; ++press) {
        SCOPED_TRACE(press);
        QTest::keyClick(window.get(), Qt::Key_Tab);
        testing_support::settle(150);
        QQuickItem* focused = window->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        const QRectF at = focusArea();
        // The account button above the page is always in view; the page's controls must be.
        if (page->isAncestorOf(focused)) {
            EXPECT_TRUE(viewport.contains(at)) << focused->objectName().toStdString() << " at " << at.x() << ","
                                               << at.y() << " outside the page's view";
        }
        if (cardOf(focused) != "" && item("forYouShelf")->isAncestorOf(focused)) {
            heroes.insert(cardOf(focused));
            pastTheEdge = pastTheEdge || real(item("forYouShelf"), "contentX") > 0;
        }
        belowTheFold = belowTheFold || real(page, "contentY") > 0;
        if (press == 3) screens::picture(*window, "shelves-focus-tab");
    }
    EXPECT_TRUE(pastTheEdge) << "the hero row scrolled to a card beyond the window's edge";
    EXPECT_TRUE(belowTheFold) << "the page scrolled to a row below the fold";

    // Right from the first hero card with completers goes card by card, each in view, its ring shown.
    QQuickItem* first = nullptr;
    for (QQuickItem* button : shown(item("forYouShelf"), "completersButton")) {
        if (!first || button->mapToScene(QPointF()).x() < first->mapToScene(QPointF()).x()) first = button;
    }
    ASSERT_NE(first, nullptr);
    first->forceActiveFocus();
    QString previous = cardOf(first);
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        QTest::keyClick(window.get(), Qt::Key_Right);
        testing_support::settle(150);
        const QString now = cardOf(window->activeFocusItem());
        if (now == previous) break;  // the last card with completers
        EXPECT_TRUE(item("forYouShelf")->isAncestorOf(window->activeFocusItem()));
        EXPECT_TRUE(viewport.contains(focusArea()));
        const QImage image = screens::picture(*window, "shelves-focus-right");
        EXPECT_GT(screens::count(image, focusArea().adjusted(-4, -4, 4, 4), screens::isAmber), 20) << "the ring";
        previous = now;
    }
}

TEST_F(ShelvesScreenTest, PageKeysHomeEndAndTheArrowsScrollTheShelves) {
    installDemo(kSmallDemo);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(waitUntil([&] { return shows("forYouShelf"); }, testing_support::kSmallFeedMs));
    QQuickItem* page = item("shelvesContent");
    ASSERT_TRUE(waitUntil([&] { return real(page, "contentHeight") > 2 * page->height(); }));
    const qreal bottom = real(page, "contentHeight") - page->height();
    item("accountMenuButton")->forceActiveFocus();
    const auto y = [&] { return real(page, "contentY"); };
    struct Step {
        Qt::Key key;
        std::function<bool(qreal before, qreal after)> moved;
        const char* what;
    };
    const Step steps[] = {
        {Qt::Key_PageDown, [&](qreal b, qreal a) { return a - b > page->height() * 0.7; }, "Page Down: most of a page"},
        {Qt::Key_Down, [](qreal b, qreal a) { return a > b; }, "Down: a step"},
        {Qt::Key_Up, [](qreal b, qreal a) { return a < b; }, "Up: a step back"},
        {Qt::Key_End, [&](qreal, qreal a) { return std::abs(a - bottom) < 1; }, "End: the bottom"},
        {Qt::Key_PageUp, [&](qreal b, qreal a) { return b - a > page->height() * 0.7; }, "Page Up"},
        {Qt::Key_Home, [](qreal, qreal a) { return std::abs(a) < 1; }, "Home: the top"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const qreal before = y();
        QTest::keyClick(window.get(), step.key);
        EXPECT_TRUE(waitUntil([&] { return step.moved(before, y()); }, 2000)) << before << " -> " << y();
    }
}

TEST_F(ShelvesScreenTest, AHorizontalShelfShowsThatItContinuesAndScrollsSideways) {
    installDemo(kSmallDemo);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(waitUntil([&] { return shows("forYouShelf"); }, testing_support::kSmallFeedMs));
    QQuickItem* row = item("forYouShelf");
    QQuickItem* page = item("shelvesContent");
    const qreal start = real(row, "contentX");
    ASSERT_GT(endX(row), start) << "five hero cards do not fit 1100 points";
    testing_support::settle(300);
    screens::picture(*window, "shelves-row-continues");
    // At its start the row says it goes on to the right, and only there.
    EXPECT_TRUE(shows("forYouShelfNext"));
    EXPECT_FALSE(shows("forYouShelfPrevious"));

    // Shift and the wheel scroll the row, not the page; so does a touchpad's sideways swipe.
    wheel(row, {}, {0, -120}, Qt::ShiftModifier);
    EXPECT_TRUE(waitUntil([&] { return real(row, "contentX") > start + 20; }, 2000));
    testing_support::settle(400);
    EXPECT_EQ(real(page, "contentY"), 0) << "the page stayed";
    const qreal afterWheel = real(row, "contentX");
    wheel(row, {-60, 0}, {-120, 0}, Qt::NoModifier);
    EXPECT_TRUE(waitUntil([&] { return real(row, "contentX") > afterWheel + 20; }, 2000));
    testing_support::settle(400);
    EXPECT_EQ(real(page, "contentY"), 0);

    // The arrow at the end pages on until the end; then it is gone and the other one shows.
    for (int i = 0; i < 6 && shows("forYouShelfNext"); ++i) {
        click(item("forYouShelfNext"));
        testing_support::settle(400);
    }
    EXPECT_FALSE(shows("forYouShelfNext"));
    EXPECT_TRUE(shows("forYouShelfPrevious"));
    EXPECT_NEAR(real(row, "contentX"), endX(row), 1);

    // Made larger, the row keeps within its bounds: no card cut at the start, no gap at the end.
    window->resize(1600, 1000);
    ASSERT_TRUE(waitUntil([&] { return row->width() == 1600; }));
    testing_support::settle(400);
    screens::picture(*window, "shelves-row-1600");
    EXPECT_LE(real(row, "contentX"), endX(row) + 1);
    EXPECT_GE(real(row, "contentX"), real(row, "originX") - real(row, "leftMargin") - 1);
    click(item("forYouShelfPrevious"));
    for (int i = 0; i < 6 && shows("forYouShelfPrevious"); ++i) {
        click(item("forYouShelfPrevious"));
        testing_support::settle(400);
    }
    EXPECT_NEAR(real(row, "contentX"), start, 1) << "back at its start";
    EXPECT_FALSE(shows("forYouShelfPrevious"));
}

// Nothing covers anything between the smallest window and a large screen: the sheet stays
// below the window's menu strip with its top inset, inside the window.
TEST_F(ShelvesScreenTest, TheCompletionsSheetFitsBelowTheMenuStripAtEverySize) {
    installDemo(kSmallDemo);
    for (const QSize size : {QSize(900, 640), QSize(1100, 800), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        window.reset();
        ASSERT_NO_FATAL_FAILURE(openInAppWindow(size.width(), size.height()));
        ASSERT_TRUE(waitUntil([&] { return shows("forYouShelf"); }, testing_support::kSmallFeedMs));
        std::vector<QQuickItem*> buttons = shown(item("shelvesContent"), "completersButton");
        ASSERT_FALSE(buttons.empty());
        QQuickItem* completers = buttons.front();
        completers->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return shows("completionRow0"); }, 10000));
        testing_support::settle(300);
        screens::picture(*window, QStringLiteral("shelves-sheet-%1x%2").arg(size.width()).arg(size.height()));
        const QRectF strip = screens::area(*window, "menuStrip");
        const QRectF sheet = screens::area(*window, "completionsSheet");
        const QRectF title = screens::area(*window, "completionsTitle");
        ASSERT_FALSE(strip.isEmpty());
        EXPECT_GE(sheet.top(), strip.bottom()) << "below the menu strip";
        EXPECT_LE(sheet.bottom(), size.height());
        EXPECT_NEAR(title.top() - sheet.top(), 28, 1) << "its top inset";
        EXPECT_EQ(sheet.width(), 440);
        EXPECT_LE(sheet.height(), 648);
        if (size.height() >= 800) {
            EXPECT_EQ(sheet.height(), 648);
        }
        QTest::keyClick(window.get(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !shows("completionsPopup"); }));
    }
}

// What acts shows it under the pointer: the hand cursor and a change of the control's look.
TEST_F(ShelvesScreenTest, ControlsThatActShowItUnderThePointer) {
    installDemo(kSmallDemo);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(waitUntil([&] { return shows("forYouShelf") && shows("seeMoreButton"); }, testing_support::kSmallFeedMs));
    QQuickItem* page = item("shelvesContent");
    const auto hovers = [&](QQuickItem* control, const char* name) {
        SCOPED_TRACE(name);
        ASSERT_NE(control, nullptr);
        const QRectF area = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        QTest::mouseMove(window.get(), QPoint(5, window->height() - 5));
        testing_support::settle(100);
        const QImage before = window->grabWindow();
        QTest::mouseMove(window.get(), area.center().toPoint());
        EXPECT_TRUE(waitUntil([&] { return window->cursor().shape() == Qt::PointingHandCursor; }, 1000))
            << "cursor " << window->cursor().shape();
        EXPECT_TRUE(control->property("hovered").toBool());
        testing_support::settle(100);
        const QImage after = window->grabWindow();
        int changed = 0;
        const QRect pixels = area.toAlignedRect().intersected(after.rect());
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x) changed += before.pixel(x, y) != after.pixel(x, y);
        EXPECT_GT(changed, 20)
            << "the control looks different under the pointer";
    };
    hovers(item("accountMenuButton"), "account");
    hovers(shown(item("forYouShelf"), "completersButton").front(), "completers");
    QQuickItem* seeMore = item("seeMoreButton");
    page->setProperty("contentY", seeMore->mapToItem(page->property("contentItem").value<QQuickItem*>(), QPointF()).y() -
                                      page->height() / 2);
    testing_support::settle(200);
    hovers(seeMore, "See more");
    page->setProperty("contentY", 0);
    testing_support::settle(200);

    QQuickItem* completers = shown(item("forYouShelf"), "completersButton").front();
    click(completers);
    ASSERT_TRUE(waitUntil([&] { return shows("completionRow0"); }, 10000));
    testing_support::settle(300);
    std::vector<QQuickItem*> plays = shown(item("completionsList"), "playControl");
    ASSERT_FALSE(plays.empty());
    hovers(plays.front(), "play control");
    screens::picture(*window, "shelves-hover-play");
}

}  // namespace

}  // namespace shelves_screen_tests
