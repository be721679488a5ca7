/*
 * Drives the real completions sheet in a window, with a local server double behind it for the
 * pictures and recordings. Each test loads the sheet through open(), which then hands the decoded
 * completions to the sheet's model, and waits for the rows before it looks at items, properties or
 * pixels. The API client's server address and token source are process-wide, so SetUp points them
 * at this fixture and TearDown undoes that. The tests cover what each kind of learner shows,
 * playback by keyboard with its progress ring, and a lesson nobody has completed.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QtTest/QTest>

#include "API/APIClient.hpp"
#include "API/AuthHooks.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "Codec/Wire.hpp"
#include "Mac/Completions/LessonCompletionsListVM.hpp"
#include "Mac/Screens.hpp"
#include "service/DemoData.hpp"
#include "service/ServiceDouble.hpp"
#include "support/QmlWindow.hpp"
#include "support/SoundServer.hpp"

namespace completions_sheet_tests {

using testing_support::waitUntil;

namespace {

// Hands out one fixed token, so no sign-in is needed. The API client is given a plain pointer to
// it, which has to be withdrawn before the fixture goes.
struct SheetToken : IdTokenSource {
    QCoro::Task<std::optional<QString>> getIdToken() override { co_return QStringLiteral("sheet-test-id-token"); }
};

// Four learners: a picture, a written answer and a recording, every section; a picture and a
// recording only; hidden from others with a written answer; no answer at all.
QByteArray completionsBody() {
    return R"({"total_completions": 128, "users": [
      {"id": "u1", "name": "Hana Kim", "profile_picture_url": "{{baseUrl}}/demo/avatars/u1.png",
       "free_response_text": "아이스 아메리카노 한 잔 주세요. 얼음은 조금만요.",
       "free_response_audio_url": "{{baseUrl}}/demo/answers/u1.m4a",
       "completed_sections": ["guided_input", "shadowing", "speaking", "conversation"]},
      {"id": "u2", "name": "Leo Martin", "profile_picture_url": "{{baseUrl}}/demo/avatars/u2.png",
       "free_response_audio_url": "{{baseUrl}}/demo/answers/u2.m4a", "completed_sections": ["shadowing"]},
      {"id": "u3", "name": "Sora Lee", "free_response_text": "I'd order a latte and ask for it to go.",
       "completed_sections": ["guided_input", "speaking"], "is_hidden_from_others": true},
      {"id": "u4", "name": "mora", "completed_sections": ["learn", "listen"]}
    ]})";
}

class CompletionsSheetTest : public ::testing::Test, protected testing_support::QmlWindow {
protected:
    void SetUp() override {
        // A failed assertion here ends SetUp early, and GoogleTest then skips the test body but
        // still runs TearDown.
        ASSERT_TRUE(testing_support::hasSoundServer());
        ASSERT_TRUE(server.listen());
        APIClient::setShouldUseLocalServer(true);
        APIClient::setLocalServerUrl(server.baseUrl().toString());
        // The shared authentication service makes itself the token source when first used (the
        // sheet asks it who is signed in): this test's token comes after it, or the first test
        // of a process has none.
        (void)AuthService::shared();
        APIClient::setIdTokenSource(&token);
        // Only u1 and u2 have a picture address in completionsBody(), so only these two need a
        // route.
        for (const char* user : {"u1", "u2"})
            server.setRoute("GET", QStringLiteral("/demo/avatars/%1.png").arg(user),
                            ServiceDouble::Response::bytes(DemoData::avatarPng(user), "image/png"));
        server.setRoute("GET", "/demo/answers/u1.m4a",
                        ServiceDouble::Response::bytes(clip("answer-coffee.m4a"), "audio/mp4"));
        server.setRoute("GET", "/demo/answers/u2.m4a", ServiceDouble::Response::bytes(clip("tone.m4a"), "audio/mp4"));
    }
    void TearDown() override {
        // The window goes first, while the server and the token it may still use exist. Clearing
        // the token source afterwards keeps the client from holding a pointer into a destroyed
        // fixture.
        window.reset();
        APIClient::setIdTokenSource(nullptr);
        APIClient::setShouldUseLocalServer(false);
    }
    // Reads a generated sound clip. ASSERT_TRUE can't be used in a function that returns a value,
    // so a file that fails to open marks the test as failed and the test goes on with empty bytes.
    static QByteArray clip(const char* name) {
        QFile file(QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR "/clips/") + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // Presents the sheet as the shelves do: a model of its own, handed the lesson's completions
    // (body, its addresses under "{{baseUrl}}") as the sheet is made.
    void open(const QByteArray& body) {
        // A fatal failure in here only leaves open(), not the test that called it. That is why
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(load(R"(
            import QtQuick
            import QtQuick.Window
            import Tavlio.Completions
            Window {
                width: 440; height: 648; visible: true; color: "black"
                CompletionsSheet {
                    objectName: "sheet"
                    anchors.fill: parent
                    lessonTitle: "Ordering Coffee Like a Local"
                    model: LessonCompletionsListVM {}
                }
            })"))
            << error.toStdString();
        // The model is created by the QML above, so it is fetched back through the sheet's
        // property. The cast gives null if that object is of another type, and the assertion stops
        // before it is used.
        auto* model =
            qobject_cast<LessonCompletionsListVM*>(screens::item(*window, "sheet")->property("model").value<QObject*>());
        ASSERT_TRUE(model);
        // The server's address is known only at run time, so the placeholder is filled in on a
        // copy just before decoding. Decoding from JSON also puts the wire names, such as
        // free_response_text, under test.
        QByteArray text = body;
        text.replace("{{baseUrl}}", server.baseUrl().toEncoded());
        model->setCompletions(codec::decode<LessonCompletions>(text.toStdString()));
    }
    // Finds a named item inside one row, counted from 0. The result is null when the row or the
    // item doesn't exist, so tests wait for the last row before they use it unchecked.
    QQuickItem* inRow(int row, const char* name) {
        QQuickItem* found = screens::item(*window, QStringLiteral("completionRow%1").arg(row));
        return found ? screens::findItem(found, QString::fromLatin1(name)) : nullptr;
    }
    // Walks from the item up to the root: an item inside a hidden parent doesn't count as shown,
    // and neither does one that was never created.
    bool rowShows(int row, const char* name) {
        QQuickItem* found = inRow(row, name);
        if (!found) return false;
        for (QQuickItem* at = found; at; at = at->parentItem())
            if (!at->isVisible()) return false;
        return true;
    }
    // Counts over the whole window, since the same object name repeats from row to row. The lambda
    // is held in a std::function so that it can call itself for the children.
    int countShown(const QString& objectName) {
        int n = 0;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            for (QQuickItem* child : item->childItems()) {
                if (child->objectName() == objectName && child->isVisible()) ++n;
                walk(child);
            }
        };
        walk(window->contentItem());
        return n;
    }

    ServiceDouble server;
    SheetToken token;
};

TEST_F(CompletionsSheetTest, ShowsTheLearnersTheirAnswersAndTheHiddenNotice) {
    ASSERT_NO_FATAL_FAILURE(open(completionsBody()));
    ASSERT_TRUE(waitUntil([&] { return screens::shows(*window, "completionRow3"); }, 10000));
    // Pictures arrive after the rows do. The pixel checks further down need the first one in
    // place, or they would look at an avatar without its picture.
    ASSERT_TRUE(waitUntil([&] { return inRow(0, "avatar")->property("hasPicture").toBool(); }, 10000));

    EXPECT_EQ(screens::text(*window, "completionsTitle"), QStringLiteral("Ordering Coffee Like a Local"));
    // The body lists four learners but a total of 128, so the subtitle must come from the server's
    // total and not from the number of rows.
    EXPECT_EQ(screens::text(*window, "completionsSubtitle"), QStringLiteral("128 Completions"));
    // Picture owners first.
    EXPECT_EQ(inRow(0, "name")->property("text").toString(), QStringLiteral("Hana Kim"));
    EXPECT_EQ(inRow(1, "name")->property("text").toString(), QStringLiteral("Leo Martin"));
    EXPECT_EQ(inRow(3, "name")->property("text").toString(), QStringLiteral("mora"));
    // A name of one word gives its first two letters, in capitals.
    EXPECT_EQ(inRow(3, "avatar")->property("initials").toString(), QStringLiteral("MO"));
    // The written answer sits inside the play control when there is a recording.
    EXPECT_TRUE(rowShows(0, "playControl"));
    // Row 0 has text and a recording, row 1 only a recording, row 2 only text and row 3 neither,
    // so the checks cover the four combinations.
    EXPECT_TRUE(rowShows(0, "playControlText"));
    EXPECT_FALSE(rowShows(0, "writtenAnswer"));
    EXPECT_TRUE(rowShows(1, "playControl"));
    EXPECT_FALSE(rowShows(1, "playControlText"));
    EXPECT_TRUE(rowShows(2, "writtenAnswer"));
    EXPECT_FALSE(rowShows(2, "playControl"));
    EXPECT_FALSE(rowShows(3, "writtenAnswer"));
    EXPECT_FALSE(rowShows(3, "playControl"));
    for (int row = 0; row < 4; ++row) EXPECT_EQ(rowShows(row, "hiddenNotice"), row == 2) << row;
    EXPECT_FALSE(rowShows(0, "selfStar")) << "nobody is signed in";
    EXPECT_EQ(countShown("divider"), 3) << "one fewer than the rows";
    // Only u1 did the conversation section, hence a single talk icon in the whole sheet.
    EXPECT_EQ(countShown("sectionIcon-talk"), 1);
    EXPECT_EQ(countShown("sectionIcon-play-fill"), 2);

    const QImage picture = screens::picture(*window, "completions-hidden-answers");
    // The avatar is round: its corner shows the sheet's background, its middle the picture.
    const QRectF avatar = inRow(0, "avatar")->mapRectToScene(QRectF(0, 0, 42, 42));
    // The pixel lies about 19.5 from the centre both ways, so roughly 27.6 away, well outside a
    // circle of radius 21. A square picture would cover it.
    EXPECT_EQ(picture.pixelColor(avatar.topLeft().toPoint() + QPoint(1, 1)), QColor(0x1A, 0x18, 0x1C));
    EXPECT_NE(picture.pixelColor(avatar.center().toPoint()), QColor(0x25, 0x25, 0x25));
    // Every divider is drawn, whatever fraction of a pixel its row ends on.
    for (int row = 0; row < 3; ++row) {
        const QRectF line = inRow(row, "divider")->mapRectToScene(QRectF(0, 0, 100, 1));
        // Rounds down to the pixel row in which the line starts: a top edge at 143.6 is looked up
        // in row 143. Only lightness is compared, so the exact shade of the divider is left open.
        const QColor drawn = picture.pixelColor(int(line.center().x()), int(std::floor(line.top())));
        EXPECT_GT(drawn.lightness(), QColor(0x1A, 0x18, 0x1C).lightness()) << "row " << row;
    }
}

TEST_F(CompletionsSheetTest, PlayingAnAnswerRunsItsRingAndTheKeyboardReachesEveryPlayControl) {
    ASSERT_NO_FATAL_FAILURE(open(completionsBody()));
    ASSERT_TRUE(waitUntil([&] { return screens::shows(*window, "completionRow3"); }, 10000));
    QObject* model = screens::item(*window, "sheet")->property("model").value<QObject*>();
    ASSERT_TRUE(model);
    const QUrl first = server.url("/demo/answers/u1.m4a");
    // Playback needs the recording loaded first. The value starts at -1, so a call that doesn't go
    // through keeps the wait running until it times out.
    ASSERT_TRUE(waitUntil(
        [&] {
            double seconds = -1;
            QMetaObject::invokeMethod(model, "duration", Q_RETURN_ARG(double, seconds), Q_ARG(QUrl, first));
            return seconds > 0;
        },
        15000));

    // Tab goes to the list, then from play control to play control.
    QQuickItem* control = inRow(0, "playControl");
    control->forceActiveFocus(Qt::TabFocusReason);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Play the answer of Hana Kim"));
    // The key goes to the window, which passes it to the focused item, so this also proves that
    // the control took the focus.
    QTest::keyClick(window.get(), Qt::Key_Space);
    QQuickItem* indicator = inRow(0, "playIndicator");
    ASSERT_TRUE(waitUntil([&] { return indicator->property("playing").toBool(); }));
    // The ring grows with the progress, so the picture is taken only once a visible piece of it
    // has been drawn.
    ASSERT_TRUE(waitUntil([&] { return indicator->property("progress").toDouble() > 0.05; }, 3000));
    const QImage playing = screens::picture(*window, "completions-playing");
    // The ring: white pixels on the indicator's edge, none on a resting indicator's.
    auto ringPixels = [&](const QImage& image, QQuickItem* item) {
        // The area is mapped to scene coordinates because the picture shows the whole window. The
        // limit of 200 per channel also lets slightly blended edge pixels count as white.
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return screens::count(image, area,
                              [](const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; });
    };
    EXPECT_GT(ringPixels(playing, indicator), 4);
    EXPECT_EQ(ringPixels(playing, inRow(1, "playIndicator")), 0);

    // The second row's control starts its answer and ends the first.
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_EQ(window->activeFocusItem(), inRow(1, "playControl"));
    QTest::keyClick(window.get(), Qt::Key_Space);
    // There is no wait here: the first indicator must be back at rest, with its progress at zero,
    // once the key press has been handled.
    EXPECT_FALSE(indicator->property("playing").toBool());
    EXPECT_DOUBLE_EQ(indicator->property("progress").toDouble(), 0.0);
    // This row plays tone.m4a, which lasts about a second, so the ten seconds allowed for its end
    // are ample.
    ASSERT_TRUE(waitUntil([&] { return inRow(1, "playIndicator")->property("playing").toBool(); }, 10000));
    // A clip that ends by itself puts its indicator back to play.
    ASSERT_TRUE(waitUntil([&] { return !inRow(1, "playIndicator")->property("playing").toBool(); }, 10000));
    EXPECT_DOUBLE_EQ(inRow(1, "playIndicator")->property("progress").toDouble(), 0.0);
}

TEST_F(CompletionsSheetTest, AnEmptyLessonShowsItsTitleAndCountOnly) {
    ASSERT_NO_FATAL_FAILURE(open(R"({"total_completions": 0, "users": []})"));
    ASSERT_TRUE(waitUntil([&] { return screens::shows(*window, "completionsSubtitle"); }, 10000));
    EXPECT_EQ(screens::text(*window, "completionsSubtitle"), QStringLiteral("0 Completions"));
    EXPECT_FALSE(screens::shows(*window, "completionRow0"));
    // The completions were handed to the model, and without learners there is no picture or
    // recording to fetch either.
    EXPECT_TRUE(server.requests().empty()) << "the sheet makes no request of its own";
}

}  // namespace

}  // namespace completions_sheet_tests
