/*
 * Checks that the generated string accessors carry the expected key, table, default value and
 * arguments, and that resolving them gives the provider's text, or the formatted default value
 * when there is none. The translation provider and the preferred languages are set through static
 * calls and outlast a single test, so a test that changes either must undo it: ScopedTexts clears
 * the provider on leaving its scope, and the locale test puts the saved languages back itself.
 */
#include <gtest/gtest.h>

#include "Foundation/Locale.hpp"
#include "Foundation/Localization.hpp"
#include "Resources/GeneratedStringSymbols_Answers.hpp"
#include "Resources/GeneratedStringSymbols_Global.hpp"
#include "Resources/GeneratedStringSymbols_LiveActivity.hpp"
#include "Resources/GeneratedStringSymbols_Localizable.hpp"

namespace localized_string_resource_tests {
namespace {

using Resource = LocalizedStringResource;

// Installs a table of texts as the translation provider for one test.
class ScopedTexts {
public:
    // The lambda captures its own copy of the map, so the provider never refers back to this
    // object. Map keys are ordered table first, then key, the reverse of the provider's
    // parameters.
    explicit ScopedTexts(std::map<std::pair<std::string, std::string>, std::string> texts) {
        Localization::setProvider([texts](std::string_view key, std::string_view table) -> std::optional<std::string> {
            auto found = texts.find({std::string(table), std::string(key)});
            if (found == texts.end()) return std::nullopt;
            return found->second;
        });
    }
    // Sets an empty provider rather than the one before it, so two of these must not be nested:
    // the end of the inner one would leave the outer without its texts.
    ~ScopedTexts() { Localization::setProvider({}); }
};

TEST(LocalizedStrings, AccessorsDescribeKeyTableAndArguments) {
    struct Case {
        Resource resource;
        std::string key;
        std::string table;
        LocalizationValue defaultValue;
    };
    // A default value with arguments holds only their placeholders, not the words of the key:
    // min(5) has the key "%lld min" but the default "%lld".
    const std::vector<Case> cases{
        {Resource::Answers::totalBeginner(), "total_beginner", "Answers", {"total_beginner", {}}},
        {Resource::Answers::upperIntermediate(), "upper_intermediate", "Answers", {"upper_intermediate", {}}},
        {Resource::Global::immersionMode("Korean"), "IMMERSION_MODE", "Global", {"%@", {std::string("Korean")}}},
        {Resource::Global::todaysKoreanImmersion("x"),
         "Today\u2019s Korean Immersion",
         "Global",
         {"%@", {std::string("x")}}},
        {Resource::Localizable::min(5), "%lld min", "Localizable", {"%lld", {std::int64_t{5}}}},
        {Resource::Localizable::yourAlgorithm("Korean"),
         "Your %@ Algorithm",
         "Localizable",
         {"%@", {std::string("Korean")}}},
        {Resource::Localizable::youllBeNotifiedWhenYourTutorCreatesNewLessons(),
         "You'll be notified when your tutor creates new lessons",
         "Localizable",
         {"You'll be notified when your tutor creates new lessons", {}}},
        {Resource::Localizable::tutorSpeed(), "Tutor_speed", "Localizable", {"Tutor_speed", {}}},
        {Resource::Localizable::typeAMessage(), "Type a message...", "Localizable", {"Type a message...", {}}},
        {Resource::Localizable::timeLeftUntilImmersionFinished("1h", "2m"),
         "timeLeftUntilImmersionFinished",
         "Localizable",
         {"%@%@", {std::string("1h"), std::string("2m")}}},
        {Resource::LiveActivity::complete(), "Complete", "LiveActivity", {"Complete", {}}},
        {Resource::LiveActivity::left(), "left", "LiveActivity", {"left", {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.resource.key, c.key);
        EXPECT_EQ(c.resource.table, c.table);
        EXPECT_EQ(c.resource.defaultValue, c.defaultValue);
        EXPECT_EQ(c.resource.bundle, BundleDescription{"Tavlio"});
        EXPECT_EQ(c.resource.comment, std::nullopt);
    }
}

TEST(LocalizedStrings, WithoutATextTheDefaultValueIsShown) {
    EXPECT_EQ(Resource::Answers::totalBeginner().resolved(), "total_beginner");
    // The default "%lld" formats to the bare number; the word "min" appears only once a table
    // supplies a text.
    EXPECT_EQ(Resource::Localizable::min(5).resolved(), "5");
    EXPECT_EQ(Resource::Localizable::timeLeftUntilImmersionFinished("1h", "2m").resolved(), "1h2m");
    EXPECT_EQ(Resource::Localizable::typeAMessage().resolved(), "Type a message...");
}

TEST(LocalizedStrings, ATableTextFormatsTheArguments) {
    ScopedTexts texts({{{"Answers", "total_beginner"}, "Total beginner"},
                       {{"Localizable", "%lld min"}, "%lld min"},
                       {{"Global", "IMMERSION_MODE"}, "%@ Immersion Mode"}});
    EXPECT_EQ(Resource::Answers::totalBeginner().resolved(), "Total beginner");
    EXPECT_EQ(Resource::Localizable::min(45).resolved(), "45 min");
    EXPECT_EQ(Resource::Global::immersionMode("Korean").resolved(), "Korean Immersion Mode");
    // The same key in another table is another text.
    EXPECT_EQ(Resource::LiveActivity::complete().resolved(), "Complete");
}

TEST(LocalizedStrings, ResourcesCarryTheCurrentLocaleAndCompareEqual) {
    const auto saved = Locale::preferredLanguages();
    Locale::setPreferredLanguages({"ko-KR"});
    const Resource first = Resource::Localizable::days();
    const Resource second = Resource::Localizable::days();
    // These checks must not end the test early, as an ASSERT would, or the languages set here
    // would leak into later tests.
    EXPECT_EQ(first.locale, "ko-KR");
    EXPECT_EQ(first, second);
    Locale::setPreferredLanguages({"en-US"});
    // The locale is taken when the accessor is called, so first still holds "ko-KR" and the two
    // differ by locale alone.
    EXPECT_NE(Resource::Localizable::days(), first);
    Locale::setPreferredLanguages(saved);
}

}  // namespace
}  // namespace localized_string_resource_tests
