// Test entry for layers that run on the Qt event loop: one QCoreApplication for the whole
// run, in test mode so settings and data directories never touch the user's own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName("TavlioTests");
    QCoreApplication::setApplicationName("tavlio-tests");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
