#include <gtest/gtest.h>

#include <QStringList>

#include "Mac/App/TavlioMacApp.hpp"

namespace interface_language_tests {
namespace {

// The app has English texts only: whatever the desktop prefers, the interface (and the dates and
// language names formatted with it) is English, never a language shown in English words.
TEST(InterfaceLanguageTest, OnlyALanguageWithTextsIsSelected) {
    struct Case {
        QStringList desktop;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{"en-US"}, "en"},
        {{"en-GB", "ko-KR"}, "en"},
        {{"ko-KR", "en-US"}, "en"},
        {{"ko"}, "en"},
        {{"zh-Hans-CN", "en"}, "en"},
        {{"zh-Hant-TW"}, "en"},
        {{"ja-JP"}, "en"},
        {{"de-DE", "fr-FR"}, "en"},
        {{}, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop.join(",").toStdString());
        EXPECT_EQ(TavlioMacApp::interfaceLanguage(c.desktop), QString::fromLatin1(c.expected));
    }
}

}  // namespace
}  // namespace interface_language_tests
