/*
 * Runs an Updater against a local HTTP double that serves a JSON release feed, then reads back its
 * state, texts and presenting flag. Most tests follow one path: build a feed body, route it,
 * construct the updater with a current version, await its check, and only then look at the result.
 * A browser double records what would be opened, so a test can tell a refused download page from
 * an opened one. The last two tests do without the fixture and touch process-wide state instead,
 * an environment variable and the shared Updater, which they reset before ending.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "Config/Network.hpp"
#include "Mac/App/AppCommands.hpp"
#include "Mac/App/Updater.hpp"
#include "Tracking/RecordingTracker.hpp"
#include "service/ServiceDouble.hpp"
#include "service/TestBrowser.hpp"
#include "support/Await.hpp"
#include "support/FailingAtOnce.hpp"
#include "support/WaitUntil.hpp"

namespace updater_tests {
namespace {

using testing_support::await;
using Response = ServiceDouble::Response;

// Values go in unchecked, so the same helper builds good and malformed feeds. With empty notes the
// key is left out altogether, which makes a feed without notes the default case.
QByteArray feed(const QString& version, const QString& url = "https://tavlio.app/download", const QString& notes = "") {
    QJsonObject object{{"version", version}, {"url", url}};
    if (!notes.isEmpty()) object.insert("notes", notes);
    return QJsonDocument(object).toJson();
}

// GoogleTest builds a new fixture for each test, so the request and opened-page lists start empty
// and can be compared with exact counts.
class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        // What would go to the browser is only noted, so nothing is opened during tests.
        browser.follows = false;
    }
    // The updater gets the address, not the body: what it reads is whatever the route holds when
    // its check runs. Since each call sets the same path, await one updater's check before calling
    // this again.
    std::unique_ptr<Updater> updaterFor(const QByteArray& body, const std::string& current = "1.2.0",
                                        int status = 200) {
        server.setRoute("GET", "/feed.json", Response::json(body, status));
        return std::make_unique<Updater>(server.url("/feed.json"), current, Network::sharedSession());
    }
    ServiceDouble server;
    TestBrowser browser;
};

TEST_F(UpdaterTest, ComparesTheFeedsVersionWithThisBuild) {
    struct Case {
        const char* feedVersion;
        Updater::State expected;
    };
    // Parts compare as numbers, from the left. As text "1.10.0" would sort before "1.2.0", yet it
    // has to count as newer because 10 > 2; 1.1.9 is older despite its larger last part.
    for (const Case& c :
         {Case{"1.3.0", Updater::UpdateAvailable}, Case{"1.2.1", Updater::UpdateAvailable},
          Case{"2.0.0", Updater::UpdateAvailable}, Case{"1.2.0", Updater::UpToDate}, Case{"1.1.9", Updater::UpToDate},
          Case{"0.9.0", Updater::UpToDate}, Case{"1.10.0", Updater::UpdateAvailable}}) {
        SCOPED_TRACE(c.feedVersion);
        auto updater = updaterFor(feed(c.feedVersion, "https://tavlio.app/download", "Faster shelves."));
        await(updater->check(false));
        EXPECT_EQ(updater->state(), c.expected);
        EXPECT_TRUE(updater->presenting());
        EXPECT_EQ(updater->canDownload(), c.expected == Updater::UpdateAvailable);
        // Notes are served in every case, so empty ones here mean the updater withholds them when
        // there is nothing to install.
        EXPECT_EQ(updater->releaseNotes().isEmpty(), c.expected != Updater::UpdateAvailable);
    }
}

TEST_F(UpdaterTest, TellsThePersonWhatItFound) {
    auto newer = updaterFor(feed("1.3.0"));
    await(newer->check(false));
    EXPECT_EQ(newer->title(), "A new version of Tavlio is available!");
    EXPECT_TRUE(newer->message().contains("1.3.0"));
    EXPECT_TRUE(newer->message().contains("1.2.0"));

    auto same = updaterFor(feed("1.2.0"));
    await(same->check(false));
    EXPECT_EQ(same->title(), "You’re up to date!");
    EXPECT_TRUE(same->message().contains("1.2.0"));
}

TEST_F(UpdaterTest, MalformedFeedsFailWithAReason) {
    // Each body breaks the feed's form in its own way: no JSON, no object at the top, missing
    // members, a version without exactly three numeric parts, a download address that is not
    // https, or a member of the wrong type. Notes may be absent, but if present must be a string.
    for (const QByteArray& body :
         {QByteArray("not json"), QByteArray("[1]"), QByteArray("{}"), feed("1.3"), feed("one.two.three"),
          feed("1.3.0.1"), feed("1.3.0", "http://tavlio.app/download"), feed("1.3.0", "file:///etc/passwd"),
          feed("1.3.0", "not a url"), QByteArray(R"({"version": 130, "url": "https://tavlio.app/download"})"),
          QByteArray(R"({"version": "1.3.0", "url": "https://tavlio.app/download", "notes": 5})")}) {
        SCOPED_TRACE(body.toStdString());
        auto updater = updaterFor(body);
        await(updater->check(false));
        EXPECT_EQ(updater->state(), Updater::Failed);
        EXPECT_FALSE(updater->message().isEmpty());
        EXPECT_FALSE(updater->openDownloadPage());
    }
    EXPECT_TRUE(browser.opened.empty());
}

TEST_F(UpdaterTest, AnUnreachableOrRefusingFeedFails) {
    // The body is valid and far newer than 1.2.0, so only the status can make this check fail.
    auto refusing = updaterFor(feed("9.9.9"), "1.2.0", 503);
    await(refusing->check(false));
    EXPECT_EQ(refusing->state(), Updater::Failed);
    EXPECT_TRUE(refusing->message().contains("503"));
    EXPECT_EQ(refusing->title(), "Update Error");

    // Leading spaces are legal JSON whitespace, so the padded feed would still parse; its size is
    // the sole reason to reject it.
    server.setRoute("GET", "/huge.json", Response::json(QByteArray(Updater::kMaxFeedBytes * 2, ' ') + feed("9.9.9")));
    Updater oversized(server.url("/huge.json"), "1.2.0", Network::sharedSession());
    await(oversized.check(false));
    EXPECT_EQ(oversized.state(), Updater::Failed);
    EXPECT_EQ(oversized.message(), "The update feed is too large.");

    server.setRoute("GET", "/dropped.json", Response::dropped());
    Updater dropped(server.url("/dropped.json"), "1.2.0", Network::sharedSession());
    await(dropped.check(false));
    EXPECT_EQ(dropped.state(), Updater::Failed);

    const QString nowhere = testing_support::refusingAddress();
    // With an empty address the URL below would be just "/feed.json", and the check would fail
    // without ever trying to connect.
    ASSERT_FALSE(nowhere.isEmpty());
    Updater unreachable(QUrl(nowhere + "/feed.json"), "1.2.0", Network::sharedSession());
    await(unreachable.check(false));
    EXPECT_EQ(unreachable.state(), Updater::Failed);
}

TEST_F(UpdaterTest, OpensOnlyTheHttpsDownloadPageAndNothingElseRuns) {
    auto updater = updaterFor(feed("1.3.0", "https://tavlio.app/download?from=desktop"));
    EXPECT_FALSE(updater->openDownloadPage()) << "nothing is known before a check";
    await(updater->check(false));
    EXPECT_TRUE(updater->openDownloadPage());
    // A fatal assertion, because front() on an empty container is undefined.
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened.front(), QUrl("https://tavlio.app/download?from=desktop"));
    ASSERT_EQ(server.requests().size(), 1u) << "the feed is all it fetches";
    EXPECT_EQ(server.requests().front().method, "GET");
    EXPECT_EQ(server.requests().front().path, "/feed.json");
}

TEST_F(UpdaterTest, QuietChecksSpeakOnlyOfANewerVersion) {
    auto same = updaterFor(feed("1.2.0"));
    await(same->check(true));
    EXPECT_EQ(same->state(), Updater::UpToDate);
    EXPECT_FALSE(same->presenting());

    // A failed quiet check stays hidden too, unlike the same failure in a check made with false.
    auto broken = updaterFor("nonsense");
    await(broken->check(true));
    EXPECT_FALSE(broken->presenting());

    auto newer = updaterFor(feed("1.3.0"));
    await(newer->check(true));
    EXPECT_TRUE(newer->presenting());
}

TEST_F(UpdaterTest, WithoutAFeedItNeverAsksAnyone) {
    Updater updater(QUrl(), "1.2.0", Network::sharedSession());
    updater.start();
    await(updater.check(true));
    EXPECT_EQ(updater.state(), Updater::Idle);
    // Nothing is awaited here: without a feed the failure has to be in place by the time the call
    // returns.
    updater.checkForUpdates();
    EXPECT_TRUE(updater.presenting());
    EXPECT_EQ(updater.state(), Updater::Failed);
    EXPECT_EQ(updater.message(), "This copy of Tavlio does not check for updates.");
    EXPECT_TRUE(server.requests().empty());
}

TEST(UpdaterSettings, OnlyHttpsOrLoopbackFeedsAreUsed) {
    struct Case {
        const char* value;
        bool used;
    };
    // Plain http passes for the loopback host but not for a named one with the same path.
    for (const Case& c :
         {Case{"https://updates.tavlio.app/feed.json", true}, Case{"http://127.0.0.1:9/feed.json", true},
          Case{"http://updates.tavlio.app/feed.json", false}, Case{"file:///tmp/feed.json", false}, Case{"", false}}) {
        SCOPED_TRACE(c.value);
        // The variable changes between calls within one process, so the address has to be read
        // afresh each time rather than cached.
        qputenv("TAVLIO_UPDATE_FEED_URL", c.value);
        EXPECT_EQ(Updater::configuredFeedUrl().isEmpty(), !c.used);
    }
    qunsetenv("TAVLIO_UPDATE_FEED_URL");
    EXPECT_TRUE(Updater::configuredFeedUrl().isEmpty()) << "a default build checks nothing";
}

TEST(AppCommandsTest, CheckForUpdatesRaisesItsEventEveryTime) {
    ScopedRecordingTracker tracker;
    AppCommands commands(nullptr);
    commands.checkForUpdates();
    // The first call may already have the updater presenting; the second must still be tracked.
    commands.checkForUpdates();
    ASSERT_EQ(tracker->events.size(), 2u);
    for (const auto& event : tracker->events) {
        EXPECT_EQ(event.object, Track::TrackObject::application);
        EXPECT_EQ(event.action, "mac_check_for_updates_tapped");
        EXPECT_TRUE(event.properties.empty());
        EXPECT_FALSE(event.set.has_value());
        EXPECT_FALSE(event.setOnce.has_value());
    }
    EXPECT_TRUE(Updater::shared().presenting());
    // The shared updater outlives this test, so its presenting flag is put back for whatever runs
    // next.
    Updater::shared().setPresenting(false);
}

}  // namespace
}  // namespace updater_tests
