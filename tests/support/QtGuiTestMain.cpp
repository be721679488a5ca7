// Test entry for code that draws (images, fonts, QML windows): one QGuiApplication for the whole
// run, offscreen, in test mode with a home of its own, so settings, data and caches
// never touch the user's own nor another test process's.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "support/IsolatedHome.hpp"

int main(int argc, char** argv) {
    testing_support::IsolatedHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName("TavlioTests");
    QCoreApplication::setApplicationName("tavlio-tests");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // What the last tests left queued (the deletion of stopped outputs and replies) runs while
    // the application lives, not never.
    QCoreApplication::sendPostedEvents();
    // Then the process ends without tearing down the application and the libraries' globals: the
    // sound library's event thread, which Qt's audio backend leaves running into that teardown,
    // now and then failed its own assertion there ("io_events_please_scan == 0") after every test
    // had passed, about once in a hundred runs of the shell's tests under load. Nothing a test
    // checks happens after this point.
    home.remove();
    std::fflush(nullptr);
    std::_Exit(result);
}
