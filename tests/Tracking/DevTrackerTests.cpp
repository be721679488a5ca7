/*
 * Checks the tracker used in development, which answers a call with at most one console line
 * naming it, and how the shared tracker is chosen. The shared tracker is process-wide, so tests
 * that expect the development one first pass nullptr to setShared, which brings it back. The
 * recording tracker takes its place for as long as its scope lasts.
 */
#include <gtest/gtest.h>

#include "Config/Process.hpp"
#include "Integrations/ProductAnalytics.hpp"
#include "Tracking/DevTracker.hpp"
#include "Tracking/RecordingTracker.hpp"

namespace dev_tracker_tests {
namespace {

TEST(DevTrackerTest, EachCallPrintsItsNameAndSendsNothing) {
    DevTracker tracker;
    struct Case {
        const char* line;  // nullptr: prints nothing
        std::function<void()> call;
    };
    bool callbackRan = false;
    // The lookups answer without a service: an experiment has no variant, while the feature flag
    // asked for here counts as enabled.
    const std::vector<Case> cases{
        {"track(_:_:properties:set:setOnce:)",
         [&] {
             tracker.track(Track::TrackObject::account, "login", {{"platform", JSONValue("macos")}}, {}, {});
         }},
        {"track(_:_:properties:set:setOnce:)", [&] { tracker.track(Track::TrackObject::application, "opened"); }},
        {"identify(id:name:email:properties:)", [&] { tracker.identify("u1", "Ann", "a@b.c", std::nullopt); }},
        {"setUserProperties(properties:)",
         [&] {
             tracker.setUserProperties({{"plan", "free"}});
         }},
        {"treatment(forExp:)", [&] { EXPECT_EQ(tracker.treatment(Track::Experiment::POOPlusType), std::nullopt); }},
        {"isFeatureEnabled(_:)", [&] { EXPECT_TRUE(tracker.isFeatureEnabled(Track::FeatureFlag::smsUseBird)); }},
        {"reset()", [&] { tracker.reset(); }},
        {"flush()", [&] { tracker.flush(); }},
        {"reloadFlags(callback:)", [&] { tracker.reloadFlags([&] { callbackRan = true; }); }},
        {"crash(domain:code:description:userInfo:)", [&] { tracker.crash(Track::CrashDomain::app); }},
        {nullptr, [&] { tracker.endSession(); }},
        {nullptr, [&] { tracker.startSession(); }},
        {nullptr, [&] { tracker.setOptIn(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "silent");
        // A capture per call keeps the lines apart, so a call that printed twice would fail the
        // count of one.
        ConsoleCapture console;
        c.call();
        if (!c.line) {
            EXPECT_TRUE(console.lines.empty());
            continue;
        }
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_EQ(console.lines[0], std::string("Development: Ignored event: ") + c.line);
    }
    // reloadFlags drops its callback, so code that waits for the callback would never continue
    // under this tracker.
    EXPECT_FALSE(callbackRan);
}

TEST(TrackTest, TheSharedTrackerStartsAsTheDevelopmentTracker) {
    Track::setShared(nullptr);
    EXPECT_NE(dynamic_cast<DevTracker*>(&Track::shared()), nullptr);
    ConsoleCapture console;
    Track::shared().track(Track::TrackObject::account, "login");
    EXPECT_EQ(console.lines,
              std::vector<std::string>{"Development: Ignored event: track(_:_:properties:set:setOnce:)"});
}

TEST(TrackTest, TheConvenienceFormPassesEmptyPropertiesAndAbsentPersonProperties) {
    ScopedRecordingTracker recorder;
    // The short form goes through the shared tracker, which the recorder has replaced, so the
    // event shows what defaults were filled in.
    Track::shared().track(Track::TrackObject::application, "mac_check_for_updates_tapped");
    ASSERT_EQ(recorder->events.size(), 1u);
    EXPECT_TRUE(recorder->events[0].properties.empty());
    EXPECT_FALSE(recorder->events[0].set.has_value());
    EXPECT_FALSE(recorder->events[0].setOnce.has_value());
}

TEST(TrackTest, APreviewLaunchKeepsTheDevelopmentTrackerAndSetsUpNoClient) {
    Track::setShared(nullptr);
    ProductAnalytics::setShared(nullptr);
    // The runtime is process-wide; it is saved here and put back right after the launch step, so
    // later tests do not run as previews.
    const Process::Runtime decided = Process::runtime();
    Process::setRuntime(Process::Runtime::previews);
    Track::installForLaunch();
    Process::setRuntime(decided);
    EXPECT_NE(dynamic_cast<DevTracker*>(&Track::shared()), nullptr);
    EXPECT_EQ(ProductAnalytics::shared(), nullptr);
}

}  // namespace
}  // namespace dev_tracker_tests
