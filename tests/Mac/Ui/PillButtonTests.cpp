#include <gtest/gtest.h>

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "support/QmlWindow.hpp"

namespace pill_button_tests {
namespace {

// Three pills on a black ground: one with its text, one disabled with an item of its own, and
// one outlined.
class PillButtonTest : public ::testing::Test, protected testing_support::QmlWindow {
protected:
    void SetUp() override {
        ASSERT_TRUE(load(R"(
            import QtQuick
            import QtQuick.Window
            import Tavlio.Ui
            Window {
                width: 300; height: 220; color: "black"; visible: true
                property int clicks: 0
                PillButton { objectName: "plain"; x: 20; y: 20; width: 200; height: 40; text: "Plain"
                             onClicked: clicks++ }
                PillButton { objectName: "faced"; x: 20; y: 80; width: 200; height: 40; text: "Faced"
                             enabled: false; onClicked: clicks++
                             Rectangle { anchors.centerIn: parent; width: 20; height: 20; color: "red" } }
                PillButton { objectName: "outlined"; x: 20; y: 140; width: 200; height: 40
                             fill: "black"; outline: "#00FF00" }
            })"))
            << error.toStdString();
        testing_support::settle(100);
        picture = window->grabWindow();
        ASSERT_FALSE(picture.isNull());
    }
    QQuickItem* button(const char* name) { return window->findChild<QQuickItem*>(name); }
    QImage picture;
};

TEST_F(PillButtonTest, DrawsRoundEndsItsBodyOutlineAndFade) {
    struct Case {
        const char* where;
        QPoint at;
        QColor expected;
    };
    const QColor faded(204, 204, 204);  // white at 80% on black: resting, still legible
    const std::vector<Case> cases{
        {"the body", {120, 40}, Qt::white},
        {"the body's top row, with no outline", {120, 20}, Qt::white},
        {"outside a round end", {21, 21}, Qt::black},
        {"outside the other round end", {218, 58}, Qt::black},
        {"a disabled pill's body", {120, 84}, faded},
        {"a disabled pill's own item", {120, 100}, QColor(245, 41, 41)},  // red at 80% on the faded body
        {"the outline's left edge", {20, 160}, QColor(0, 255, 0)},
        {"the outline's top edge", {120, 140}, QColor(0, 255, 0)},
        {"inside the outline", {120, 160}, Qt::black},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Within the smoothing of a curved edge.
        const QColor actual = picture.pixelColor(c.at);
        EXPECT_NEAR(actual.red(), c.expected.red(), 16);
        EXPECT_NEAR(actual.green(), c.expected.green(), 16);
        EXPECT_NEAR(actual.blue(), c.expected.blue(), 16);
    }
}

TEST_F(PillButtonTest, ItsOwnItemsShowInPlaceOfTheText) {
    const auto label = [&](const char* name) { return button(name)->property("contentItem").value<QQuickItem*>(); };
    ASSERT_NE(label("plain"), nullptr);
    ASSERT_NE(label("faced"), nullptr);
    EXPECT_TRUE(label("plain")->isVisible());
    EXPECT_FALSE(label("faced")->isVisible());
    EXPECT_EQ(button("plain")->property("cornerRadius").toReal(), 20) << "the focus ring follows the round ends";
}

TEST_F(PillButtonTest, ADisabledPillIgnoresPresses) {
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(120, 40));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(120, 100));
    EXPECT_EQ(window->property("clicks").toInt(), 1);
}

}  // namespace
}  // namespace pill_button_tests
