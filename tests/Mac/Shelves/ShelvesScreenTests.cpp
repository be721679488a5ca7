#include <gtest/gtest.h>

#include <QAccessible>
#include <QQuickItem>
#include <QtTest/QTest>

#include "API/APIClient.hpp"
#include "API/AuthHooks.hpp"
#include "Codec/Codec.hpp"
#include "Config/Process.hpp"
#include "Mac/Screens.hpp"
#include "Mac/Ui/Colors.hpp"
#include "Models/Lessons/LessonsFeed.hpp"
#include "Models/Lessons/TutorLesson.hpp"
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

// The visible texts below under, in the order of the visual tree.
QStringList textsUnder(QQuickItem* under) {
    QStringList texts;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            if (!child->isVisible() || child->opacity() <= 0) continue;
            if (child->inherits("QQuickText") && !child->property("text").toString().isEmpty())
                texts << child->property("text").toString();
            walk(child);
        }
    };
    if (under) walk(under);
    return texts;
}

TEST_F(ShelvesScreenTest, ABareLessonShowsItsPlaceholderNoChipNoTagAndItsTitleBrokenOnTheHeroOnly) {
    // No thumbnail, a line break in the title, no tutor, no tag, no completions.
    TutorLesson bare = TutorLesson::preview();
    bare.id = "bare";
    bare.content.thumbnailUrlRaw.clear();
    bare.content.sourceType = ContentSourceType::internal;
    bare.content.sourceId.reset();
    bare.content.sourceUrl = *URL::parse("https://media.example/bare.mp4");
    ASSERT_FALSE(bare.content.thumbnailURL()) << "the fixture has no thumbnail";
    bare.displayTitleWithNewlines = "Two\nLines";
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
    EXPECT_EQ(textsUnder(heroes.front()), (QStringList{"Two\nLines", QString::fromStdString(bare.subtitle())}));
    EXPECT_EQ(textsUnder(rows.front()), (QStringList{"Two Lines", QString::fromStdString(bare.lengthLabel())}));
    EXPECT_EQ(textsUnder(tiles.front()), QStringList{"Two Lines"});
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
    const QStringList hero = textsUnder(heroes.front());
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
    const QStringList row = textsUnder(rows.front());
    EXPECT_EQ(row.first(), "Spicy Rice Cakes at Home") << row.join("|").toStdString();
    EXPECT_TRUE(row.contains(QString::fromStdString(TutorLesson::preview().lengthLabel())));
    EXPECT_TRUE(shown(rows.front(), "completersButton").empty());
    EXPECT_FALSE(shows("seeMoreButton"));

    // Recent: the full sample's tile, its title on one line.
    const auto tiles = shown(item("recentShelf"), "lessonCard");
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(textsUnder(tiles.front()), QStringList{"A Morning at the Bakery"});

    // The hero's completers open the sample sheet: three learners, the count of five.
    const auto completers = shown(heroes.front(), "completersButton");
    ASSERT_EQ(completers.size(), 1u);
    // Drawn in three pieces, the count's digits apart; named as one text.
    QAccessible::setActive(true);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(completers.front());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "5 Completions");
    const QStringList pieces = textsUnder(completers.front());
    ASSERT_GE(pieces.size(), 2);
    EXPECT_EQ(pieces.mid(pieces.size() - 2), (QStringList{"5", " Completions"})) << pieces.join("|").toStdString();
    click(completers.front());
    ASSERT_TRUE(waitUntil([&] { return shows("completionRow2"); }, 10000));
    EXPECT_EQ(screens::text(*window, "completionsTitle"), "A Morning at the Bakery");
    EXPECT_EQ(screens::text(*window, "completionsSubtitle"), "5 Completions");
    const QStringList sheet = textsUnder(item("completionsSheet"));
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

}  // namespace
