// Test entry for layers that run on the Qt event loop: one QCoreApplication for the whole
// run, in test mode with a home of its own, so settings and data never
// touch the user's own nor another test process's.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/IsolatedHome.hpp"

int main(int argc, char** argv) {
    const testing_support::IsolatedHome home;
    QCoreApplication::setOrganizationName("TavlioTests");
    QCoreApplication::setApplicationName("tavlio-tests");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // What the last tests left queued (deletions, replies) runs while the application lives,
    // not never.
    QCoreApplication::sendPostedEvents();
    return result;
}
