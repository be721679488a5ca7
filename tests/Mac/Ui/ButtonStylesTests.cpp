#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "Mac/Ui/ButtonStyles.hpp"
#include "Mac/Ui/Haptics.hpp"
#include "support/QmlWindow.hpp"

namespace button_styles_tests {
namespace {

TEST(ButtonStyles, LabelOpacityWhilePressed) {
    EXPECT_EQ(ButtonStyles::labelOpacity(ButtonStyles::Haptic, true), 0.7);
    EXPECT_EQ(ButtonStyles::labelOpacity(ButtonStyles::NoFade, true), 1.0);
    EXPECT_EQ(ButtonStyles::labelOpacity(ButtonStyles::ScrollCancel, true), 0.5);
    for (auto style : {ButtonStyles::Haptic, ButtonStyles::NoFade, ButtonStyles::ScrollCancel})
        EXPECT_EQ(ButtonStyles::labelOpacity(style, false), 1.0);
}

TEST(ButtonStyles, AHapticIsAskedForOnlyWhenAPressBegins) {
    QSignalSpy played(&Haptics::shared(), &Haptics::played);
    ButtonStyles::pressedChanged(QVariant(int(Haptics::Medium)), true);
    ButtonStyles::pressedChanged(QVariant(int(Haptics::Medium)), false);
    ButtonStyles::pressedChanged(QVariant(), true);
    ASSERT_EQ(played.count(), 1);
    EXPECT_EQ(played.at(0).at(0).value<Haptics::Style>(), Haptics::Medium);
}

class ButtonWindowTest : public ::testing::Test, protected testing_support::QmlWindow {
protected:
    void SetUp() override {
        ASSERT_TRUE(load(R"(
            import QtQuick
            import QtQuick.Window
            import Tavlio.Ui
            Window {
                width: 400; height: 200; visible: true
                property int hapticClicks: 0
                property int cancelClicks: 0
                HapticButton { objectName: "haptic"; x: 20; y: 20; width: 100; height: 40; text: "Haptic"
                               haptic: Haptics.Rigid; onClicked: hapticClicks++ }
                NoFadeButton { objectName: "noFade"; x: 140; y: 20; width: 100; height: 40; text: "No fade" }
                ScrollCancelButton { objectName: "cancel"; x: 20; y: 100; width: 200; height: 60; text: "Cancel"
                                     onClicked: cancelClicks++ }
            })"))
            << error.toStdString();
    }
    QQuickItem* button(const char* name) { return window->findChild<QQuickItem*>(name); }
    qreal labelOpacity(const char* name) {
        return button(name)->property("contentItem").value<QQuickItem*>()->opacity();
    }
};

TEST_F(ButtonWindowTest, EveryButtonIsReachableFromTheKeyboard) {
    for (const char* name : {"haptic", "noFade", "cancel"}) {
        QQuickItem* item = button(name);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->activeFocusOnTab()) << name;
    }
}

TEST_F(ButtonWindowTest, SpaceAndReturnPressAFocusedButton) {
    QQuickItem* haptic = button("haptic");
    haptic->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(haptic->hasActiveFocus());
    QTest::keyPress(window.get(), Qt::Key_Space);
    EXPECT_DOUBLE_EQ(labelOpacity("haptic"), 0.7);
    QTest::keyRelease(window.get(), Qt::Key_Space);
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(window->property("hapticClicks").toInt(), 2);
}

TEST_F(ButtonWindowTest, HeldButtonsDimByTheirStyle) {
    QSignalSpy played(&Haptics::shared(), &Haptics::played);
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(70, 40));
    EXPECT_DOUBLE_EQ(labelOpacity("haptic"), 0.7);
    EXPECT_EQ(played.count(), 1);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(70, 40));
    EXPECT_DOUBLE_EQ(labelOpacity("haptic"), 1.0);
    EXPECT_EQ(played.count(), 1) << "not on release";
    EXPECT_EQ(window->property("hapticClicks").toInt(), 1);

    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(190, 40));
    EXPECT_DOUBLE_EQ(labelOpacity("noFade"), 1.0);
    EXPECT_EQ(played.count(), 2) << "a soft haptic by default";
    EXPECT_EQ(played.last().at(0).value<Haptics::Style>(), Haptics::Soft);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(190, 40));
}

TEST_F(ButtonWindowTest, ADragTakesThePressAwayFromAScrollCancelButton) {
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(100, 130));
    EXPECT_DOUBLE_EQ(labelOpacity("cancel"), 0.5);
    for (int dy = 1; dy <= 14; ++dy) QTest::mouseMove(window.get(), QPoint(100, 130 + dy));
    EXPECT_FALSE(button("cancel")->property("pressed").toBool()) << "the drag took the press";
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(100, 144));
    EXPECT_EQ(window->property("cancelClicks").toInt(), 0);
    EXPECT_DOUBLE_EQ(labelOpacity("cancel"), 1.0);

    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(100, 130));
    QTest::mouseMove(window.get(), QPoint(103, 132));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(103, 132));
    EXPECT_EQ(window->property("cancelClicks").toInt(), 1) << "a short movement leaves the press to the button";
}

}  // namespace
}  // namespace button_styles_tests
