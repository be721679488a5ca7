/*
 * Drives the analytics client against a local HTTP double and a temporary directory, and judges it
 * by the requests the double recorded and by the client's own queue. A typical test takes the
 * fixture's config, constructs a client, captures events, calls flush and waits until the queue
 * empties, a failure is signalled or a callback has run. A restart is played by constructing
 * another client over the same storage directory, so what it knows at that point came from disk.
 * Routes and the request log are shared by the clients of one test, so a route has to be set
 * before the send it should affect.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Integrations/ProductAnalytics.hpp"
#include "support/WaitUntil.hpp"
#include "service/ServiceDouble.hpp"

namespace product_analytics_tests {

using testing_support::jsonBody;
using testing_support::settle;
using testing_support::waitUntil;

namespace {

// GoogleTest builds a new fixture for each test, so the directory, the routes and the request log
// start fresh. Clients are locals of the test bodies and are therefore destroyed before the
// service and the directory they use.
class ProductAnalyticsTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running at all. The two routes are the
    // friendly defaults; a test that needs another answer calls setRoute again for the same method
    // and path.
    void SetUp() override {
        ASSERT_TRUE(storage.isValid());
        ASSERT_TRUE(service.listen());
        service.setRoute("POST", "/batch/", ServiceDouble::Response::json(R"({"status":1})"));
        service.setRoute("POST", "/decide/", ServiceDouble::Response::json(R"({"featureFlags":{}})"));
    }

    // These values keep the client quiet until a test asks for something: no flag request at
    // start, and a threshold of 100 that no test reaches unless it lowers it. Without the first,
    // the test that counts exactly one /decide/ request would see another. Two configs made in one
    // test share the storage path, which is what makes restarts work. With withHost false the host
    // is empty and the client works locally.
    ProductAnalyticsConfig config(bool withHost = true) const {
        ProductAnalyticsConfig c;
        c.apiKey = "phc_test_project";
        c.host = withHost ? service.baseUrl().toString().toStdString() : std::string();
        c.preloadFeatureFlags = false;
        c.flushIntervalMs = 0;
        c.flushAt = 100;
        c.storageDirectory = storage.path();
        c.appVersion = "1.2.3";
        return c;
    }

    // Batches and flag requests land in one log, so they are separated by path here, in order of
    // arrival. The result holds copies and stays valid after clearRequests.
    std::vector<ServiceDouble::Request> requestsTo(const QString& path) const {
        std::vector<ServiceDouble::Request> out;
        for (const auto& request : service.requests())
            if (request.path == path) out.push_back(request);
        return out;
    }

    // Every event of every batch received, in order.
    std::vector<JSONValue> sentEvents() const {
        std::vector<JSONValue> events;
        for (const auto& request : requestsTo("/batch/")) {
            // The body needs a name of its own: find returns a pointer into it, and the loop below
            // would walk freed memory if the parsed value were a temporary inside the loop header.
            const JSONValue body = jsonBody(request);
            for (const auto& event : body.find("batch")->asArray()) events.push_back(event);
        }
        return events;
    }

    QTemporaryDir storage;
    ServiceDouble service;
};

TEST_F(ProductAnalyticsTest, BatchCarriesEventsWithSuperPropertiesAndPersonProperties) {
    ProductAnalytics analytics(config());
    analytics.registerProperties({{"env", "prod"}, {"version", "1.2.3"}, {"shadowed", "super"}});
    analytics.capture("account-login", {{"platform", "macos"}, {"shadowed", "event"}},
                      JSONValue::Object{{"plan", "free"}}, JSONValue::Object{{"first_seen", "today"}});
    analytics.capture("application-opened");
    analytics.flush();
    // Events stay queued while their batch is unanswered and after a retryable failure, so an
    // empty queue means the service has accepted them and its log can be read.
    ASSERT_TRUE(waitUntil([&] { return analytics.queuedCount() == 0; }));

    auto batches = requestsTo("/batch/");
    // Two events are far below the threshold of 100, so the single flush accounts for the one
    // batch. ASSERT rather than EXPECT, since the lines below index into it.
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].method, "POST");
    EXPECT_EQ(batches[0].header("Content-Type"), "application/json");
    JSONValue body = jsonBody(batches[0]);
    EXPECT_EQ(*body.find("api_key"), JSONValue("phc_test_project"));
    ASSERT_EQ(body.find("batch")->asArray().size(), 2u);

    const JSONValue& first = body.find("batch")->asArray()[0];
    EXPECT_EQ(*first.find("event"), JSONValue("account-login"));
    // Nobody has been identified yet, so the anonymous id serves as the distinct id.
    EXPECT_EQ(*first.find("distinct_id"), JSONValue(analytics.anonymousId()));
    EXPECT_TRUE(first.find("uuid")->isString());
    EXPECT_TRUE(first.find("timestamp")->isString());
    const JSONValue& properties = *first.find("properties");
    EXPECT_EQ(*properties.find("platform"), JSONValue("macos"));
    EXPECT_EQ(*properties.find("env"), JSONValue("prod"));
    EXPECT_EQ(*properties.find("version"), JSONValue("1.2.3"));
    EXPECT_EQ(*properties.find("shadowed"), JSONValue("event"));  // an event's own property wins
    EXPECT_EQ(*properties.find("$set"), JSONValue::object({{"plan", "free"}}));
    EXPECT_EQ(*properties.find("$set_once"), JSONValue::object({{"first_seen", "today"}}));
    EXPECT_EQ(*properties.find("$session_id"), JSONValue(analytics.sessionId()));

    const JSONValue& second = body.find("batch")->asArray()[1];
    EXPECT_EQ(*second.find("event"), JSONValue("application-opened"));
    // The second capture passed no person properties; the key is then left out altogether instead
    // of being sent as an empty object.
    EXPECT_EQ(second.find("properties")->find("$set"), nullptr);
}

TEST_F(ProductAnalyticsTest, IdentifySendsIdentifyEventAndLaterEventsBelongToThePerson) {
    ProductAnalytics analytics(config());
    // Read before identify and reset, because it is the reference for both: the identify event
    // must carry it to link the earlier events to the person, and reset must replace it.
    const std::string anonymous = analytics.anonymousId();
    analytics.identify("user-42", JSONValue::Object{{"email", "a@b.c"}}, JSONValue::Object{{"cpp_slug", "orvek"}});
    analytics.capture("lesson-played");
    analytics.flush();
    ASSERT_TRUE(waitUntil([&] { return analytics.queuedCount() == 0; }));

    auto events = sentEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(*events[0].find("event"), JSONValue("$identify"));
    EXPECT_EQ(*events[0].find("distinct_id"), JSONValue("user-42"));
    const JSONValue& properties = *events[0].find("properties");
    EXPECT_EQ(*properties.find("$anon_distinct_id"), JSONValue(anonymous));
    EXPECT_EQ(*properties.find("$set"), JSONValue::object({{"email", "a@b.c"}}));
    EXPECT_EQ(*properties.find("$set_once"), JSONValue::object({{"cpp_slug", "orvek"}}));
    // The later capture names no user; it takes the person from the client's state, which identify
    // changed.
    EXPECT_EQ(*events[1].find("distinct_id"), JSONValue("user-42"));

    analytics.reset();
    EXPECT_FALSE(analytics.isIdentified());
    EXPECT_NE(analytics.distinctId(), "user-42");
    EXPECT_NE(analytics.anonymousId(), anonymous);
}

TEST_F(ProductAnalyticsTest, ReachingTheFlushThresholdSendsWithoutBeingAsked) {
    auto c = config();
    c.flushAt = 3;
    ProductAnalytics analytics(c);
    analytics.capture("one");
    analytics.capture("two");
    // Gives a wrongly timed send the chance to happen. Checked at once, the log would be empty
    // even if two events were enough to start a request.
    settle();
    EXPECT_TRUE(requestsTo("/batch/").empty());
    analytics.capture("three");
    ASSERT_TRUE(waitUntil([&] { return sentEvents().size() == 3; }));
}

TEST_F(ProductAnalyticsTest, BatchesAreBoundedInSize) {
    auto c = config();
    c.maxBatchSize = 2;
    ProductAnalytics analytics(c);
    for (int i = 0; i < 5; ++i) analytics.capture("event-" + std::to_string(i));
    analytics.flush();
    ASSERT_TRUE(waitUntil([&] { return analytics.queuedCount() == 0; }));
    auto batches = requestsTo("/batch/");
    // One flush drains the whole queue: five events with at most two in a batch go out as 2, 2 and
    // 1, so three requests. The loop below then shows that order holds across batch borders.
    ASSERT_EQ(batches.size(), 3u);
    auto events = sentEvents();
    ASSERT_EQ(events.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(*events[i].find("event"), JSONValue("event-" + std::to_string(i)));
}

// A failing or unreachable endpoint loses nothing: the queue survives a restart and goes out
// once the service answers.
TEST_F(ProductAnalyticsTest, FailedSendsKeepEventsAcrossARestart) {
    struct Failure {
        const char* name;
        ServiceDouble::Response response;
    };
    // Failures worth another try: two statuses and a connection that ends without an answer. A 400
    // is treated differently, see ABatchTheServiceRefusesIsDroppedNotRetriedForever.
    const std::vector<Failure> failures{
        {"server error", ServiceDouble::Response::empty(503)},
        {"throttled", ServiceDouble::Response::empty(429)},
        {"connection dropped", ServiceDouble::Response::dropped()},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        // Each case has a directory of its own in place of the fixture's, so events left by one
        // case cannot add to the count of two expected in the next.
        QTemporaryDir dir;
        auto c = config();
        c.storageDirectory = dir.path();
        service.clearRequests();
        service.setRoute("POST", "/batch/", failure.response);
        {
            ProductAnalytics analytics(c);
            analytics.capture("kept-1", {{"n", 1}});
            analytics.capture("kept-2", {{"n", 2}});
            bool failed = false;
            // Connected before flush so that the signal cannot be missed. The queue count alone
            // could not tell a failed send from one still under way, as it is 2 in both.
            QObject::connect(&analytics, &ProductAnalytics::batchFailed, [&] { failed = true; });
            analytics.flush();
            ASSERT_TRUE(waitUntil([&] { return failed; }));
            EXPECT_EQ(analytics.queuedCount(), 2u);
        }
        // Forgets the failed attempt. If its request stayed in the log, sentEvents would return
        // the same two events twice, four instead of the expected two.
        service.clearRequests();
        service.setRoute("POST", "/batch/", ServiceDouble::Response::json(R"({"status":1})"));
        ProductAnalytics restarted(c);
        // Read straight after construction, before any waiting: the constructor itself has loaded
        // the queue from disk.
        EXPECT_EQ(restarted.queuedCount(), 2u);
        // Left-over events go out by themselves once the event loop turns.
        ASSERT_TRUE(waitUntil([&] { return restarted.queuedCount() == 0; }));
        auto events = sentEvents();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(*events[0].find("event"), JSONValue("kept-1"));
        EXPECT_EQ(*events[1].find("properties")->find("n"), JSONValue(2));
    }
}

// A refused connection yields no HTTP status at all, yet it must be reported through batchFailed
// and keep the event, just like a 503.
TEST_F(ProductAnalyticsTest, UnreachableHostKeepsEvents) {
    auto c = config();
    c.host = "http://127.0.0.1:1";  // nothing listens there
    ProductAnalytics analytics(c);
    analytics.capture("offline");
    bool failed = false;
    QObject::connect(&analytics, &ProductAnalytics::batchFailed, [&] { failed = true; });
    analytics.flush();
    ASSERT_TRUE(waitUntil([&] { return failed; }));
    EXPECT_EQ(analytics.queuedCount(), 1u);
}

TEST_F(ProductAnalyticsTest, WithoutHostEverythingStaysLocal) {
    auto c = config(false);
    // Switched on so that the empty log below also covers the flag request a client would
    // otherwise make at start.
    c.preloadFeatureFlags = true;
    int callbacks = 0;
    {
        ProductAnalytics analytics(c);
        EXPECT_FALSE(analytics.sendsAnything());
        analytics.capture("local-only");
        analytics.flush();
        analytics.reloadFeatureFlags([&] { ++callbacks; });
        // A reload with nowhere to ask still has to complete, or a caller waiting for its flags
        // would hang. The flags simply remain unknown, which reads as disabled.
        ASSERT_TRUE(waitUntil([&] { return callbacks == 1; }));
        EXPECT_FALSE(analytics.isFeatureEnabled("anything"));
        EXPECT_EQ(analytics.queuedCount(), 1u);
    }
    settle();
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(callbacks, 1);
    // flush took nothing out of the queue, and the event was stored: the new client finds it in
    // the same directory.
    ProductAnalytics again(c);
    EXPECT_EQ(again.queuedCount(), 1u);
}

TEST_F(ProductAnalyticsTest, ANonHttpsRemoteHostIsNotUsed) {
    auto c = config();
    c.host = "http://analytics.example.com";
    ProductAnalytics analytics(c);
    EXPECT_FALSE(analytics.sendsAnything());
}

TEST_F(ProductAnalyticsTest, QueueDropsTheOldestPastItsBound) {
    auto c = config(false);
    c.maxQueueSize = 3;
    ProductAnalytics analytics(c);
    for (int i = 0; i < 5; ++i) analytics.capture("e" + std::to_string(i));
    auto queued = analytics.queuedEvents();
    ASSERT_EQ(queued.size(), 3u);
    // Five captures against a bound of three: e0 and e1 are dropped, leaving e2, e3 and e4, so the
    // newest events survive.
    EXPECT_EQ(*queued.front().find("event"), JSONValue("e2"));
}

TEST_F(ProductAnalyticsTest, OptOutIsPersistedAndStopsCapture) {
    {
        ProductAnalytics analytics(config());
        analytics.optOut();
        analytics.capture("ignored");
        EXPECT_EQ(analytics.queuedCount(), 0u);
    }
    ProductAnalytics restarted(config());
    EXPECT_TRUE(restarted.isOptOut());
    restarted.optIn();
    restarted.capture("counted");
    // One, not two: the event captured while opted out was discarded, not held back until consent
    // returned.
    EXPECT_EQ(restarted.queuedCount(), 1u);
    // The second client is still alive here, so optIn must have written its choice at once and not
    // on destruction.
    ProductAnalytics third(config());
    EXPECT_FALSE(third.isOptOut());
}

TEST_F(ProductAnalyticsTest, AnonymousIdSurvivesARestart) {
    std::string id;
    {
        ProductAnalytics analytics(config(false));
        id = analytics.anonymousId();
        EXPECT_FALSE(id.empty());
    }
    ProductAnalytics restarted(config(false));
    EXPECT_EQ(restarted.anonymousId(), id);
}

// A new client already has a session. Its id is stamped on an event at capture time: the queue is
// read when the second session is running, and the event captured between the two still has none.
TEST_F(ProductAnalyticsTest, SessionsStartEndAndTravelWithEvents) {
    ProductAnalytics analytics(config(false));
    const std::string first = analytics.sessionId();
    EXPECT_FALSE(first.empty());
    analytics.endSession();
    analytics.capture("no-session");
    analytics.startSession();
    EXPECT_NE(analytics.sessionId(), first);
    analytics.capture("in-session");
    auto queued = analytics.queuedEvents();
    EXPECT_EQ(queued[0].find("properties")->find("$session_id"), nullptr);
    EXPECT_EQ(*queued[1].find("properties")->find("$session_id"), JSONValue(analytics.sessionId()));
}

TEST_F(ProductAnalyticsTest, FlagsLoadReadByKeyAndSurviveARestart) {
    service.setRoute(
        "POST", "/decide/",
        ServiceDouble::Response::json(
            R"({"featureFlags":{"on":true,"off":false,"exp":"variant_b"},"featureFlagPayloads":{"exp":"{\"x\":1}"}})"));
    {
        ProductAnalytics analytics(config());
        int calls = 0;
        analytics.reloadFeatureFlags([&] { ++calls; });
        ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
        EXPECT_TRUE(analytics.isFeatureEnabled("on"));
        EXPECT_FALSE(analytics.isFeatureEnabled("off"));
        EXPECT_FALSE(analytics.isFeatureEnabled("unknown"));
        // A flag with a string variant counts as enabled; featureFlag tells which variant it is.
        EXPECT_TRUE(analytics.isFeatureEnabled("exp"));
        EXPECT_EQ(analytics.featureFlag("exp"), JSONValue("variant_b"));
        EXPECT_EQ(analytics.featureFlag("off"), JSONValue(false));
        // isFeatureEnabled answers false both for a flag that is off and for one the service never
        // named. featureFlag keeps them apart: false for the first, nullopt for the second.
        EXPECT_EQ(analytics.featureFlag("unknown"), std::nullopt);

        auto decide = requestsTo("/decide/");
        ASSERT_EQ(decide.size(), 1u);
        EXPECT_EQ(decide[0].queryItem("v"), "3");
        JSONValue body = jsonBody(decide[0]);
        EXPECT_EQ(*body.find("api_key"), JSONValue("phc_test_project"));
        EXPECT_EQ(*body.find("distinct_id"), JSONValue(analytics.distinctId()));
    }
    // Set before the restart, so the values read from the new client can only have come from disk.
    service.setRoute("POST", "/decide/", ServiceDouble::Response::empty(500));
    ProductAnalytics restarted(config());
    EXPECT_EQ(restarted.featureFlag("exp"), JSONValue("variant_b"));
    int calls = 0;
    restarted.reloadFeatureFlags([&] { ++calls; });
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    // A failed reload keeps what was there, and still completes.
    EXPECT_TRUE(restarted.isFeatureEnabled("on"));
}

TEST_F(ProductAnalyticsTest, AHostileFlagsAnswerKeepsThePreviousFlags) {
    service.setRoute("POST", "/decide/", ServiceDouble::Response::json(R"({"featureFlags":{"on":true}})"));
    ProductAnalytics analytics(config());
    int calls = 0;
    analytics.reloadFeatureFlags([&] { ++calls; });
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    // Three ways to be unusable: text that is not JSON, a flags member of the wrong type, and JSON
    // whose top level is not an object. None may clear the flag loaded first.
    for (const char* body : {"not json", R"({"featureFlags":[1,2]})", "[]"}) {
        SCOPED_TRACE(body);
        service.setRoute("POST", "/decide/", ServiceDouble::Response::json(body));
        analytics.reloadFeatureFlags([&] { ++calls; });
        // Taken after the call, so this relies on the callback arriving later, while waiting. With
        // calls at 1 the first round waits for 2; a callback run inside reloadFeatureFlags would
        // already have made it 2 and the wait would be for 3.
        const int expected = calls + 1;
        ASSERT_TRUE(waitUntil([&] { return calls == expected; }));
        EXPECT_TRUE(analytics.isFeatureEnabled("on"));
    }
}

// The delay keeps the first answer outstanding while the second reload is asked for. The settling
// afterwards leaves time for a callback to run a second time, which the first wait would not
// notice.
TEST_F(ProductAnalyticsTest, TwoReloadsInFlightRunBothCallbacksOnce) {
    service.setRoute("POST", "/decide/",
                     ServiceDouble::Response::json(R"({"featureFlags":{"on":true}})").withDelay(100));
    ProductAnalytics analytics(config());
    int a = 0, b = 0;
    analytics.reloadFeatureFlags([&] { ++a; });
    analytics.reloadFeatureFlags([&] { ++b; });
    ASSERT_TRUE(waitUntil([&] { return a == 1 && b == 1; }));
    settle();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST_F(ProductAnalyticsTest, LifecycleEventsTellInstallUpdateAndOpen) {
    auto c = config(false);
    c.captureApplicationLifecycleEvents = true;
    auto names = [](const ProductAnalytics& analytics) {
        std::vector<std::string> out;
        for (const auto& event : analytics.queuedEvents()) out.push_back(event.find("event")->asString());
        return out;
    };
    {
        ProductAnalytics first(c);
        // Raised once set-up is over, when the event loop turns.
        EXPECT_TRUE(names(first).empty());
        // Registered after construction but before the loop turns, which is why both lifecycle
        // events can still carry it.
        first.registerProperties({{"env", "prod"}});
        ASSERT_TRUE(waitUntil([&] { return first.queuedCount() == 2; }));
        EXPECT_EQ(names(first), (std::vector<std::string>{"Application Installed", "Application Opened"}));
        for (const auto& event : first.queuedEvents())
            EXPECT_EQ(*event.find("properties")->find("env"), JSONValue("prod")) << event.serialized();
    }
    c.appVersion = "1.3.0";
    ProductAnalytics updated(c);
    // The first client's two events were never sent and are still in the stored queue; the changed
    // version adds an update and an open, which makes four.
    ASSERT_TRUE(waitUntil([&] { return updated.queuedCount() == 4; }));
    EXPECT_EQ(names(updated), (std::vector<std::string>{"Application Installed", "Application Opened",
                                                        "Application Updated", "Application Opened"}));
}

// The file is cut off in the middle of an object, and closed before the client starts so that the
// constructor reads it. Its content is kept under another name, and the queue begins empty and
// usable.
TEST_F(ProductAnalyticsTest, ABrokenQueueFileIsSetAsideAndTheClientStarts) {
    QFile file(storage.path() + "/queue.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[{\"event\": ");
    file.close();
    ProductAnalytics analytics(config(false));
    EXPECT_EQ(analytics.queuedCount(), 0u);
    EXPECT_TRUE(QFile::exists(storage.path() + "/queue.json.corrupt"));
    analytics.capture("after");
    EXPECT_EQ(analytics.queuedCount(), 1u);
}

TEST_F(ProductAnalyticsTest, ABatchTheServiceRefusesIsDroppedNotRetriedForever) {
    service.setRoute("POST", "/batch/", ServiceDouble::Response::empty(400));
    ProductAnalytics analytics(config());
    analytics.capture("malformed");
    bool failed = false;
    QObject::connect(&analytics, &ProductAnalytics::batchFailed, [&] { failed = true; });
    analytics.flush();
    ASSERT_TRUE(waitUntil([&] { return failed; }));
    // batchFailed is raised as for a 503, but the event is gone: sending the same body again would
    // be refused again and would block the events behind it.
    EXPECT_EQ(analytics.queuedCount(), 0u);
}

}  // namespace

}  // namespace product_analytics_tests
