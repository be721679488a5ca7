/*
 * Runs the production tracker against a loopback service and checks what it sends and what it
 * holds back. Constructing a tracker performs the whole set-up through the hooks of its
 * environment, which the fixture fills with its own fields. Calls then pass through the tracker
 * into the analytics client's queue, and a flush posts them to the service double, where the tests
 * read the request bodies. Errors and the signed-in user go to the recording crash reporter
 * instead. A test sets the fixture's fields before it builds the tracker, because set-up reads
 * them at once.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Config/Constants.hpp"
#include "Config/Version.hpp"
#include "Integrations/ReportedError.hpp"
#include "support/WaitUntil.hpp"
#include "Tracking/DevTracker.hpp"
#include "Tracking/ProdTracker.hpp"
#include "Tracking/RecordingTracker.hpp"
#include "service/ServiceDouble.hpp"

namespace prod_tracker_tests {

using testing_support::jsonBody;
using testing_support::waitUntil;

namespace {

// Writes its step into the list the other hooks use, so the place of identity in the set-up order
// can be compared.
class OrderedIdentity : public UnconfiguredIdentityService {
public:
    explicit OrderedIdentity(std::vector<std::string>& steps) : steps_(steps) {}
    void configure() override {
        // The base version has to run as well: configureCount and loggerLevel, which the tests
        // read, belong to the base class.
        UnconfiguredIdentityService::configure();
        steps_.push_back("identity");
    }

private:
    // A reference to the caller's list, which must outlive this object.
    std::vector<std::string>& steps_;
};

// Trackers are mostly locals of the tests, so they are gone before the fields their environment
// points to. The one installed as the shared tracker has to be removed by its test.
class ProdTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(storage.isValid());
        ASSERT_TRUE(service.listen());
        service.setRoute("POST", "/batch/", ServiceDouble::Response::json(R"({"status":1})"));
        // The reply covers the kinds of flag the tests ask about: POOisRequired is on,
        // appleBusinessChat is off, POOPlusType carries the variant plusn, and ffo_numberOfPrompts
        // is a plain Boolean although it is asked for as an experiment. smsUseBird and
        // POOTextMessageBody are left out to stand for unknown names.
        service.setRoute(
            "POST", "/decide/",
            ServiceDouble::Response::json(
                R"({"featureFlags":{"POOisRequired":true,"appleBusinessChat":false,"POOPlusType":"plusn","ffo_numberOfPrompts":true}})"));
    }

    // The hooks capture the fixture and read its fields when called, not when the environment is
    // built. A test can therefore change attribution between two calls on the same tracker and the
    // second call sees the new value.
    ProdTrackerEnvironment environment() {
        ProdTrackerEnvironment e;
        e.env = [this] { return env; };
        e.runtime = [this] { return runtime; };
        e.isAppClip = [this] { return appClip; };
        e.setupAnalytics = [this](ProductAnalyticsConfig config) {
            steps.push_back("analytics");
            // The configuration is kept before the host and storage folder are replaced, so the
            // tests see what the tracker asked for and not the loopback values.
            analyticsConfig = config;
            config.host = service.baseUrl().toString().toStdString();
            config.storageDirectory = storage.path();
            config.flushIntervalMs = 0;
            return std::make_shared<ProductAnalytics>(config);
        };
        // Keeps the options and starts nothing, so the recording reporter stays the one that
        // receives errors.
        e.startCrashReporting = [this](CrashReporterOptions options) {
            steps.push_back("crash reporting");
            crashOptions = options;
        };
        // The return type is written out because a deduced one would return by value, and the
        // set-up would not reach the object whose counters the tests check.
        e.identityService = [this]() -> IdentityService& { return identity; };
        e.configureRemoteConfig = [this] { steps.push_back("remote config"); };
        e.adminOverriddenAuthToken = [this] { return adminToken; };
        e.attributionProperties = [this] { return attribution; };
        return e;
    }

    // Sends what the tracker queued and returns every event received so far (lifecycle events
    // of the set-up left out).
    std::vector<JSONValue> sent(ProdTracker& tracker) {
        tracker.flush();
        // Waits for the queue to drain before reading the requests, since flush hands the events
        // to the network and returns before they have arrived.
        EXPECT_TRUE(waitUntil([&] { return tracker.analytics()->queuedCount() == 0; }));
        std::vector<JSONValue> events;
        for (const auto& request : service.requests()) {
            // The double also records the flag requests, which have no batch to read.
            if (request.path != "/batch/") continue;
            const JSONValue body = jsonBody(request);
            for (const auto& event : body.find("batch")->asArray())
                if (!event.find("event")->asString().starts_with("Application ")) events.push_back(event);
        }
        return events;
    }

    // Counts events still waiting in the client, with the same lifecycle filter as sent but
    // without a flush or any wait.
    std::size_t queuedOwnEvents(ProdTracker& tracker) {
        std::size_t n = 0;
        for (const auto& event : tracker.analytics()->queuedEvents())
            if (!event.find("event")->asString().starts_with("Application ")) ++n;
        return n;
    }

    QTemporaryDir storage;
    ServiceDouble service;
    ScopedRecordingCrashReporter crashes;
    // The defaults describe an ordinary production run: not a preview, not an app clip, and with
    // an empty admin token, which means nobody is being impersonated.
    Process::Env env = Process::Env::prod;
    Process::Runtime runtime = Process::Runtime::local;
    bool appClip = false;
    std::string adminToken;
    JSONValue::Object attribution;
    std::vector<std::string> steps;
    // Must stay below steps, because members are built in order of declaration and this one takes
    // a reference to the list.
    OrderedIdentity identity{steps};
    ProductAnalyticsConfig analyticsConfig;
    // Empty until the crash reporting hook has run, so a test can tell that the hook was never
    // called.
    std::optional<CrashReporterOptions> crashOptions;
};

TEST_F(ProdTrackerTest, SetUpRunsAnalyticsThenIdentityWithRemoteConfigThenCrashReporting) {
    ProdTracker tracker(environment());
    // The list is complete as soon as the constructor returns. Comparing it whole catches a
    // missing or repeated step as well as a wrong order.
    EXPECT_EQ(steps, (std::vector<std::string>{"analytics", "identity", "remote config", "crash reporting"}));
    EXPECT_EQ(identity.loggerLevel, 3);

    EXPECT_EQ(analyticsConfig.apiKey, Constants::analyticsApiKey(Process::Env::prod));
    EXPECT_TRUE(analyticsConfig.captureApplicationLifecycleEvents);
    EXPECT_FALSE(analyticsConfig.captureScreenViews);
    EXPECT_TRUE(analyticsConfig.preloadFeatureFlags);
    EXPECT_EQ(analyticsConfig.appGroupIdentifier, Constants::appGroupId());

    const auto& super = tracker.analytics()->superProperties();
    // Compares the whole object, so adding a super-property to the tracker means adding it here
    // too.
    EXPECT_EQ(super,
              (JSONValue::Object{
                  {"isAppClip", false}, {"env", "prod"}, {"runtime", "local"}, {"version", Version::current()}}));

    ASSERT_TRUE(crashOptions.has_value());
    EXPECT_TRUE(crashOptions->sendDefaultPii);
    EXPECT_EQ(crashOptions->diagnosticLevel, CrashLevel::warning);
    EXPECT_EQ(crashOptions->environment, "production");
    EXPECT_EQ(crashOptions->tracesSampleRate, 0.1);
    // A default build sends no crash report anywhere.
    EXPECT_EQ(crashOptions->dsn, "");

    // Flags are asked for at set-up.
    ASSERT_TRUE(waitUntil([&] { return tracker.isFeatureEnabled(Track::FeatureFlag::POOisRequired); }));
}

TEST_F(ProdTrackerTest, LifecycleEventsCarryTheSuperProperties) {
    ProdTracker tracker(environment());
    // The launch events come once set-up is over, so they carry what set-up registered.
    testing_support::settle(50);
    tracker.flush();
    ASSERT_TRUE(waitUntil([&] { return tracker.analytics()->queuedCount() == 0; }));
    std::vector<JSONValue> lifecycle;
    for (const auto& request : service.requests()) {
        if (request.path != "/batch/") continue;
        const JSONValue body = jsonBody(request);
        for (const auto& event : body.find("batch")->asArray())
            if (event.find("event")->asString().starts_with("Application ")) lifecycle.push_back(event);
    }
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(lifecycle.empty());
    for (const auto& event : lifecycle) {
        SCOPED_TRACE(event.find("event")->asString());
        const JSONValue& properties = *event.find("properties");
        // find gives nullptr for a missing key, so the pointer is checked before the next line
        // reads through it.
        ASSERT_NE(properties.find("env"), nullptr);
        EXPECT_EQ(*properties.find("env"), JSONValue("prod"));
        ASSERT_NE(properties.find("runtime"), nullptr);
        EXPECT_EQ(*properties.find("runtime"), JSONValue("local"));
        ASSERT_NE(properties.find("isAppClip"), nullptr);
        EXPECT_EQ(*properties.find("isAppClip"), JSONValue(false));
    }
}

TEST_F(ProdTrackerTest, DevelopmentBuildUsesTheDevelopmentKeyAndEnvironment) {
    env = Process::Env::dev;
    ProdTracker tracker(environment());
    EXPECT_EQ(analyticsConfig.apiKey, Constants::analyticsApiKey(Process::Env::dev));
    // The same setting has two spellings: crash reports say development, while the analytics
    // super-property says dev.
    EXPECT_EQ(crashOptions->environment, "development");
    EXPECT_EQ(tracker.analytics()->superProperties().at("env"), JSONValue("dev"));
}

TEST_F(ProdTrackerTest, AnAppClipSetsUpNeitherIdentityNorRemoteConfig) {
    appClip = true;
    ProdTracker tracker(environment());
    // An app clip still gets analytics and crash reporting; the two steps between them are
    // skipped.
    EXPECT_EQ(steps, (std::vector<std::string>{"analytics", "crash reporting"}));
    EXPECT_EQ(identity.configureCount, 0);
    EXPECT_EQ(tracker.analytics()->superProperties().at("isAppClip"), JSONValue(true));
}

TEST_F(ProdTrackerTest, EventNameIsObjectHyphenActionAndCarriesEnv) {
    ProdTracker tracker(environment());
    // The object and the action are joined by a hyphen, here account-login. Underscores inside an
    // action stay as they are, as the second event shows.
    tracker.track(Track::TrackObject::account, "login", {{"platform", JSONValue("macos")}}, std::nullopt, std::nullopt);
    tracker.track(Track::TrackObject::application, "mac_check_for_updates_tapped",
                  {{"env", JSONValue("caller")}, {"gone", std::nullopt}, {"n", JSONValue(3)}}, std::nullopt,
                  std::nullopt);
    auto events = sent(tracker);
    ASSERT_EQ(events.size(), 2u);

    EXPECT_EQ(*events[0].find("event"), JSONValue("account-login"));
    const JSONValue& login = *events[0].find("properties");
    EXPECT_EQ(*login.find("platform"), JSONValue("macos"));
    EXPECT_EQ(*login.find("env"), JSONValue("prod"));
    EXPECT_EQ(*login.find("runtime"), JSONValue("local"));  // super-properties added by the client
    EXPECT_EQ(*login.find("version"), JSONValue(Version::current()));
    EXPECT_EQ(login.find("$set"), nullptr);
    EXPECT_EQ(login.find("$set_once"), nullptr);

    EXPECT_EQ(*events[1].find("event"), JSONValue("application-mac_check_for_updates_tapped"));
    const JSONValue& check = *events[1].find("properties");
    EXPECT_EQ(*check.find("env"), JSONValue("prod"));  // the caller's "env" is replaced
    EXPECT_EQ(check.find("gone"), nullptr);            // absent values are not sent
    EXPECT_EQ(*check.find("n"), JSONValue(3));
}

TEST_F(ProdTrackerTest, SetWinsOverSetOnce) {
    struct Case {
        const char* name;
        std::optional<JSONValue::Object> set, setOnce;
        const char* expectedKey;  // nullptr: neither
    };
    const std::vector<Case> cases{
        {"both", JSONValue::Object{{"a", 1}}, JSONValue::Object{{"b", 2}}, "$set"},
        {"set only", JSONValue::Object{{"a", 1}}, std::nullopt, "$set"},
        {"set once only", std::nullopt, JSONValue::Object{{"b", 2}}, "$set_once"},
        {"neither", std::nullopt, std::nullopt, nullptr},
    };
    ProdTracker tracker(environment());
    // Each row's name serves as the action, and the events are later matched to the rows by
    // position.
    for (const auto& c : cases) tracker.track(Track::TrackObject::lesson, c.name, {}, c.set, c.setOnce);
    auto events = sent(tracker);
    // Has to stop the test on a mismatch, since the loop below indexes events by row number.
    ASSERT_EQ(events.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const JSONValue& properties = *events[i].find("properties");
        const bool hasSet = properties.find("$set") != nullptr;
        const bool hasSetOnce = properties.find("$set_once") != nullptr;
        // expectedKey is tested first because building a std::string from nullptr is undefined;
        // for the row named neither, both expectations become false.
        EXPECT_EQ(hasSet, cases[i].expectedKey && std::string(cases[i].expectedKey) == "$set");
        EXPECT_EQ(hasSetOnce, cases[i].expectedKey && std::string(cases[i].expectedKey) == "$set_once");
    }
    EXPECT_EQ(*events[0].find("properties")->find("$set"), JSONValue::object({{"a", 1}}));
}

TEST_F(ProdTrackerTest, IdentifySendsPersonPropertiesAndSetsTheCrashReportingUser) {
    ProdTracker tracker(environment());
    tracker.identify("uid-1", "Ann", "ann@example.com", std::nullopt);
    // Set between the two calls on purpose: the tracker asks for attribution on each identify, so
    // the first event has no $set_once and the second carries this pair.
    attribution = {{"cpp_slug", "orvek"}, {"cpp_id", "5b1e7c42-9a3d-4f68-b2e0-7d4c19a8f305"}};
    tracker.identify("uid-1", std::nullopt, std::nullopt, JSONValue::Object{{"plan", "pro"}});
    auto events = sent(tracker);
    ASSERT_EQ(events.size(), 2u);

    EXPECT_EQ(*events[0].find("event"), JSONValue("$identify"));
    EXPECT_EQ(*events[0].find("distinct_id"), JSONValue("uid-1"));
    EXPECT_EQ(*events[0].find("properties")->find("$set"),
              JSONValue::object({{"email", "ann@example.com"}, {"name", "Ann"}}));
    EXPECT_EQ(events[0].find("properties")->find("$set_once"), nullptr);  // nothing attributed yet

    // The name and email were absent in the second call, so $set holds just the plan and no empty
    // entries for them.
    EXPECT_EQ(*events[1].find("properties")->find("$set"), JSONValue::object({{"plan", "pro"}}));
    EXPECT_EQ(*events[1].find("properties")->find("$set_once"), JSONValue(attribution));

    ASSERT_TRUE(crashes->user.has_value());
    EXPECT_EQ(crashes->user->userId, "uid-1");
    // The second identify replaced the crash user's data with its own properties; attribution goes
    // to analytics and does not appear here.
    EXPECT_EQ(crashes->user->data, (JSONValue::Object{{"plan", "pro"}}));
}

TEST_F(ProdTrackerTest, IdentifyWithNameAndEmailGivesTheCrashUserEmptyData) {
    ProdTracker tracker(environment());
    tracker.identify("uid-2", "Bo", "bo@example.com", std::nullopt);
    ASSERT_TRUE(crashes->user.has_value());
    EXPECT_EQ(crashes->user->email, "bo@example.com");
    EXPECT_EQ(crashes->user->name, "Bo");
    // Name and email have fields of their own on the crash user, so they are not repeated in data.
    EXPECT_TRUE(crashes->user->data.empty());
    // Signing out clears both sides, the user attached to crash reports and the identity held by
    // the analytics client.
    tracker.reset();
    EXPECT_FALSE(crashes->user.has_value());
    EXPECT_FALSE(tracker.analytics()->isIdentified());
}

TEST_F(ProdTrackerTest, PreviewsAndImpersonationDropTrackIdentifyAndPersonProperties) {
    for (const char* situation : {"previews", "impersonating"}) {
        SCOPED_TRACE(situation);
        // Each round switches on one of the two conditions and leaves the other off, which shows
        // that either is enough to drop the calls.
        runtime = std::string(situation) == "previews" ? Process::Runtime::previews : Process::Runtime::local;
        adminToken = std::string(situation) == "impersonating" ? "admin-override-token" : "";
        QTemporaryDir dir;
        auto e = environment();
        auto setup = e.setupAnalytics;
        e.setupAnalytics = [&, setup](ProductAnalyticsConfig config) {
            config.storageDirectory = dir.path();
            auto client = setup(config);
            return client;
        };
        // The recorder is shared by both rounds, so a user left from elsewhere must not be taken
        // for one set in this round.
        crashes->user.reset();
        ProdTracker tracker(e);
        // Taken after set-up and compared without waiting in between, so the difference comes from
        // the three calls alone.
        const std::size_t before = tracker.analytics()->queuedCount();
        tracker.track(Track::TrackObject::account, "login");
        tracker.identify("uid", "n", "e@x.y", std::nullopt);
        tracker.setUserProperties({{"plan", "pro"}});
        EXPECT_EQ(tracker.analytics()->queuedCount(), before);
        EXPECT_FALSE(crashes->user.has_value());

        // The other operations still reach the client.
        int reloaded = 0;
        tracker.reloadFlags([&] { ++reloaded; });
        ASSERT_TRUE(waitUntil([&] { return reloaded == 1; }));
        // The variant comes from the flag reply, so it can be read only once the reload above has
        // finished.
        EXPECT_EQ(tracker.treatment(Track::Experiment::POOPlusType), "plusn");
        tracker.setOptIn(false);
        EXPECT_TRUE(tracker.analytics()->isOptOut());
        tracker.setOptIn(true);
        EXPECT_FALSE(tracker.analytics()->isOptOut());
    }
}

TEST_F(ProdTrackerTest, SetUserPropertiesSendsTheirOwnEvent) {
    ProdTracker tracker(environment());
    tracker.setUserProperties({{"plan", "pro"}});
    auto events = sent(tracker);
    ASSERT_EQ(events.size(), 1u);
    // This event name stands alone, without the object and hyphen that track puts in front.
    EXPECT_EQ(*events[0].find("event"), JSONValue("setUserProperties"));
    EXPECT_EQ(*events[0].find("properties")->find("$set"), JSONValue::object({{"plan", "pro"}}));
}

TEST_F(ProdTrackerTest, FlagsAndTreatmentsComeFromTheAnalyticsClient) {
    ProdTracker tracker(environment());
    int reloaded = 0;
    tracker.reloadFlags([&] { ++reloaded; });
    // The flags arrive by request, so the callback is awaited before any of them is read.
    ASSERT_TRUE(waitUntil([&] { return reloaded == 1; }));
    EXPECT_TRUE(tracker.isFeatureEnabled(Track::FeatureFlag::POOisRequired));
    EXPECT_FALSE(tracker.isFeatureEnabled(Track::FeatureFlag::appleBusinessChat));
    // The reply does not name this flag, and an unknown flag counts as off. The development
    // tracker answers true for the same one.
    EXPECT_FALSE(tracker.isFeatureEnabled(Track::FeatureFlag::smsUseBird));
    EXPECT_EQ(tracker.treatment(Track::Experiment::POOPlusType), "plusn");
    // A Boolean flag is no variant.
    EXPECT_EQ(tracker.treatment(Track::Experiment::ffo_numberOfPrompts), std::nullopt);
    EXPECT_EQ(tracker.treatment(Track::Experiment::POOTextMessageBody), std::nullopt);
    auto decideRequests = [&] {
        return std::count_if(service.requests().begin(), service.requests().end(),
                             [](const auto& r) { return r.path == "/decide/"; });
    };
    // Set-up and the first reload have already asked for flags, so the test looks for one request
    // more than this count instead of a fixed total.
    const auto before = decideRequests();
    tracker.reloadFlags();  // without a callback
    EXPECT_TRUE(waitUntil([&] { return decideRequests() == before + 1; }));
}

TEST_F(ProdTrackerTest, SessionsStartAndEndInTheClient) {
    ProdTracker tracker(environment());
    tracker.endSession();
    // An ended session leaves an empty id, and starting one gives a non-empty id again.
    EXPECT_EQ(tracker.analytics()->sessionId(), "");
    tracker.startSession();
    EXPECT_NE(tracker.analytics()->sessionId(), "");
}

TEST_F(ProdTrackerTest, NonFatalErrorGate) {
    struct Case {
        const char* name;
        Process::Env env;
        Process::Runtime runtime;
        bool appClip;
        bool reports;
    };
    // The first row is the one that reports. Each other row differs from it in a single field, so
    // a failure points at the condition that was lost: production build, not previews, not an app
    // clip.
    const Case cases[] = {
        {"production", Process::Env::prod, Process::Runtime::appstore, false, true},
        {"development build", Process::Env::dev, Process::Runtime::appstore, false, false},
        {"previews", Process::Env::prod, Process::Runtime::previews, false, false},
        {"app clip", Process::Env::prod, Process::Runtime::appstore, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env = c.env;
        runtime = c.runtime;
        appClip = c.appClip;
        // The recorder lives as long as the fixture, so the error from the first row would
        // otherwise be counted in the rows after it.
        crashes->events.clear();
        ProdTracker tracker(environment());
        // Created after the tracker, so that anything printed during set-up is not counted.
        ConsoleCapture console;
        tracker.crash(Track::CrashDomain::app, Track::CrashCode::standard, "Lesson failed",
                      {{"lessonId", JSONValue("L1")}, {"missing", std::nullopt}, {"auth_token", JSONValue("t0k3n")}});
        if (!c.reports) {
            EXPECT_TRUE(crashes->events.empty());
            EXPECT_TRUE(console.lines.empty());
            continue;
        }
        ASSERT_EQ(crashes->events.size(), 1u);
        // The report takes its domain and code from the two enums, app and 0 for standard, and its
        // text from the description.
        const auto& event = crashes->events[0];
        EXPECT_EQ(event.kind, RecordingCrashReporter::Event::Kind::error);
        EXPECT_EQ(event.errorDomain, "app");
        EXPECT_EQ(event.errorCode, 0);
        EXPECT_EQ(event.text, "Lesson failed");
        ASSERT_EQ(console.lines.size(), 1u);
        // The console line names the code as standard where the report has 0. Keys come out in
        // alphabetical order, an absent value is written as null, and the value of auth_token is
        // masked.
        EXPECT_EQ(
            console.lines[0],
            R"(non fatal error app standard Lesson failed {"auth_token":"<redacted>","lessonId":"L1","missing":null})");
    }
}

TEST_F(ProdTrackerTest, ANonFatalErrorReachesTheCrashReportingServiceWithItsUserInformation) {
    service.setRoute("POST", "/api/7/envelope/", ServiceDouble::Response::json(R"({"id":"x"})"));
    QTemporaryDir spool;
    auto e = environment();
    std::shared_ptr<CrashReporter> reporter;
    // Replaces the fixture's hook with one that starts a real reporter, pointed at the double. The
    // 7 at the end of the DSN is the project, which returns in the path /api/7/envelope/ awaited
    // below.
    e.startCrashReporting = [&](CrashReporterOptions options) {
        options.dsn = "http://abc@127.0.0.1:" + std::to_string(service.port()) + "/7";
        options.spoolDirectory = spool.path();
        reporter = CrashReporter::start(options);
    };
    ProdTracker tracker(e);
    tracker.crash(Track::CrashDomain::notification, Track::CrashCode::standard, "Push failed",
                  {{"reason", JSONValue("denied")}, {"missing", std::nullopt}});
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(service.requests().begin(), service.requests().end(),
                           [](const auto& r) { return r.path == "/api/7/envelope/"; });
    }));
    QByteArray body;
    for (const auto& r : service.requests())
        if (r.path == "/api/7/envelope/") body = r.body;
    // An envelope is made of lines: its own header, the header of the item, then the item itself,
    // so the event is at index 2.
    const JSONValue event = codec::parseJSON(body.split('\n').value(2).toStdString());
    const JSONValue& error = *event.find("contexts")->find("error");
    EXPECT_EQ(*error.find("domain"), JSONValue("notification"));
    EXPECT_EQ(*error.find("code"), JSONValue(0));
    const JSONValue& userInfo = *error.find("user_info");
    // The description travels inside the user information under this key, next to the caller's own
    // entries.
    EXPECT_EQ(*userInfo.find("NSLocalizedDescription"), JSONValue("Push failed"));
    EXPECT_EQ(*userInfo.find("reason"), JSONValue("denied"));
    // An absent value is sent as null here, unlike in tracked events, where the key is left out.
    EXPECT_TRUE(userInfo.find("missing")->isNull());
    EXPECT_EQ(*event.find("environment"), JSONValue("production"));
    // The reporter is installed process-wide, while its spool folder and the service it posts to
    // end with this test.
    CrashReporting::install(nullptr);
}

TEST_F(ProdTrackerTest, UseProductionTrackerReplacesTheDevelopmentTracker) {
    Track::setShared(nullptr);
    ASSERT_NE(dynamic_cast<DevTracker*>(&Track::shared()), nullptr);
    Track::useProductionTracker(environment());
    auto* production = dynamic_cast<ProdTracker*>(&Track::shared());
    ASSERT_NE(production, nullptr);
    Track::shared().track(Track::TrackObject::account, "login");
    // Read from the queue, so the test needs no request to show that the shared call reached the
    // new tracker.
    EXPECT_EQ(queuedOwnEvents(*production), 1u);
    // The shared tracker's environment points into this fixture, so it must be dropped before the
    // fixture is destroyed.
    Track::setShared(nullptr);
}

}  // namespace

}  // namespace prod_tracker_tests
