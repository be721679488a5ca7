/*
 * These tests run the start-up configuration against a local service double and check what the
 * typed reads in Constants then return. The fixture serves a config body, builds a client on
 * temporary storage, runs configureRemoteConfig and waits for console output, while an observer
 * counts activation notifications. Values live in the static RemoteConfigStore, so the fixture
 * resets it before and after each test. A test that serves another minimum age has to set the
 * expected age before it configures, because the observer compares the two during the
 * notification.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Integrations/RemoteConfig.hpp"
#include "support/WaitUntil.hpp"
#include "Platform/Notifications.hpp"
#include "Tracking/RecordingTracker.hpp"
#include "Tracking/RemoteConfigKeys.hpp"
#include "service/ServiceDouble.hpp"

namespace remote_config_keys_tests {

using testing_support::settle;
using testing_support::waitUntil;

namespace {

class RemoteConfigKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        RemoteConfigStore::resetToDefaults();
        ASSERT_TRUE(storage.isValid());
        ASSERT_TRUE(service.listen());
        // The observer captures this, so TearDown has to remove it before the fixture is
        // destroyed.
        token = NotificationCenter::defaultCenter().addObserver(
            Notification::Name("remoteConfigDidActivate"), [this](const Notification& n) {
                ++notifications;
                EXPECT_EQ(n.object, nullptr);
                EXPECT_FALSE(n.userInfo.has_value());
                // Every key was visited before the notification.
                EXPECT_EQ(Constants::minimumAge(), expectedAgeAtNotification);
            });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(token);
        RemoteConfigStore::resetToDefaults();
    }

    // entries is the text of a JSON object and is spliced in unparsed, so the caller must pass
    // valid JSON. Starting from a QByteArray makes each + a concatenation.
    void serve(const char* entries) {
        service.setRoute(
            "GET", "/config",
            ServiceDouble::Response::json(QByteArray("{\"entries\":") + entries + ",\"state\":\"UPDATE\"}"));
    }

    // Runs the start-up configuration and waits for its last console line.
    std::vector<std::string> configure(Process::Env env = Process::Env::prod) {
        // Capture starts before the configuration does, so a line printed straight away is not
        // missed.
        ConsoleCapture console;
        // Each call replaces the client but keeps the storage directory, so a second call in one
        // test starts with whatever the first client left there.
        client = std::make_unique<RemoteConfig>(
            RemoteConfigOptions{service.url("/config").toString().toStdString(), storage.path()});
        configureRemoteConfig(*client, env);
        // EXPECT is used because the ASSERT macros need a function returning void. On a timeout
        // the test is marked failed and the possibly empty lines are still returned.
        EXPECT_TRUE(waitUntil([&] { return !console.lines.empty(); }));
        // The wait above ends at the first line; this pause lets further lines arrive, so that a
        // test can check the exact number.
        settle(50);
        return console.lines;
    }

    QTemporaryDir storage;
    ServiceDouble service;
    // Declared after storage and service, so it is destroyed before the directory and the server
    // it was given.
    std::unique_ptr<RemoteConfig> client;
    NotificationCenter::Token token = 0;
    int notifications = 0;
    // Starts at the default minimum age, 13.
    std::int64_t expectedAgeAtNotification = 13;
};

TEST_F(RemoteConfigKeysTest, KeysAreBuiltFromTheirExactNames) {
    EXPECT_EQ(codec::enumFromRawValue<RemoteConfigKeys>("minimumAge"), RemoteConfigKeys::minimumAge);
    EXPECT_EQ(codec::enumFromRawValue<RemoteConfigKeys>("MinimumAge"), std::nullopt);
    auto keys = codec::allCases<RemoteConfigKeys>();
    // The count and the two end cases pin the key list: adding or removing a key, or changing
    // which comes first or last, fails here.
    ASSERT_EQ(keys.size(), 17u);
    EXPECT_EQ(keys.front(), RemoteConfigKeys::updateAvailableVersion);
    EXPECT_EQ(keys.back(), RemoteConfigKeys::showSectionIntroVideos);
}

TEST_F(RemoteConfigKeysTest, DefaultsReadThroughTheSameReadsAsFetchedValues) {
    EXPECT_EQ(RemoteConfigStore::values().size(), 17u);
    EXPECT_EQ(Constants::updateAvailableVersion(), "0.0.0");
    EXPECT_EQ(Constants::updateMandatoryVersion(), "0.0.0");
    EXPECT_TRUE(Constants::updateAvailableFeatures().empty());
    EXPECT_EQ(Constants::openAIAPIKey(), "");
    EXPECT_FALSE(Constants::isUnderMaintenance());
    EXPECT_EQ(Constants::eligibleTargetLanguagesRaw(), std::vector<std::string>{"english"});
    EXPECT_EQ(Constants::eligibleTargetLanguages(), std::vector<Language>{Language::english()});
    EXPECT_EQ(Constants::eligiblePreferredLanguages(), std::vector<Language>{Language::korean()});
    EXPECT_EQ(Constants::eligibleTargetLanguageLevels(),
              (std::vector<LanguageLevel>{LanguageLevel::intermediate, LanguageLevel::upper_intermediate,
                                          LanguageLevel::advanced}));
    EXPECT_EQ(
        Constants::allTargetLanguageLevelsRaw(),
        (std::vector<std::string>{"beginner", "lower_intermediate", "intermediate", "upper_intermediate", "advanced"}));
    EXPECT_EQ(Constants::minimumAge(), 13);
    EXPECT_EQ(Constants::maxCallMinutesPerWeek(), 300);
    EXPECT_EQ(Constants::minMessagesToRegisterConversation(), 9);
    EXPECT_FALSE(Constants::simplifyAppForReview());
    EXPECT_FALSE(Constants::showOnboardingVideoSkipButton());
    EXPECT_FALSE(Constants::showLessonIntroLocationAndPeople());
    EXPECT_TRUE(Constants::showLessonCardCompletions());
    EXPECT_FALSE(Constants::showSectionIntroVideos());
}

TEST_F(RemoteConfigKeysTest, ActivationStoresEveryKeyThenNotifiesOnce) {
    // Lists travel as JSON text inside a JSON string. The raw literal keeps the backslashes, so
    // the inner quotes reach the client still escaped. Numbers and booleans are sent as strings
    // too.
    serve(R"({
        "updateAvailableVersion": "2.1.0",
        "updateAvailableFeatures": "[{\"systemImageName\":\"star\",\"title\":\"Faster\",\"description\":\"Quick\"},{\"title\":7}]",
        "openAIAPIKey": "sk-provider-secret",
        "isUnderMaintenance": "true",
        "eligibleTargetLanguages": "[\"english\",\"klingon\",\"korean\"]",
        "eligibleTargetLanguageLevels": "[\"advanced\",\"expert\"]",
        "minimumAge": "16",
        "maxCallMinutesPerWeek": "2.5",
        "showLessonCardCompletions": "false"
    })");
    expectedAgeAtNotification = 16;
    auto lines = configure();
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(lines.back(), "RC configured");

    EXPECT_EQ(Constants::updateAvailableVersion(), "2.1.0");
    EXPECT_EQ(Constants::updateMandatoryVersion(), "");  // the service holds none: its text is empty
    auto features = Constants::updateAvailableFeatures();
    // Two elements were served and one is read: the entry whose title is the number 7 is dropped
    // without losing the valid one beside it.
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0], (Feature{"star", "Faster", "Quick"}));
    EXPECT_TRUE(Constants::isUnderMaintenance());
    // The raw read keeps klingon, while the typed read below drops it and keeps the order of the
    // other two. The level list treats expert the same way.
    EXPECT_EQ(Constants::eligibleTargetLanguagesRaw(), (std::vector<std::string>{"english", "klingon", "korean"}));
    EXPECT_EQ(Constants::eligibleTargetLanguages(), (std::vector<Language>{Language::english(), Language::korean()}));
    EXPECT_EQ(Constants::eligibleTargetLanguageLevels(), std::vector<LanguageLevel>{LanguageLevel::advanced});
    EXPECT_EQ(Constants::minimumAge(), 16);
    // A fraction on an integer key reads the default.
    EXPECT_EQ(*RemoteConfigStore::values().at(RemoteConfigKeys::maxCallMinutesPerWeek).asDouble(), 2.5);
    EXPECT_EQ(Constants::maxCallMinutesPerWeek(), 300);
    EXPECT_FALSE(Constants::showLessonCardCompletions());
    // The provider key is never taken over.
    EXPECT_EQ(Constants::openAIAPIKey(), "");
    EXPECT_EQ(RemoteConfigStore::values().at(RemoteConfigKeys::openAIAPIKey), JSONValue(""));
    // A list key the service holds no JSON value for has no entry afterwards.
    EXPECT_FALSE(RemoteConfigStore::values().contains(RemoteConfigKeys::eligiblePreferredLanguages));
    EXPECT_FALSE(RemoteConfigStore::values().contains(RemoteConfigKeys::allTargetLanguageLevels));
    // With no entry in the store, the typed read falls back to the default, Korean.
    EXPECT_EQ(Constants::eligiblePreferredLanguages(), std::vector<Language>{Language::korean()});
}

TEST_F(RemoteConfigKeysTest, AFailedFetchPrintsTheErrorAndChangesNothing) {
    service.setRoute("GET", "/config", ServiceDouble::Response::empty(503));
    auto lines = configure();
    // Exactly one line also shows that the success line was not printed after the error.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("fetch failed"), std::string::npos) << lines[0];
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(Constants::minimumAge(), 13);
    // All 17 default entries are still there, whereas an activation removes list keys that have no
    // served value.
    EXPECT_EQ(RemoteConfigStore::values().size(), 17u);
}

TEST_F(RemoteConfigKeysTest, MinimumFetchIntervalIsZeroOnlyInDevelopment) {
    serve(R"({"minimumAge":"16"})");
    expectedAgeAtNotification = 16;
    configure(Process::Env::dev);
    // Zero lets the development client fetch again without waiting out an interval.
    EXPECT_EQ(client->settings().minimumFetchInterval, 0);
    configure(Process::Env::prod);
    // Compared with default-constructed settings, so the test holds whatever that default is.
    EXPECT_EQ(client->settings().minimumFetchInterval, RemoteConfigSettings{}.minimumFetchInterval);
}

TEST_F(RemoteConfigKeysTest, EachStartUpGivesTheClientNewSettings) {
    serve(R"({"minimumAge":"16"})");
    expectedAgeAtNotification = 16;
    // One client serves both passes, unlike configure(), which builds a new one each time and so
    // could not show a setting carried over.
    RemoteConfig same(RemoteConfigOptions{service.url("/config").toString().toStdString(), storage.path()});
    // The order matters: development leaves 0 in the client first, so the production pass fails if
    // the interval is not set back.
    for (auto [env, expected] : {std::pair{Process::Env::dev, 0.0},
                                 std::pair{Process::Env::prod, RemoteConfigSettings{}.minimumFetchInterval}}) {
        SCOPED_TRACE(std::string(rawValue(env)));
        // A new capture for each pass keeps the first pass's line from ending the second wait
        // early.
        ConsoleCapture console;
        configureRemoteConfig(same, env);
        ASSERT_TRUE(waitUntil([&] { return !console.lines.empty(); }));
        // A production start-up leaves the interval at the client's own default, whatever an
        // earlier start-up set.
        EXPECT_EQ(same.settings().minimumFetchInterval, expected);
    }
}

}  // namespace

}  // namespace remote_config_keys_tests
