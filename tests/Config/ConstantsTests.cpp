/*
 * Pins the application's constants: values chosen by environment, service identifiers, web
 * addresses, language path prefixes, fixed texts and the parsing of system versions. Most values
 * are checked by form or by how they relate to one another, so a setting can change as long as its
 * shape holds. The last two tests cover the device identifier, which is created on first request,
 * kept in a defaults store and read back from there afterwards.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "Config/Constants.hpp"
#include "Config/ServiceSettings.hpp"
#include "Config/UserDefaults.hpp"
#include "Models/Users/Language.hpp"

namespace constants_tests {
namespace {
// The pattern has to cover the whole text. Without anchoring, a key with extra characters around a
// valid part would pass.
bool matches(const std::string& text, const char* pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern))
        .match(QString::fromStdString(text))
        .hasMatch();
}
}  // namespace

TEST(Constants, EnvironmentSelectsEachForm) {
    EXPECT_EQ(Constants::analyticsApiKey(Process::Env::prod), ServiceSettings::analyticsApiKeyProd);
    EXPECT_EQ(Constants::analyticsApiKey(Process::Env::dev), ServiceSettings::analyticsApiKeyDev);
    // The two keys have to differ, or the checks above could not show that the argument selects
    // between them.
    EXPECT_NE(Constants::analyticsApiKey(Process::Env::prod), Constants::analyticsApiKey(Process::Env::dev));
    EXPECT_EQ(Constants::analyticsApiKey(), Constants::analyticsApiKey(Process::Env::prod)) << "this build is prod";
    EXPECT_NE(Constants::environmentServiceId(Process::Env::prod), Constants::environmentServiceId(Process::Env::dev));
    EXPECT_NE(Constants::voiceServiceUrl(Process::Env::prod), Constants::voiceServiceUrl(Process::Env::dev));
    // Leaving out the argument gives the production address, as with the analytics key above.
    EXPECT_EQ(Constants::voiceServiceUrl(), Constants::voiceServiceUrl(Process::Env::prod));
}

TEST(Constants, DefaultSettingsHaveTheirForms) {
    // Both environments have to satisfy the same patterns, so neither setting can be left empty or
    // malformed.
    for (auto env : {Process::Env::prod, Process::Env::dev}) {
        SCOPED_TRACE(std::string(rawValue(env)));
        EXPECT_TRUE(matches(Constants::analyticsApiKey(env), "[a-z0-9]{3}_[A-Za-z0-9]{43}"));
        EXPECT_TRUE(matches(Constants::environmentServiceId(env), "[a-z0-9]{25}"));
        EXPECT_TRUE(matches(Constants::voiceServiceUrl(env), "wss://.+"));
    }
    EXPECT_TRUE(matches(Constants::appGroupId(), "group\\..+"));
    EXPECT_TRUE(matches(Constants::crashReportingDsn(), "https://[0-9a-f]{32}@[a-z0-9.-]+/[0-9]+"));
    EXPECT_TRUE(matches(Constants::authCallbackIdentifier(), "[a-z0-9.]+\\.auth"));
    EXPECT_TRUE(matches(Constants::socialAppId(), "[0-9]{15}"));
    EXPECT_TRUE(matches(Constants::appStoreId(), "[0-9]{10}"));
}

TEST(Constants, Addresses) {
    // Paths are appended with their own leading slash, as in site + "/en/privacy", so a trailing
    // slash here would double it.
    EXPECT_EQ(Constants::websiteUrl().back() == '/', false);
    EXPECT_EQ(Constants::websiteLink().toString().toStdString(), Constants::websiteUrl());
    EXPECT_TRUE(Constants::websiteLink().isValid());
    EXPECT_EQ(Constants::appStoreUrl().scheme(), "https");
    EXPECT_TRUE(Constants::appStoreUrl().path().endsWith(QString::fromStdString("/app/id" + Constants::appStoreId())));
    EXPECT_EQ(Constants::mailtoUrl().toString(), "mailto://");
    EXPECT_EQ(Constants::gmailUrl().toString(), "googlegmail://");
    // This address carries no scheme, so the whole text is compared instead of a host and a path.
    EXPECT_EQ(Constants::instagramUrl().toString().toStdString(), "instagram.com/" + Constants::instagramHandle());
    EXPECT_TRUE(Constants::redditUrl().toString().endsWith(QString::fromStdString("/" + Constants::redditPath())));
    EXPECT_TRUE(Constants::redditPath().starts_with("r/"));
    // The last path segment has to end in 32 hexadecimal digits, with or without a readable title
    // before them.
    EXPECT_TRUE(QRegularExpression("/[^/]*[0-9a-f]{32}$").match(Constants::notesPageUrl().path()).hasMatch());
    EXPECT_TRUE(Constants::notesPageUrl().hasQuery());
    // The test run has no translations, so the interface language is English.
    const QString site = QString::fromStdString(Constants::websiteUrl());
    EXPECT_EQ(Constants::privacyUrl().toString(), site + "/en/privacy");
    EXPECT_EQ(Constants::termsUrl().toString(), site + "/en/terms");
    EXPECT_EQ(Constants::youtubeVideosUrl().toString(), site + "/en/youtube-videos");
}

TEST(Constants, LocalePathPrefix) {
    // Korean is the language without a prefix. Japanese uses "/jp", not the ISO code "ja", and an
    // unsupported language puts its own name in the path.
    const struct {
        Language language;
        const char* expected;
    } cases[] = {
        {Language::korean(), ""},
        {Language::english(), "/en"},
        {Language::chinese(), "/zh"},
        {Language::japanese(), "/jp"},
        {Language::unsupported("spanish"), "/spanish"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Constants::localePathPrefix(c.language), c.expected);
    }
    // Without an argument the prefix follows the current interface language.
    EXPECT_EQ(Constants::localePathPrefix(), Constants::localePathPrefix(Language::appLanguage()));
}

TEST(Constants, TextsAndLists) {
    const auto& emojis = Constants::reactionEmojis();
    // A fatal check, because the access to index 10 below would be out of range in a shorter list.
    ASSERT_EQ(emojis.size(), 12u);
    EXPECT_EQ(emojis.front(), "\U0001F44F");
    EXPECT_EQ(emojis[10], "\u2B50\uFE0F") << "the star carries the presentation selector";
    EXPECT_EQ(emojis.back(), "\U0001F525");
    EXPECT_EQ(Constants::studyClubName(), "Study Club");
    EXPECT_EQ(Constants::studyClubChatName(), "study club chat");
    EXPECT_EQ(Constants::localizedAppName(), Constants::appDisplayName());
    EXPECT_EQ(Constants::splashName, "splash");
    EXPECT_TRUE(Constants::emptyText.empty());
    EXPECT_EQ(HomeLayout::measures, (std::array<double, 5>{60, 18, 25, 60, 40}));
}

TEST(Constants, OperatingSystemVersion) {
    // Absent parts count as zero, so "12" gives 12.0.0. A fourth number is dropped, as is what
    // follows the hyphen in "6.1.0-18-amd64", and text without a number gives 0.0.0.
    const struct {
        const char* text;
        Constants::OperatingSystemVersion expected;
    } cases[] = {
        {"12", {12, 0, 0}},     {"14.2.1", {14, 2, 1}}, {"6.1.0-18-amd64", {6, 1, 0}},
        {"1.2.3.4", {1, 2, 3}}, {"unknown", {0, 0, 0}}, {"", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Constants::parseOperatingSystemVersion(c.text), c.expected);
    }
}

TEST(Constants, DeviceIdIsCreatedOnceAndSurvivesRelaunches) {
    QTemporaryDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "defaults.json";
    std::string first;
    {
        // Each store lives in its own block and is gone before the next one opens the same file,
        // so an identifier found later must have come from disk.
        UserDefaults store(file);
        first = Constants::deviceId(store);
        EXPECT_TRUE(matches(first, "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")) << first;
        EXPECT_EQ(store.string("macDeviceId"), first);
        // A second request returns the stored identifier and does not create another.
        EXPECT_EQ(Constants::deviceId(store), first);
    }
    {
        UserDefaults relaunched(file);
        EXPECT_EQ(Constants::deviceId(relaunched), first);
        // Removing the key stands for wiped defaults. The removal has to reach the file, or the
        // next store would still find the first identifier.
        relaunched.remove("macDeviceId");
    }
    UserDefaults afterWipe(file);
    const std::string second = Constants::deviceId(afterWipe);
    EXPECT_NE(second, first);
    // 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(second.size(), 36u);
}

TEST(Constants, MacDeviceIdUsesTheStandardStore) {
    const std::string& id = Constants::macDeviceId();
    // When the standard store holds an identifier it has to be this one; an absent key is
    // accepted.
    EXPECT_EQ(UserDefaults::standard().string("macDeviceId").value_or(id), id);
    // Comparing addresses shows that both calls return the same string object, so callers may hold
    // on to the reference.
    EXPECT_EQ(&Constants::macDeviceId(), &id);
}
}  // namespace constants_tests
