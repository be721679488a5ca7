#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "support/QmlWindow.hpp"

namespace helpers_tests {
namespace {

class HelpersTest : public ::testing::Test, protected testing_support::QmlWindow {
protected:
    void SetUp() override {
        ASSERT_TRUE(load(R"(
            import QtQuick
            import QtQuick.Window
            import Tavlio.Ui
            Window {
                width: 300; height: 300; visible: true
                property int taps: 0
                Rectangle {
                    objectName: "measured"
                    width: 100; height: 40
                    HeightReader { objectName: "reader" }
                }
                Rectangle {
                    objectName: "absorbing"
                    y: 100; width: 200; height: 150
                    DragAbsorber { objectName: "absorber" }
                    TapHandler { onTapped: taps++ }
                }
            })"))
            << error.toStdString();
    }
};

TEST_F(HelpersTest, TheHeightIsReportedATurnAfterEachLayout) {
    QObject* reader = window->findChild<QObject*>("reader");
    ASSERT_TRUE(testing_support::waitUntil([&] { return reader->property("reportedHeight").toReal() == 40; }));
    window->findChild<QQuickItem*>("measured")->setHeight(75);
    EXPECT_EQ(reader->property("reportedHeight").toReal(), 40) << "never during the layout itself";
    EXPECT_TRUE(testing_support::waitUntil([&] { return reader->property("reportedHeight").toReal() == 75; }));
}

TEST_F(HelpersTest, AbsorbedDragsStartAfterTenPoints) {
    QObject* absorber = window->findChild<QObject*>("absorber");
    EXPECT_EQ(absorber->property("dragThreshold").toInt(), 10);
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(100, 170));
    for (int dx = 1; dx <= 30; ++dx) QTest::mouseMove(window.get(), QPoint(100 + dx, 170));
    EXPECT_TRUE(absorber->property("active").toBool()) << "the drag is claimed";
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(130, 170));
    EXPECT_EQ(window->property("taps").toInt(), 0) << "and nothing else sees it as a tap";
}

}  // namespace
}  // namespace helpers_tests
