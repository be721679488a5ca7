/*
 * Checks the Language value from four sides: its JSON string form, the display data derived from
 * it, its equality and hash, and the way it is picked from locale settings. A string that names
 * one of the four known languages becomes that case, and other strings are kept as an unsupported
 * value holding the original text. The tests that depend on the app or device locale first replace
 * the shared Locale hooks through LocaleScope, which resets them when it goes out of scope. Much
 * of the expected data describes fallbacks, so the tables mix ordinary input with empty,
 * differently cased and unknown text.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Codec/Codec.hpp"
#include "Foundation/Locale.hpp"
#include "Models/Users/Language.hpp"
#include "support/RecordTests.hpp"

namespace language_tests {
namespace {

// Restores the locale hooks after a test that changes them.
struct LocaleScope {
    // The second argument defaults to en, so a test that cares just about the app's localizations
    // can leave the device languages out.
    LocaleScope(std::vector<std::string> localizations, std::vector<std::string> languages = {"en"}) {
        Locale::setPreferredLocalizations(std::move(localizations));
        Locale::setPreferredLanguages(std::move(languages));
    }
    // Sets both hooks to en instead of the values found at construction. Scopes must therefore not
    // be nested: when an inner one ends, the outer one's settings are gone too.
    ~LocaleScope() {
        Locale::setPreferredLocalizations({"en"});
        Locale::setPreferredLanguages({"en"});
    }
};

TEST(Language, KnownCasesAndTheirProperties) {
    struct Case {
        Language language;
        std::string raw, code, shortLabel, flag;
        NaturalLanguage nl;
    };
    // The raw value is the name that travels in JSON, while the code is the short form. Japanese
    // has the code jp, not the ISO code ja, and this is why ja is treated as unknown in the tests
    // below.
    for (const Case& c :
         std::vector<Case>{{Language::korean(), "korean", "ko", "한", "🇰🇷", NaturalLanguage::korean},
                           {Language::english(), "english", "en", "En", "🇺🇸", NaturalLanguage::english},
                           {Language::chinese(), "chinese", "zh", "中", "🇨🇳", NaturalLanguage::simplifiedChinese},
                           {Language::japanese(), "japanese", "jp", "日", "🇯🇵", NaturalLanguage::japanese}}) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(c.language.rawValue(), c.raw);
        EXPECT_EQ(c.language.id(), c.raw);
        EXPECT_EQ(c.language.code(), c.code);
        EXPECT_EQ(c.language.shortLabel(), c.shortLabel);
        EXPECT_EQ(c.language.flagEmoji(), c.flag);
        EXPECT_EQ(c.language.nlLanguage(), c.nl);
        // The JSON text is built by putting quotes round the raw value, which works as long as no
        // raw value in the table needs escaping.
        EXPECT_EQ(codec::decode<Language>("\"" + c.raw + "\""), c.language);
        EXPECT_EQ(codec::encode(c.language), "\"" + c.raw + "\"");
        EXPECT_EQ(Language::fromRawValue(c.raw), c.language);
    }
    // Pins the order as well as the content. Unsupported values are not part of the list.
    EXPECT_EQ(Language::allCases(), (std::vector<Language>{Language::korean(), Language::english(), Language::chinese(),
                                                           Language::japanese()}));
}

TEST(Language, AnyOtherStringDecodesAsUnsupportedAndGoesBackUnchanged) {
    struct Case {
        std::string raw, shortLabel, flag;
    };
    // Matching is exact, so "Korean" with a capital is unsupported, and so is the empty string.
    // The short label is the first two characters with the first one capitalised: "français" gives
    // "Fr" and "" stays "". Some unsupported codes still have their own flag; the rest get the
    // speech bubble.
    for (const Case& c : std::vector<Case>{{"Korean", "Ko", "💬"},
                                           {"", "", "💬"},
                                           {"es", "Es", "🇪🇸"},
                                           {"pa", "Pa", "✨🇮🇳"},
                                           {"ta", "Ta", "🪔"},
                                           {"ja", "Ja", "🇯🇵"},
                                           {"français", "Fr", "💬"}}) {
        SCOPED_TRACE(c.raw);
        auto language = codec::decode<Language>("\"" + c.raw + "\"");
        EXPECT_EQ(language, Language::unsupported(c.raw));
        EXPECT_EQ(language.kind(), Language::Case::unsupported);
        EXPECT_EQ(codec::encode(language), "\"" + c.raw + "\"");
        EXPECT_EQ(language.code(), c.raw);
        EXPECT_EQ(language.shortLabel(), c.shortLabel);
        EXPECT_EQ(language.flagEmoji(), c.flag);
        EXPECT_EQ(language.nlLanguage(), NaturalLanguage::undetermined);
        EXPECT_TRUE(language.greetings().empty());
        // Decoding accepts these strings, but fromRawValue returns nothing for them, so it can be
        // used to tell a known language from an unsupported one.
        EXPECT_FALSE(Language::fromRawValue(c.raw));
    }
}

TEST(Language, NullOrNonStringFails) {
    // The four parts are a label, the JSON, the expected error kind and the path to the failing
    // value. The path is empty here because the value is the root of the document.
    expectDecodeFailure<Language>({"number", "1", "typeMismatch", ""});
    expectDecodeFailure<Language>({"object", "{}", "typeMismatch", ""});
    // A null under a required member is "value not found" for a String.
    try {
        (void)codec::decode<std::vector<Language>>("[\"korean\", null]");
        // Reached when decoding did not throw. Without it, a decoder that accepted the null would
        // let this test pass.
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::valueNotFound);
        EXPECT_EQ(error.expectedType(), "String");
    }
}

TEST(Language, EqualityAndHash) {
    EXPECT_EQ(Language::unsupported("es"), Language::unsupported("es"));
    EXPECT_NE(Language::unsupported("es"), Language::unsupported("ES"));
    // The kind takes part in equality, not just the text: both sides have the raw value "korean"
    // and still differ.
    EXPECT_NE(Language::unsupported("korean"), Language::korean());
    // The first spelling has one precomposed character, the second a plain c followed by a
    // combining cedilla. They are canonically equivalent in Unicode, so they must compare equal
    // although their bytes differ.
    EXPECT_EQ(Language::unsupported("fran\u00E7ais"), Language::unsupported("franc\u0327ais"));
    // Equal values must have equal hashes, or an unordered_set could hold both spellings as
    // separate entries. Hashing the raw bytes would break this.
    EXPECT_EQ(std::hash<Language>{}(Language::unsupported("fran\u00E7ais")),
              std::hash<Language>{}(Language::unsupported("franc\u0327ais")));
    std::unordered_set<Language> set{Language::korean(), Language::korean(), Language::unsupported("korean"),
                                     Language::unsupported("es"), Language::unsupported("es")};
    // Five values go in. The two Korean ones merge, the two "es" ones merge, and
    // unsupported("korean") stays separate, which leaves three.
    EXPECT_EQ(set.size(), 3u);
}

TEST(Language, FromCode) {
    struct Case {
        std::string code;
        std::optional<Language> expected;
    };
    // The first non-empty piece between hyphens decides: "ko-KR" gives ko, and "--en-US" gives en
    // once the leading hyphens are skipped. An underscore does not split, so "en_US" is compared
    // whole and fails. Case matters too, and "---" has no piece left to compare.
    for (const Case& c : std::vector<Case>{{"ko-KR", Language::korean()},
                                           {"zh-Hans", Language::chinese()},
                                           {"jp", Language::japanese()},
                                           {"en", Language::english()},
                                           {"-ko", Language::korean()},
                                           {"--en-US", Language::english()},
                                           {"ja", std::nullopt},
                                           {"ja-JP", std::nullopt},
                                           {"en_US", std::nullopt},
                                           {"EN", std::nullopt},
                                           {"", std::nullopt},
                                           {"---", std::nullopt}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Language::fromCode(c.code), c.expected);
    }
}

TEST(Language, AppLanguageFollowsTheFirstPreferredLocalization) {
    struct Case {
        std::vector<std::string> localizations;
        Language expected;
        std::string locale;
    };
    // Just the first localization counts: with fr before ko the answer is English, not Korean. The
    // locale still reports the unmatched entry, so "fr" pairs the English language with the locale
    // "fr". An empty list gives English and "en".
    for (const Case& c : std::vector<Case>{{{"ko", "en"}, Language::korean(), "ko"},
                                           {{"zh-Hans"}, Language::chinese(), "zh-Hans"},
                                           {{"ja"}, Language::english(), "ja"},
                                           {{"fr", "ko"}, Language::english(), "fr"},
                                           {{}, Language::english(), "en"}}) {
        SCOPED_TRACE(c.locale);
        // The scope needs a name to live until the end of the iteration. An unnamed temporary
        // would reset the hooks before the checks run.
        LocaleScope scope(c.localizations);
        EXPECT_EQ(Language::appLanguage(), c.expected);
        EXPECT_EQ(Language::appLocale(), c.locale);
    }
}

TEST(Language, DeviceLanguageAndPreferredKorean) {
    {
        // "kok" begins with ko but is another code, so it must not count as Korean. The device
        // language looks at this first entry and falls back to English, while preferredKorean
        // searches further and finds "ko-KR" in third place.
        LocaleScope scope({"en"}, {"kok", "fr-FR", "ko-KR"});
        EXPECT_EQ(Language::deviceLanguage(), Language::english());
        EXPECT_EQ(Language::preferredKorean(), Language::korean());
    }
    {
        // Script and region are ignored, so Traditional Chinese also maps to the one Chinese case.
        // Unlike the device language, preferredKorean has no fallback and returns nothing.
        LocaleScope scope({"en"}, {"zh-Hant-TW"});
        EXPECT_EQ(Language::deviceLanguage(), Language::chinese());
        EXPECT_EQ(Language::preferredKorean(), std::nullopt);
    }
    {
        LocaleScope scope({"en"}, {});
        EXPECT_EQ(Language::deviceLanguage(), Language::english());
    }
    EXPECT_EQ(Language::storeCountryLanguage("KR"), Language::korean());
    EXPECT_EQ(Language::storeCountryLanguage("US"), Language::english());
    // The country code is compared with its case, so lower-case "kr" takes the same English
    // fallback as "US" or a missing country.
    EXPECT_EQ(Language::storeCountryLanguage("kr"), Language::english());
    EXPECT_EQ(Language::storeCountryLanguage(std::nullopt), Language::english());
}

TEST(Language, NamesComeFromLocaleDataWithACapitalisedFallback) {
    {
        LocaleScope scope({"en"});
        EXPECT_EQ(Language::korean().localizedName(), "Korean");
        EXPECT_EQ(Language::chinese().localizedName(), "Chinese");
        // "jp" is no language code: the raw value, capitalised.
        EXPECT_EQ(Language::japanese().localizedName(), "Japanese");
        EXPECT_EQ(Language::unsupported("es").localizedName(), "Spanish");
        // The fallback capitalises both words, not just the first letter of the text.
        EXPECT_EQ(Language::unsupported("slow english").localizedName(), "Slow English");
        EXPECT_EQ(Language::unsupported("").localizedName(), "");
        EXPECT_EQ(Language::english().immersionModeTitle(), "English Immersion Mode");
        EXPECT_EQ(Language::korean().immersionModeActiveTitle(), "Korean Immersion Mode Active");
        EXPECT_EQ(Language::unsupported("es").immersionModeActiveTitle(), "Spanish Immersion Mode Active");
    }
    {
        // The name is written in the app's language, so English becomes a Korean word here. The
        // native name below is written in the language itself.
        LocaleScope scope({"ko"});
        EXPECT_EQ(Language::english().localizedName(), "영어");
    }
    EXPECT_EQ(Language::korean().nativeName(), "한국어");
    EXPECT_EQ(Language::english().nativeName(), "English");
    EXPECT_EQ(Language::japanese().nativeName(), "Japanese");
}

TEST(Language, Greetings) {
    // The size together with the first and last entries catches a greeting that was dropped or
    // added, or a list that was turned round.
    EXPECT_EQ(Language::korean().greetings().size(), 23u);
    EXPECT_EQ(Language::korean().greetings().front(), "좋은 아침");
    EXPECT_EQ(Language::korean().greetings().back(), "잘 잤어?");
    EXPECT_EQ(Language::english().greetings().size(), 18u);
    EXPECT_EQ(Language::english().greetings()[5], "English looks good on you");
    // A known language can have no greetings, so code that picks one must handle an empty list
    // first.
    EXPECT_TRUE(Language::chinese().greetings().empty());
    EXPECT_TRUE(Language::japanese().greetings().empty());
}

}  // namespace
}  // namespace language_tests
