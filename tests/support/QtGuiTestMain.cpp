// Test entry for code that draws (images, fonts, QML windows): one QGuiApplication for the whole
// run, offscreen, in test mode so settings, data and caches never touch the user's own.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStandardPaths>

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName("TavlioTests");
    QCoreApplication::setApplicationName("tavlio-tests");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
