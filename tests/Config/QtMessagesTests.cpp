#include <gtest/gtest.h>

#include <QLoggingCategory>

#include "Config/QtMessages.hpp"
#include "Foundation/Console.hpp"
#include "support/ConsoleCapture.hpp"

namespace qt_messages_tests {
namespace {

Q_LOGGING_CATEGORY(lcTest, "tavlio.test")

TEST(QtMessagesTest, QtsOwnLinesPassThroughTheConsoleWithSecretsMasked) {
    Console::registerSecret("callback", "callback-secret-0123456789");
    ConsoleCapture console;
    QtMessages::routeThroughConsole();
    qWarning("Redirect to tavlio://auth?id_token=callback-secret-0123456789 refused");
    qCWarning(lcTest) << "plain line";
    qInstallMessageHandler(nullptr);
    ASSERT_EQ(console.lines.size(), 2u);
    EXPECT_EQ(console.lines[0], "Redirect to tavlio://auth?id_token=<redacted> refused");
    EXPECT_EQ(console.lines[1], "tavlio.test: plain line");
}

}  // namespace
}  // namespace qt_messages_tests
