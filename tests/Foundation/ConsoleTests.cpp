#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

// The masking worked out the slow way: every occurrence of every secret, found from every
// position, occurrences that overlap joined into one mask.
std::string maskedSlowly(std::string_view text, const std::vector<std::string>& secrets) {
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (const auto& secret : secrets)
        for (std::size_t i = 0; i + secret.size() <= text.size(); ++i)
            if (text.substr(i, secret.size()) == secret) found.emplace_back(i, i + secret.size());
    std::sort(found.begin(), found.end());
    std::string out;
    std::size_t at = 0;
    for (std::size_t k = 0; k < found.size();) {
        auto [start, end] = found[k];
        for (++k; k < found.size() && found[k].first < end; ++k) end = std::max(end, found[k].second);
        out.append(text.substr(at, start - at));
        out += "<redacted>";
        at = end;
    }
    out.append(text.substr(at));
    return out;
}

TEST_F(ConsoleSecrets, EveryByteOfEveryOccurrenceIsMasked) {
    Console::registerSecret("id_token", "abab");
    Console::registerSecret("refresh_token", "wxyz");
    Console::registerSecret("callback", "q-abab-q");
    struct Case {
        const char* text;
        const char* expected;
    };
    for (const auto& c : std::vector<Case>{
             {"ababab", "<redacted>"},                     // overlapping: no byte of either shows
             {"abababab.", "<redacted>."},                 // a chain of overlaps
             {"wxyzwxyz", "<redacted><redacted>"},         // touching, not overlapping
             {"q-abab-q abab", "<redacted> <redacted>"},  // a secret that holds another
             {"xq-ababab-q", "xq-<redacted>-q"},           // the longer one does not occur
             {"abawxyzab", "aba<redacted>ab"},
             {"aba wxy", "aba wxy"},
             {"", ""},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Console::redact(c.text), c.expected);
    }
}

// Texts and secrets drawn from a few letters, so that occurrences overlap, touch and hold one
// another in every way: one pass masks as the slow way does, and its start, read only as far as
// it needs, is the start of the whole.
TEST_F(ConsoleSecrets, OnePassMasksAsEveryOccurrenceSearchedForDoes) {
    const std::vector<std::string> secrets{"abab", "baab-a", "aaaa"};
    Console::registerSecret("id_token", secrets[0]);
    Console::registerSecret("refresh_token", secrets[1]);
    Console::registerSecret("callback", secrets[2]);
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> length(0, 48);
    std::uniform_int_distribution<int> letter(0, 2);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) text += "ab-"[letter(random)];
        SCOPED_TRACE(text);
        const std::string whole = Console::redact(text);
        ASSERT_EQ(whole, maskedSlowly(text, secrets));
        for (std::size_t bytes = 0; bytes <= whole.size() + 1; ++bytes)
            ASSERT_EQ(Console::redactedStart(text, bytes), whole.substr(0, bytes)) << bytes;
    }
}

TEST_F(ConsoleSecrets, ShortSecretsAndForgottenSlotsAreNotMasked) {
    Console::registerSecret("id_token", "long-enough");
    Console::registerSecret("id_token", "abc");  // too short to mask: empties the slot
    EXPECT_EQ(printed("long-enough abc"), "long-enough abc");
    Console::registerSecret("refresh_token", "rt-0002");
    Console::forgetSecret("refresh_token");
    EXPECT_EQ(printed("rt-0002"), "rt-0002");
}

// What a mask's work grows with: each slot that holds a secret counts once, whatever was
// registered in it before.
TEST_F(ConsoleSecrets, EachSlotThatHoldsASecretCountsOnce) {
    const std::size_t before = Console::registeredSecrets();
    Console::registerSecret("id_token", "token-one");
    Console::registerSecret("id_token", "token-two");
    Console::registerSecret("refresh_token", "rt-0003");
    EXPECT_EQ(Console::registeredSecrets(), before + 2);
    Console::registerSecret("refresh_token", "abc");  // too short to mask: empties the slot
    EXPECT_EQ(Console::registeredSecrets(), before + 1);
    Console::forgetSecret("id_token");
    EXPECT_EQ(Console::registeredSecrets(), before);
}

}  // namespace
}  // namespace console_tests
