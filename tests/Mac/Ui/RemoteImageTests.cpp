/*
 * Puts one RemoteImage in a small QML window and judges it by its status property and by the
 * colour of one pixel grabbed from the window. A local ServiceDouble serves a PNG made in memory
 * for the loading case, and its request log is checked in the refused one. A route has to be set
 * before show(), because the item can start loading as soon as the window exists.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "service/ServiceDouble.hpp"
#include "support/QmlWindow.hpp"

namespace remote_image_tests {
namespace {

QByteArray png(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class RemoteImageTest : public ::testing::Test, protected testing_support::QmlWindow {
protected:
    // GoogleTest builds a new fixture for each test, so routes and logged requests do not carry
    // over. A failed listen ends the test before its body runs.
    void SetUp() override { ASSERT_TRUE(server.listen()); }
    void show(const QString& source) {
        ASSERT_TRUE(load(QStringLiteral(R"(
            import QtQuick
            import QtQuick.Window
            import Tavlio.Ui
            Window {
                width: 200; height: 200; visible: true
                RemoteImage { objectName: "picture"; anchors.fill: parent; source: "%1"; accessibleName: "Avatar" }
            })")
                             .arg(source)
                             .toUtf8()))
            << error.toStdString();
    }
    ServiceDouble server;
};

TEST_F(RemoteImageTest, ShowsAPictureFromTheNetwork) {
    server.setRoute("GET", "/avatar.png", ServiceDouble::Response::bytes(png(QSize(40, 40), Qt::green), "image/png"));
    ASSERT_NO_FATAL_FAILURE(show(server.url("/avatar.png").toString()));
    QQuickItem* picture = window->findChild<QQuickItem*>("picture");
    ASSERT_TRUE(testing_support::waitUntil([&] { return picture->property("status").toInt() == 1; }, 10000));  // Ready
    // The status can turn ready before a frame with the picture has been drawn, so the window gets
    // time to render before the grab.
    testing_support::settle(100);
    const QImage shown = window->grabWindow();
    EXPECT_EQ(shown.pixelColor(100, 100), QColor(Qt::green));
}

TEST_F(RemoteImageTest, AnAddressItMayNotLoadKeepsThePlaceholder) {
    ASSERT_NO_FATAL_FAILURE(show(QStringLiteral("http://example.com/avatar.png")));
    QQuickItem* picture = window->findChild<QQuickItem*>("picture");
    ASSERT_TRUE(testing_support::waitUntil([&] { return picture->property("status").toInt() == 3; }, 10000));  // Error
    testing_support::settle(100);
    EXPECT_EQ(window->grabWindow().pixelColor(100, 100), QColor(0x2B, 0x29, 0x27)) << "the secondary surface colour";
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace remote_image_tests
