/*
 * Checks how remote configuration values are read, fetched, activated and stored. The value tests
 * need no network; the others run a client against a local HTTP double and a temporary directory,
 * with the fixture's fetch turning the asynchronous callback into a returned outcome. Activated
 * values outlive the client on disk, so a second client without an endpoint shows exactly what was
 * stored. The minimum fetch interval decides whether a fetch reaches the service, so tests that
 * count or replace answers set it to 0 first.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "Config/AtomicFile.hpp"
#include "Integrations/RemoteConfig.hpp"
#include "support/WaitUntil.hpp"
#include "service/ServiceDouble.hpp"

namespace remote_config_tests {

using testing_support::settle;
using testing_support::waitUntil;

namespace {

TEST(RemoteConfigValueTest, ReadsTextAndJsonValuesInFourWays) {
    struct Case {
        const char* name;
        RemoteConfigValue value;
        std::string text;
        bool boolean;
        JSONValue number;
        std::optional<JSONValue> json;
    };
    // The reading depends on the type as well as the content. The text "true" is a true boolean
    // but the number 0, while JSON true is the number 1; the text "13" is not true, while the JSON
    // number 300 is. jsonValue parses text, so "13" gives 13 but "1.4.0" and "YES" give nullopt. A
    // missing value reads as empty, false and 0 instead of failing.
    const std::vector<Case> cases{
        {"absent", RemoteConfigValue(), "", false, JSONValue(0), std::nullopt},
        {"text true", RemoteConfigValue(JSONValue("true")), "true", true, JSONValue(0), JSONValue(true)},
        {"text YES", RemoteConfigValue(JSONValue("YES")), "YES", true, JSONValue(0), std::nullopt},
        {"text 0", RemoteConfigValue(JSONValue("0")), "0", false, JSONValue(0), JSONValue(0)},
        {"text integer", RemoteConfigValue(JSONValue("13")), "13", false, JSONValue(13), JSONValue(13)},
        {"text decimal", RemoteConfigValue(JSONValue("2.5")), "2.5", false, JSONValue(2.5), JSONValue(2.5)},
        {"text list", RemoteConfigValue(JSONValue(R"(["english","korean"])")), R"(["english","korean"])", false,
         JSONValue(0), JSONValue::array({"english", "korean"})},
        {"plain text", RemoteConfigValue(JSONValue("1.4.0")), "1.4.0", false, JSONValue(0), std::nullopt},
        {"JSON bool", RemoteConfigValue(JSONValue(true)), "true", true, JSONValue(1), JSONValue(true)},
        {"JSON number", RemoteConfigValue(JSONValue(300)), "300", true, JSONValue(300), JSONValue(300)},
        {"JSON list", RemoteConfigValue(JSONValue::array({"a"})), R"(["a"])", false, JSONValue(0),
         JSONValue::array({"a"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.stringValue(), c.text);
        EXPECT_EQ(c.value.boolValue(), c.boolean);
        EXPECT_EQ(c.value.numberValue(), c.number);
        EXPECT_EQ(c.value.jsonValue(), c.json);
    }
}

class RemoteConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(storage.isValid());
        ASSERT_TRUE(service.listen());
        // The number, the boolean and the list all arrive as strings, so the tests below also go
        // through the text conversions of RemoteConfigValue.
        service.setRoute(
            "GET", "/config",
            ServiceDouble::Response::json(
                R"({"entries":{"minimumAge":"16","isUnderMaintenance":"true","eligibleTargetLanguages":"[\"english\"]"},"state":"UPDATE"})"));
    }

    RemoteConfigOptions options(bool withEndpoint = true) const {
        return {withEndpoint ? service.url("/config").toString().toStdString() : std::string(), storage.path()};
    }

    // The status holds a meaningful value only once done is true; before that it is just
    // zero-initialised.
    struct Outcome {
        bool done = false;
        RemoteConfigFetchStatus status{};
        std::optional<std::string> error;
        bool onMainThread = false;
    };

    // The callback writes into a local, so this has to wait for it before returning. EXPECT is
    // used because GoogleTest's ASSERT macros return without a value and do not compile in a
    // function that returns one. The thread is noted inside the callback, the one place where it
    // can be observed.
    Outcome fetch(RemoteConfig& config) {
        Outcome outcome;
        config.fetchAndActivate([&](RemoteConfigFetchStatus status, std::optional<std::string> error) {
            outcome = {true, status, std::move(error), QThread::currentThread() == qApp->thread()};
        });
        EXPECT_TRUE(waitUntil([&] { return outcome.done; }));
        return outcome;
    }

    QTemporaryDir storage;
    ServiceDouble service;
};

TEST_F(RemoteConfigTest, FetchAndActivateMakesValuesReadableAndKeepsThemOnDisk) {
    {
        RemoteConfig config(options());
        config.setSettings({0});
        // Nothing is readable before the first activation, so the values checked below must come
        // from this fetch.
        EXPECT_FALSE(config.configValue("minimumAge").isPresent());
        Outcome outcome = fetch(config);
        EXPECT_EQ(outcome.status, RemoteConfigFetchStatus::successFetchedFromRemote);
        EXPECT_FALSE(outcome.error.has_value());
        EXPECT_TRUE(outcome.onMainThread);
        EXPECT_EQ(config.configValue("minimumAge").numberValue(), JSONValue(16));
        EXPECT_TRUE(config.configValue("isUnderMaintenance").boolValue());
        EXPECT_EQ(config.configValue("eligibleTargetLanguages").jsonValue(), JSONValue::array({"english"}));
        ASSERT_EQ(service.requests().size(), 1u);
        EXPECT_EQ(service.requests()[0].method, "GET");
    }
    // The next launch reads the last activated values before (or without) fetching.
    RemoteConfig restarted(options(false));
    // This client has no endpoint to ask, which leaves the disk as the only source.
    EXPECT_EQ(restarted.configValue("minimumAge").stringValue(), "16");
}

// A file that cannot be opened gives the same empty string as an empty file, so a caller looking
// for the absence of some text should first make sure that there is text.
std::string fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

TEST_F(RemoteConfigTest, AProviderKeyIsDroppedBeforeAnythingIsStored) {
    service.setRoute("GET", "/config",
                     ServiceDouble::Response::json(
                         R"({"entries":{"openAIAPIKey":"sk-provider-secret-1","clientSecret":"cs-provider-secret-2",)"
                         R"("minimumAge":"16"},"state":"UPDATE"})"));
    const QString valuesFile = storage.filePath("values.json");
    {
        RemoteConfig config(options());
        config.setSettings({0});
        ASSERT_EQ(fetch(config).status, RemoteConfigFetchStatus::successFetchedFromRemote);
        EXPECT_FALSE(config.configValue("openAIAPIKey").isPresent());
        EXPECT_FALSE(config.configValue("clientSecret").isPresent());
        EXPECT_EQ(config.configValue("minimumAge").stringValue(), "16");
    }
    const std::string stored = fileText(valuesFile);
    // Guards the two checks after it: they would also pass on a missing or empty file. The
    // harmless entry must have been written while the other two were filtered out.
    ASSERT_NE(stored.find("minimumAge"), std::string::npos);
    EXPECT_EQ(stored.find("sk-provider-secret-1"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("cs-provider-secret-2"), std::string::npos) << stored;

    // A values file that an earlier build wrote with the key in it loses the key at the next
    // start, on disk as well as in memory.
    ASSERT_TRUE(AtomicFile::write(valuesFile, R"({"active":{"openAIAPIKey":"sk-old-secret","minimumAge":"15"},)"
                                              R"("fetched":{"openAIAPIKey":"sk-old-secret"},"fetchedIsNew":false})"));
    // Without an endpoint no fetch can rewrite the file, so the constructor alone has to clean
    // both the active and the fetched values and save the result.
    RemoteConfig restarted(options(false));
    EXPECT_FALSE(restarted.configValue("openAIAPIKey").isPresent());
    EXPECT_EQ(restarted.configValue("minimumAge").stringValue(), "15");
    EXPECT_EQ(fileText(valuesFile).find("sk-old-secret"), std::string::npos);
}

TEST_F(RemoteConfigTest, MinimumFetchIntervalThrottlesTheNetwork) {
    RemoteConfig config(options());
    config.setSettings({3600});
    EXPECT_EQ(fetch(config).status, RemoteConfigFetchStatus::successFetchedFromRemote);
    // Still a success, only from another source: within the interval of 3600 the earlier answer is
    // used again and the request count stays at 1. Setting the interval to 0 on the same object
    // takes effect at the next fetch and brings the count to 2.
    EXPECT_EQ(fetch(config).status, RemoteConfigFetchStatus::successUsingPreFetchedData);
    EXPECT_EQ(service.requests().size(), 1u);
    config.setSettings({0});
    EXPECT_EQ(fetch(config).status, RemoteConfigFetchStatus::successFetchedFromRemote);
    EXPECT_EQ(service.requests().size(), 2u);
}

TEST_F(RemoteConfigTest, FailedFetchesReportAnErrorAndKeepTheActiveValues) {
    RemoteConfig config(options());
    config.setSettings({0});
    // The failures need something to preserve; without this first success the check for "16" in
    // the loop would have nothing to find.
    ASSERT_EQ(fetch(config).status, RemoteConfigFetchStatus::successFetchedFromRemote);
    // Well-formed JSON without entries counts as a failure too, otherwise such an answer would
    // replace the active values with nothing.
    const std::vector<std::pair<const char*, ServiceDouble::Response>> failures{
        {"server error", ServiceDouble::Response::empty(500)},
        {"not JSON", ServiceDouble::Response::json("<html>")},
        {"no entries", ServiceDouble::Response::json(R"({"something":"else"})")},
        {"dropped", ServiceDouble::Response::dropped()},
    };
    for (const auto& [name, response] : failures) {
        SCOPED_TRACE(name);
        service.setRoute("GET", "/config", response);
        Outcome outcome = fetch(config);
        EXPECT_EQ(outcome.status, RemoteConfigFetchStatus::error);
        EXPECT_TRUE(outcome.error.has_value());
        EXPECT_TRUE(outcome.onMainThread);
        EXPECT_EQ(config.configValue("minimumAge").stringValue(), "16");
    }
}

TEST_F(RemoteConfigTest, WithoutEndpointFetchFailsQuietlyAndSendsNothing) {
    // No endpoint, plain http to a remote name, and a scheme that is not HTTP. All three must
    // still complete the callback with an error, as fetch waits for it.
    for (const char* endpoint : {"", "http://config.example.com/config", "file:///etc/passwd"}) {
        SCOPED_TRACE(endpoint);
        RemoteConfig config({endpoint, storage.path()});
        Outcome outcome = fetch(config);
        EXPECT_EQ(outcome.status, RemoteConfigFetchStatus::error);
        EXPECT_TRUE(outcome.error.has_value());
    }
    settle();
    EXPECT_TRUE(service.requests().empty());
}

}  // namespace

}  // namespace remote_config_tests
