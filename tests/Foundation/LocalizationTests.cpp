/*
 * Covers placeholder filling, the lookup order for localized strings and the stored locale lists.
 * The provider and the locale lists are process-wide, so the tests that change them set them back
 * at their end.
 */
#include <gtest/gtest.h>

#include "Foundation/Locale.hpp"
#include "Foundation/Localization.hpp"

namespace localization_tests {
namespace {

// A placeholder without a matching argument stays in the output as written, and surplus arguments
// are ignored, so a faulty translation still yields readable text.
TEST(Localization, FormatFillsPlaceholdersInOrderOrByPosition) {
    struct Case {
        std::string format;
        std::vector<std::string> arguments;
        std::string expected;
    };
    // Positions count from 1: "%2$@ / %1$@" with a and b gives "b / a", while position 0, or 3
    // with one argument, matches nothing. The large positions lie around 2^64:
    // 18446744073709551616 would wrap to 0 in 64 bits, and 18446744073709551615 still fits but is
    // far past the list.
    for (const Case& c :
         std::vector<Case>{{"%@ on Tavlio: %@", {"Title", "https://x"}, "Title on Tavlio: https://x"},
                           {"%lld min", {"3"}, "3 min"},
                           {"%2$@ / %1$@", {"a", "b"}, "b / a"},
                           {"100%% of %@", {"it"}, "100% of it"},
                           {"%@ and %@", {"only"}, "only and %@"},
                           {"%0$@ x", {"a"}, "%0$@ x"},
                           {"%3$@ x", {"a"}, "%3$@ x"},
                           // A position past what any integer holds is no argument either, never a crash.
                           {"%99999999999999999999999$@ x", {"a"}, "%99999999999999999999999$@ x"},
                           {"%18446744073709551616$lld", {"a"}, "%18446744073709551616$lld"},
                           {"%18446744073709551615$@", {"a"}, "%18446744073709551615$@"},
                           {"trailing %", {}, "trailing %"},
                           {"%q stays", {"a"}, "%q stays"},
                           {"no placeholders", {"a"}, "no placeholders"}}) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Localization::format(c.format, c.arguments), c.expected);
    }
}

TEST(Localization, ProviderWinsThenEnglishTextThenKey) {
    EXPECT_EQ(Localization::localizedString("beginner", "Answers", "Beginner"), "Beginner");
    EXPECT_EQ(Localization::localizedString("beginner", "Answers"), "beginner");
    // The provider knows one key in one table. Its nullopt for anything else lets the lookup go on
    // to the English text, as the Global call below shows.
    Localization::setProvider([](std::string_view key, std::string_view table) -> std::optional<std::string> {
        if (table == "Answers" && key == "beginner") return "초보";
        return std::nullopt;
    });
    EXPECT_EQ(Localization::localizedString("beginner", "Answers", "Beginner"), "초보");
    EXPECT_EQ(Localization::localizedString("beginner", "Global", "Beginner"), "Beginner");
    // An empty function removes the provider; left in place, it would answer lookups in later
    // tests too.
    Localization::setProvider({});
    EXPECT_EQ(Localization::localizedString("beginner", "Answers", "Beginner"), "Beginner");
}

TEST(Locale, DefaultsToEnglishAndKeepsWhatTheShellSets) {
    // These two checks rely on nothing earlier in the process having left other lists behind.
    EXPECT_EQ(Locale::preferredLocalizations(), std::vector<std::string>{"en"});
    EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string>{"en"});
    Locale::setPreferredLocalizations({"ko", "en"});
    // An empty list is stored as given and is not replaced by the default.
    Locale::setPreferredLanguages({});
    EXPECT_EQ(Locale::preferredLocalizations(), (std::vector<std::string>{"ko", "en"}));
    EXPECT_TRUE(Locale::preferredLanguages().empty());
    Locale::setPreferredLocalizations({"en"});
    Locale::setPreferredLanguages({"en"});
}

}  // namespace
}  // namespace localization_tests
