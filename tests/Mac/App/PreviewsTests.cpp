/*
 * Loads each named design-time preview alone in a window and checks its size, texts, items and the
 * placing of its pieces, then checks when a preview is refused. One table of cases drives the
 * parameterised test, and a separate test compares the table's names with the samples' own list,
 * so a new preview cannot go unchecked. The runtime is process-wide: the fixture switches it to
 * previews before anything loads and back to local after the window is gone.
 */
#include <gtest/gtest.h>

#include <QQuickItem>

#include "Config/Process.hpp"
#include "Mac/App/PreviewSamples.hpp"
#include "Mac/App/TavlioMacApp.hpp"
#include "Mac/Screens.hpp"
#include "Mac/Ui/Colors.hpp"
#include "support/QmlWindow.hpp"

namespace previews_tests {

using testing_support::waitUntil;

namespace {

// What a person sees of one named preview: the window's size, texts that only the samples
// hold (so an empty preview fails), items that must show or must not, and where the first piece
// sits (40 in from the corner on the padded ones).
struct PreviewCase {
    const char* name;
    // An empty {} makes an invalid QSize of (-1, -1), and the size is then not checked.
    QSize size;
    QStringList texts;
    QStringList showing;
    QStringList notShowing;
    const char* firstPiece = nullptr;  // at (40, 40) when named
    int pieces = 0;                    // how many of firstPiece show
};

const QString kFullTitle = QStringLiteral("A Morning at the Bakery");
// The line break is part of the text and is compared exactly, so the hero card's title needs a
// constant of its own.
const QString kFullHeroTitle = QStringLiteral("A Morning at\nthe Bakery");
const QString kPlainTitle = QStringLiteral("Spicy Rice Cakes at Home");

const std::vector<PreviewCase>& previewCases() {
    // Built on first use and kept for the life of the process. Sizes are written as content plus
    // padding: two lesson rows of 138 with 18 between them and 40 on each side give 138 * 2 + 18 +
    // 80 = 374.
    static const std::vector<PreviewCase> cases = {
        {"Loaded",
         {1100, 800},
         {kFullHeroTitle, "RECOMMENDED", kPlainTitle, kFullTitle, "For You", "Recent"},
         {"forYouShelf", "newReleasesShelf", "recentShelf"},
         {"shelvesLoading", "shelvesError", "shelvesEmpty"}},
        {"Loading",
         {1100, 800},
         {},
         {"shelvesLoading", "shelvesWordmark"},
         {"shelvesContent", "shelvesError", "shelvesEmpty"}},
        {"Hero card",
         {340 + 80, 435 + 80},
         {kFullHeroTitle, "Maya", "RECOMMENDED"},
         {},
         {"completersButton"},
         "lessonCard",
         1},
        {"Lesson row",
         {700 + 80, 138 * 2 + 18 + 80},
         {kFullTitle, kPlainTitle, "Maya"},
         {},
         {"completersButton"},
         "lessonCard",
         2},
        {"Recent tile", {175 + 80, 175 + 80}, {kFullTitle}, {}, {}, "lessonCard", 1},
        {"Completers stack", {}, {"5", " Completions"}, {"completersButton"}, {}, "completersButton", 1},
        {"Completions sheet",
         {440, 620 + 28},
         {"Ordering Coffee Like a Local", "5 Completions", "Ji-woo Han", "Sam Okafor", "Lea Brandt"},
         {"completionRow0", "completionRow1", "completionRow2"},
         {"completionRow3"}},
    };
    return cases;
}

class PreviewTest : public ::testing::TestWithParam<PreviewCase>, protected testing_support::QmlWindow {
protected:
    // Set before load(), so the preview finds the previews runtime from its first binding on.
    void SetUp() override { Process::setRuntime(Process::Runtime::previews); }
    void TearDown() override {
        // The window goes first, while the runtime it was loaded under still holds.
        window.reset();
        Process::setRuntime(Process::Runtime::local);
    }
};

TEST(PreviewNames, EveryNamedPreviewIsLookedAt) {
    QStringList looked;
    for (const PreviewCase& preview : previewCases()) looked << preview.name;
    // The lists are compared in order, so the table has to follow the order of names() as well as
    // its content.
    EXPECT_EQ(looked, PreviewSamples::names());
}

TEST_P(PreviewTest, ShowsItsSamplesAloneInTheWindow) {
    const PreviewCase& preview = GetParam();
    ASSERT_TRUE(load(QStringLiteral("import Tavlio.App\nPreviewWindow { preview: \"%1\" }")
                         .arg(QString::fromUtf8(preview.name))
                         .toUtf8()))
        << error.toStdString();
    QQuickItem* content = window->contentItem();
    // The result is kept and checked only after the picture is taken, so a failing preview still
    // leaves its picture and the list of texts it did show.
    const bool allShown = waitUntil([&] {
        const QStringList texts = screens::textsUnder(content);
        for (const QString& text : preview.texts)
            if (!texts.contains(text)) return false;
        for (const QString& name : preview.showing)
            if (!screens::shows(*window, name)) return false;
        return true;
    });
    // "Hero card" becomes hero-card, and its picture preview-hero-card.
    const QString artifact = QString::fromUtf8(preview.name).toLower().replace(' ', '-');
    screens::picture(*window, "preview-" + artifact);
    EXPECT_TRUE(allShown) << "shows " << screens::textsUnder(content).join("|").toStdString();
    // Asked only after the wait, since before the content arrives an item would be missing for the
    // wrong reason.
    for (const QString& name : preview.notShowing) EXPECT_FALSE(screens::shows(*window, name)) << name.toStdString();
    if (preview.size.isValid()) {
        EXPECT_EQ(window->size(), preview.size);
    }

    if (preview.firstPiece) {
        const auto pieces = screens::shownUnder(content, QString::fromUtf8(preview.firstPiece));
        // Fatal, because front() and back() below need at least one piece.
        ASSERT_EQ(int(pieces.size()), preview.pieces);
        // The piece's own rectangle is mapped to the scene, so the distances hold however deeply
        // it is nested.
        const QRectF first =
            pieces.front()->mapRectToScene(QRectF(0, 0, pieces.front()->width(), pieces.front()->height()));
        EXPECT_EQ(first.topLeft(), QPointF(40, 40));
        // As much room after the last piece as before the first, on the app's background.
        const QQuickItem* last = pieces.back();
        const QRectF end = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
        EXPECT_EQ(window->height() - end.bottom(), 40);
        for (const QQuickItem* piece : pieces) EXPECT_EQ(piece->mapToScene({0, 0}).x(), 40);
        if (pieces.size() > 1) {
            // With rows 138 high, the first runs from 40 to 178 and the second starts at 196; it
            // ends at 334, which leaves the 40 below it in a window of 374.
            EXPECT_EQ(pieces[1]->mapToScene({0, 0}).y() - first.bottom(), 18);
        }
        const QImage image = window->grabWindow();
        // The point (20, 20) lies inside the 40 pixel padding, where nothing but the background is
        // drawn.
        EXPECT_EQ(image.pixelColor(QPoint(20, 20)).rgb(), Palette::macBackground().rgb());
    }
}

INSTANTIATE_TEST_SUITE_P(Named, PreviewTest, ::testing::ValuesIn(previewCases()),
                         [](const ::testing::TestParamInfo<PreviewCase>& info) {
                             QString name = QString::fromUtf8(info.param.name);
                             // A test name may not hold spaces, so "Hero card" is listed as
                             // Herocard.
                             return name.remove(' ').toStdString();
                         });

// A plain application start never reaches a preview: one is refused outside the previews
// runtime, and an unknown name is told the names there are.
TEST(PreviewRefusal, OpensOnlyANamedPreviewUnderThePreviewsRuntime) {
    struct Case {
        const char* name;
        bool previewsRuntime;
        const char* says;  // empty: opens
    };
    // Names match by case as well: "Hero card" opens while "hero card" is refused.
    const Case cases[] = {
        {"Hero card", true, ""},
        {"Completions sheet", true, ""},
        {"Hero card", false, "TAVLIO_RUNTIME=previews"},
        {"hero card", true, "There is no preview named \"hero card\""},
        {"", true, "There is no preview named \"\""},
        {"Nope", true,
         "\"Loaded\", \"Loading\", \"Hero card\", \"Lesson row\", \"Recent tile\", \"Completers stack\", "
         "\"Completions sheet\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.previewsRuntime ? " under previews" : " outside previews"));
        const QString refusal = TavlioMacApp::previewRefusal(QString::fromUtf8(c.name), c.previewsRuntime);
        if (*c.says == 0) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        } else {
            // Only a part of the refusal is compared, so the wording around it may change; the
            // last case holds the whole list of names in order.
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.says))) << refusal.toStdString();
        }
    }
}

}  // namespace

}  // namespace previews_tests
