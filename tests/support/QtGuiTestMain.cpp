// Test entry for code that draws (images, fonts, QML windows): one QGuiApplication for the whole
// run, offscreen, in test mode with a home of its own, so settings, data and caches
// never touch the user's own nor another test process's.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "support/EndProcess.hpp"
#include "support/IsolatedHome.hpp"

int main(int argc, char** argv) {
    testing_support::IsolatedHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName("TavlioTests");
    QCoreApplication::setApplicationName("tavlio-tests");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // What the last tests left queued (replies and objects deleted later) runs while the
    // application lives, not never.
    QCoreApplication::sendPostedEvents();
    // Then the process ends without the libraries' teardown (see EndProcess.hpp), so the home
    // goes first.
    home.remove();
    testing_support::endProcess(result);
}
