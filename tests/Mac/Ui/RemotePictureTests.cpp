/*
 * Shows one RemotePicture over a red window and checks its properties and grabbed pixels: a served
 * picture clipped to a circle, a refused address that leaves the fill and initials, and initials
 * that follow the name. Each test passes its own QML properties to show(), which loads the window
 * and stores the item in picture for the test to read.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>

#include "service/DemoData.hpp"
#include "service/ServiceDouble.hpp"
#include "support/QmlWindow.hpp"

namespace remote_picture_tests {
namespace {

QByteArray png(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return DemoData::png(image);
}

class RemotePictureTest : public ::testing::Test, protected testing_support::QmlWindow {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }
    // A 200-point square picture on a red window.
    void show(const QString& properties) {
        ASSERT_TRUE(load(QStringLiteral(R"(
            import QtQuick
            import QtQuick.Window
            import Tavlio.Ui
            Window {
                width: 200; height: 200; visible: true; color: "red"
                RemotePicture { objectName: "picture"; anchors.fill: parent; %1 }
            })")
                             .arg(properties)
                             .toUtf8()))
            << error.toStdString();
        // An assertion here returns from show() alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE; otherwise a test would go on with a null picture.
        picture = window->findChild<QQuickItem*>("picture");
        ASSERT_NE(picture, nullptr);
    }
    ServiceDouble server;
    QQuickItem* picture = nullptr;
};

TEST_F(RemotePictureTest, ShowsAPictureFromTheNetworkFillingItsCircle) {
    // Wider than high: scaled to fill, the picture still covers the top and bottom.
    server.setRoute("GET", "/avatar.png", ServiceDouble::Response::bytes(png(QSize(40, 20), Qt::green), "image/png"));
    ASSERT_NO_FATAL_FAILURE(show(QStringLiteral("radius: 100; url: \"%1\"").arg(server.url("/avatar.png").toString())));
    ASSERT_TRUE(testing_support::waitUntil([&] { return picture->property("hasPicture").toBool(); }, 10000));
    testing_support::settle(100);
    const QImage shown = window->grabWindow();
    // The 40 by 20 picture grows tenfold to 400 by 200 to cover the square. Fitted inside instead,
    // it would be 200 by 100 and leave row 4 bare. With radius 100, (100, 4) lies 96 from the
    // centre and is inside the circle, while (3, 3) lies about 137 away and shows the window.
    EXPECT_EQ(shown.pixelColor(100, 100), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(100, 4), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(3, 3), QColor(Qt::red)) << "outside the circle";
}

TEST_F(RemotePictureTest, AnAddressItMayNotLoadKeepsTheFillAndTheInitials) {
    ASSERT_NO_FATAL_FAILURE(
        show(QStringLiteral("fill: \"#123456\"; name: \"Hana Kim\"; url: \"http://example.com/avatar.png\"")));
    // Nothing can be waited for here, since hasPicture is expected to stay false; the fixed pause
    // gives a wrong load time to show itself.
    testing_support::settle(500);
    EXPECT_FALSE(picture->property("hasPicture").toBool());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(picture->property("initials").toString(), QStringLiteral("HK"));
    const QImage shown = window->grabWindow();
    EXPECT_EQ(shown.pixelColor(3, 3), QColor(0x12, 0x34, 0x56)) << "a square corner, in the fill";
    // The initials are drawn across the middle in light letters.
    int light = 0;
    // The fill #123456 has a lightness of 52, well under 150, so only letter pixels on the middle
    // row are counted.
    for (int x = 0; x < 200; ++x)
        if (shown.pixelColor(x, 100).lightness() > 150) ++light;
    EXPECT_GT(light, 5);
}

TEST_F(RemotePictureTest, TheInitialsFollowTheName) {
    ASSERT_NO_FATAL_FAILURE(show(QString()));
    // One word gives its first two letters and several words give the initials of the first two,
    // in capitals. The double space in the third name must not count as an empty word, and the
    // last row is UTF-8, so a letter of two bytes has to be taken whole.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"mora", "MO"}, {"leo martin", "LM"}, {"Ana  Maria Lopez", "AM"}, {"\xC3\xA9lise", "\xC3\x89L"}};
    for (const auto& [name, initials] : cases) {
        picture->setProperty("name", QString::fromUtf8(name));
        EXPECT_EQ(picture->property("initials").toString(), QString::fromUtf8(initials)) << name;
    }
}

}  // namespace
}  // namespace remote_picture_tests
