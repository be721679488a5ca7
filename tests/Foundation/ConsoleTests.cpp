#include <gtest/gtest.h>

#include "Foundation/Console.hpp"
#include "support/ConsoleCapture.hpp"

namespace console_tests {
namespace {

class ConsoleSecrets : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* slot : {"id_token", "refresh_token", "callback"}) Console::forgetSecret(slot);
    }
    std::string printed(std::string_view line) {
        ConsoleCapture capture;
        Console::print(line);
        return capture.lines.at(0);
    }
};

TEST_F(ConsoleSecrets, RegisteredSecretsAreMaskedInEveryLine) {
    Console::registerSecret("id_token", "eyJ-first-token");
    Console::registerSecret("refresh_token", "rt-0001");
    EXPECT_EQ(printed("Bearer eyJ-first-token and rt-0001, twice: rt-0001"),
              "Bearer <redacted> and <redacted>, twice: <redacted>");
    EXPECT_EQ(Console::redact("x eyJ-first-token"), "x <redacted>");
}

TEST_F(ConsoleSecrets, ARotatedTokenReplacesItsPredecessor) {
    // Each rotation takes the slot over: the list stays one entry long however often the
    // token changes, and only the live token is masked.
    for (int i = 0; i < 1000; ++i) Console::registerSecret("id_token", "token-generation-" + std::to_string(i));
    EXPECT_EQ(printed("token-generation-999"), "<redacted>");
    EXPECT_EQ(printed("token-generation-998"), "token-generation-998");
}

TEST_F(ConsoleSecrets, ALongerSecretIsMaskedWholeWhateverTheOrderOfRegistration) {
    Console::registerSecret("id_token", "abcd");
    Console::registerSecret("callback", "tavlio://auth?code=abcd-efgh");
    EXPECT_EQ(printed("got tavlio://auth?code=abcd-efgh"), "got <redacted>");
    Console::forgetSecret("callback");
    Console::registerSecret("callback", "tavlio://auth?code=abcd-efgh");
    EXPECT_EQ(printed("got tavlio://auth?code=abcd-efgh"), "got <redacted>");
}

TEST_F(ConsoleSecrets, ShortSecretsAndForgottenSlotsAreNotMasked) {
    Console::registerSecret("id_token", "long-enough");
    Console::registerSecret("id_token", "abc");  // too short to mask: empties the slot
    EXPECT_EQ(printed("long-enough abc"), "long-enough abc");
    Console::registerSecret("refresh_token", "rt-0002");
    Console::forgetSecret("refresh_token");
    EXPECT_EQ(printed("rt-0002"), "rt-0002");
}

}  // namespace
}  // namespace console_tests
