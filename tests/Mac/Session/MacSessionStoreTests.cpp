/*
 * Drives a MacSessionStore through launch, account check, retry and sign-out against a
 * SessionWorld, whose account answer is scripted before the store is set going. Afterwards the
 * tests compare the store's state, message, prompt and user with what the world recorded: account
 * requests, identity sign-outs and tracked events. Handlers are connected before the operation
 * they watch, because a state that is passed through can only be seen as it changes. Tests that
 * loop over cases build a new world in each pass, so no count or state carries over. The last test
 * needs no store and checks the state names from QML.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QThread>

#include "API/APIClient.hpp"
#include "API/BackendError.hpp"
#include "Mac/App/TavlioMacApp.hpp"
#include "Mac/Session/MacSessionStore.hpp"
#include "Mac/Session/SessionWorld.hpp"
#include "Mac/Ui/ShownWait.hpp"
#include "support/Await.hpp"
#include "support/WaitUntil.hpp"

namespace mac_session_store_tests {

using testing_support::await;
using testing_support::settle;
using testing_support::waitUntil;
using State = MacSessionStore::SessionState;

namespace {

// These texts are compared word for word with the store's message, so new wording in the store has
// to be repeated here.
constexpr const char* kNoAccount = "No Tavlio account found. Create one in the Tavlio iOS app first.";
constexpr const char* kUpdate = "This version of Tavlio needs an update.";
// Also expected for answers that did arrive, such as 401, 409, 500 or a body that cannot be
// decoded.
constexpr const char* kConnection = "Couldn't reach Tavlio. Check your connection.";

// The recorded list holds a single change, so Checking is never passed through: a person who never
// signed in sees no progress before the sign-in screen.
TEST(MacSessionStoreTest, AFirstLaunchWithNobodySignedInGoesStraightToSignedOutWithoutARequest) {
    SessionWorld world;
    world.signedIn = false;
    std::vector<State> seen;
    // The signal tells only of changes, so the Loading state the store starts in is read
    // separately below.
    QObject::connect(&world.store, &MacSessionStore::stateChanged, [&] { seen.push_back(world.store.state()); });
    EXPECT_EQ(world.store.state(), State::Loading);
    await(world.store.bootstrap());
    EXPECT_EQ(seen, std::vector<State>{State::SignedOut});
    EXPECT_EQ(world.accountRequests(), 0);
    EXPECT_TRUE(world.tracker->events.empty());
    // Arriving at SignedOut this way asks nothing of the identity side, as there is no sign-in to
    // end.
    EXPECT_EQ(world.signOuts, 0);
}

TEST(MacSessionStoreTest, AKeptSignInIsCheckedAndLogsIn) {
    SessionWorld world;
    world.answerAccount(200);
    std::vector<State> seen;
    QObject::connect(&world.store, &MacSessionStore::stateChanged, [&] { seen.push_back(world.store.state()); });
    await(world.store.bootstrap());
    EXPECT_EQ(seen, (std::vector<State>{State::Checking, State::LoggedIn}));
    // Fatal on failure, because the next line reads through the optional.
    ASSERT_TRUE(world.store.user());
    EXPECT_EQ(world.store.user()->email, "mina@example.com");
    EXPECT_EQ(world.store.userName(), "Mina Park");
    EXPECT_EQ(world.store.userEmail(), "mina@example.com");
    EXPECT_EQ(world.store.errorMessage(), std::nullopt);
    EXPECT_EQ(world.accountRequests(), 1);
    // Exactly one event, and fatal otherwise, since the lines below index the first one.
    ASSERT_EQ(world.tracker->events.size(), 1u);
    EXPECT_EQ(world.tracker->events[0].object, Track::TrackObject::account);
    EXPECT_EQ(world.tracker->events[0].action, "login");
    EXPECT_EQ(world.properties(0), (SessionWorld::Properties{{"platform", "macos"}}));
}

// Each answer of GET /account and where it leaves the session.
struct CheckCase {
    const char* name;
    // Used only when neither drop nor undecodable is set; the LostConnection row therefore carries
    // 0.
    int status;
    // Looked at first, so it wins over undecodable and status.
    bool drop;
    // Answers with well-formed JSON that still yields no user, so the failure lies in the decoding
    // and not in the transport.
    bool undecodable;
    State state;
    std::optional<std::string> message;
    bool prompt;
    // How often the identity sign-out was called: 1 where the answer ends the sign-in, 0 where the
    // sign-in is kept for another try.
    int signOuts;
    std::vector<std::string> events;
    // A connection closed before a byte of answer is asked once more, and no more.
    int requests = 1;
};

class MacSessionStoreCheckTest : public ::testing::TestWithParam<CheckCase> {};

// Calls check directly instead of going through bootstrap, so each row tests the check alone.
TEST_P(MacSessionStoreCheckTest, EndsInTheOutcomeOfItsAnswer) {
    const CheckCase& c = GetParam();
    SessionWorld world;
    if (c.drop) world.dropAccount();
    else if (c.undecodable) world.answerAccountBody(R"({"user": {"id": 7}})");
    else world.answerAccount(c.status);
    // A message and prompt from before: the check clears both before it waits.
    world.store.setErrorMessage("an old message");
    world.store.setPromptDownloadApp(true);
    // Starts false, so a check that never reports Checking fails the test as well.
    bool clearedBeforeWaiting = false;
    // Reads the fields from within the change to Checking. The store has to clear both before it
    // announces that state; clearing them just afterwards would leave this false.
    QObject::connect(&world.store, &MacSessionStore::stateChanged, [&] {
        if (world.store.state() == State::Checking)
            clearedBeforeWaiting = !world.store.errorMessage() && !world.store.promptDownloadApp();
    });

    await(world.store.check());

    EXPECT_TRUE(clearedBeforeWaiting);
    EXPECT_EQ(world.store.state(), c.state);
    EXPECT_EQ(world.store.errorMessage(), c.message);
    EXPECT_EQ(world.store.promptDownloadApp(), c.prompt);
    EXPECT_EQ(world.signOuts, c.signOuts);
    EXPECT_EQ(world.actions(), c.events);
    EXPECT_EQ(world.accountRequests(), c.requests);
    EXPECT_FALSE(world.store.user()) << "only a fetched snapshot sets the user";
}

// Only 404 and 426 are final: they end the identity's sign-in and land on SignedOut, and 404 alone
// also sets the prompt and raises an event. The other rows, 401 and 403 included, keep the sign-in
// and end in CheckFailed. LostConnection is the one row that overrides the default of one request,
// with 2. The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Answers, MacSessionStoreCheckTest,
    ::testing::Values(
        CheckCase{
            "NoAccount", 404, false, false, State::SignedOut, kNoAccount, true, 1, {"mac_login_rejected_no_account"}},
        CheckCase{"OutdatedClient", 426, false, false, State::SignedOut, kUpdate, false, 1, {}},
        CheckCase{"Unauthorized", 401, false, false, State::CheckFailed, kConnection, false, 0, {}},
        CheckCase{"Forbidden", 403, false, false, State::CheckFailed, kConnection, false, 0, {}},
        CheckCase{"ServerError", 500, false, false, State::CheckFailed, kConnection, false, 0, {}},
        CheckCase{"Unavailable", 503, false, false, State::CheckFailed, kConnection, false, 0, {}},
        CheckCase{"Conflict", 409, false, false, State::CheckFailed, kConnection, false, 0, {}},
        CheckCase{"LostConnection", 0, true, false, State::CheckFailed, kConnection, false, 0, {}, 2},
        CheckCase{"UndecodableSnapshot", 200, false, true, State::CheckFailed, kConnection, false, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The count still reaches 1 because it counts the attempt, and the rejection's own message must
// survive the failed sign-out.
TEST(MacSessionStoreTest, ARejectionStillSignsOutWhenTheIdentitySignOutFails) {
    for (const int status : {404, 426}) {
        SCOPED_TRACE(status);
        SessionWorld world;
        world.signOutFails = true;
        world.answerAccount(status);
        await(world.store.check());
        EXPECT_EQ(world.store.state(), State::SignedOut);
        EXPECT_EQ(world.signOuts, 1);
        EXPECT_EQ(world.store.errorMessage(), status == 404 ? kNoAccount : kUpdate);
    }
}

// Both passes expect the same end: a failing identity sign-out neither keeps the person logged in
// nor leaves a message.
TEST(MacSessionStoreTest, SignOutEndsSignedOutWithoutAMessageAndKeepsTheLastUser) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        SessionWorld world;
        world.answerAccount(200);
        await(world.store.bootstrap());
        ASSERT_EQ(world.store.state(), State::LoggedIn);
        world.store.setErrorMessage("left over");
        world.store.setPromptDownloadApp(true);
        world.signOutFails = fails;
        // The login of the bootstrap is already recorded, so the later comparison is against this
        // count and not against zero.
        const auto eventsBefore = world.tracker->events.size();
        // What was downloaded for this person: a recorded answer and an avatar.
        const QDir caches(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        // Opening a file for writing does not create its folders, so they have to exist first.
        ASSERT_TRUE(caches.mkpath("images/secondary"));
        // One file lies directly in the cache folder and one two levels down, so the removal has
        // to reach into subfolders. Each file is closed at the end of its pass, before the
        // sign-out runs.
        for (const char* name : {"annotation-0c5131de5614b79fd6898fcd8bd182d9.m4a", "images/secondary/avatar"}) {
            QFile file(caches.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("bytes");
        }

        await(world.store.signOut());

        EXPECT_FALSE(QFile::exists(caches.filePath("annotation-0c5131de5614b79fd6898fcd8bd182d9.m4a")))
            << "the clip cache goes with the person";
        EXPECT_FALSE(QFile::exists(caches.filePath("images/secondary/avatar")));
        EXPECT_TRUE(QFileInfo(caches.filePath("images/secondary")).isDir()) << "the caches' folders stay";

        EXPECT_EQ(world.store.state(), State::SignedOut);
        EXPECT_EQ(world.store.errorMessage(), std::nullopt);
        EXPECT_EQ(world.signOuts, 1);
        EXPECT_EQ(world.tracker->events.size(), eventsBefore) << "the sign-out raises no event of its own";
        ASSERT_TRUE(world.store.user()) << "the last user stays until the next check";
        EXPECT_TRUE(world.store.promptDownloadApp()) << "only the next check clears the prompt";
    }
}

TEST(MacSessionStoreTest, TheServiceDisowningTheUserSignsOutThroughThePipeline) {
    SessionWorld world;
    world.answerAccount(200);
    await(world.store.bootstrap());
    // The registration belongs to APIClient and not to this world, so it is undone at the end of
    // the test, before the store it points to is destroyed.
    APIClient::setAuthFailureSignOut(&world.store);
    world.service.setHandler("GET", "/users", [](const ServiceDouble::Request&) {
        return ServiceDouble::Response::json(R"({"message":"no such user"})", 404);
    });
    world.store.setErrorMessage("left over");

    APIClient::Request users{.path = "/users"};
    // The sign-out does not swallow the failure: the caller still gets the error of its own
    // request.
    EXPECT_THROW(await(APIClient::request(std::move(users))), BackendError);

    EXPECT_EQ(world.store.state(), State::SignedOut);
    EXPECT_EQ(world.store.errorMessage(), std::nullopt);
    EXPECT_EQ(world.signOuts, 1);
    EXPECT_EQ(world.actions(), (std::vector<std::string>{"login", "auto_signout_on_auth_failure"}));
    // Index 1, because the login took index 0. The reason joins the path and the status: /users
    // answered with 404 gives users_404.
    EXPECT_EQ(world.properties(1), (SessionWorld::Properties{{"reason", "users_404"}}));
    APIClient::setAuthFailureSignOut(nullptr);
}

TEST(MacSessionStoreTest, BootstrapActsOnlyWhileLoading) {
    for (const State state : {State::SignedOut, State::Checking, State::CheckFailed, State::LoggedIn}) {
        SCOPED_TRACE(static_cast<int>(state));
        SessionWorld world;
        // An answer that would log in, so a bootstrap that wrongly asked would show in the request
        // count, even in the pass that is already LoggedIn.
        world.answerAccount(200);
        world.store.setState(state);
        int changes = 0;
        // Connected after setState, so the change that sets up the case is not counted.
        QObject::connect(&world.store, &MacSessionStore::stateChanged, [&] { ++changes; });
        await(world.store.bootstrap());
        EXPECT_EQ(world.store.state(), state);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(world.accountRequests(), 0);
    }
}

TEST(MacSessionStoreTest, ObservedFieldsNotifyOnlyWhenTheValueChanges) {
    SessionWorld world;
    int states = 0, messages = 0, prompts = 0, users = 0;
    QObject::connect(&world.store, &MacSessionStore::stateChanged, [&] { ++states; });
    QObject::connect(&world.store, &MacSessionStore::errorMessageChanged, [&] { ++messages; });
    QObject::connect(&world.store, &MacSessionStore::promptDownloadAppChanged, [&] { ++prompts; });
    QObject::connect(&world.store, &MacSessionStore::userChanged, [&] { ++users; });

    // These four are the values a new store already holds, so setting them must stay silent.
    world.store.setState(State::Loading);
    world.store.setErrorMessage(std::nullopt);
    world.store.setPromptDownloadApp(false);
    world.store.setUser(std::nullopt);
    // The counters only grow, so a sum of 0 means that none of the four signals came.
    EXPECT_EQ(states + messages + prompts + users, 0);

    world.store.setErrorMessage("");  // an empty text is a message
    world.store.setErrorMessage("");
    world.store.setErrorMessage("x");
    // From no message to the empty text is one change, the repeat is none, and the change to x is
    // the second.
    EXPECT_EQ(messages, 2);
    EXPECT_TRUE(world.store.hasErrorMessage());

    User user = User::preview();
    world.store.setUser(user);
    world.store.setUser(user);
    EXPECT_EQ(users, 1);
    world.store.setState(State::CheckFailed);
    world.store.setState(State::CheckFailed);
    EXPECT_EQ(states, 1);
    EXPECT_EQ(world.store.stateName(), "CheckFailed");
}

TEST(MacSessionStoreTest, RetryShowsTheProgressAtOnceAndLogsInOnceTheServiceAnswers) {
    SessionWorld world;
    world.answerAccount(503);
    await(world.store.bootstrap());
    ASSERT_EQ(world.store.state(), State::CheckFailed);
    // The first 200 is the status, the second the delay.
    world.answerAccount(200, 200);  // a slow answer, so the progress state can be seen

    // Not awaited: retry returns while the request is still out, and the next line shows that the
    // state had changed by then.
    world.store.retry();
    EXPECT_EQ(world.store.state(), State::Checking);
    EXPECT_EQ(world.store.errorMessage(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return world.store.state() == State::LoggedIn; }));
    // The failed first check left no event, so the login of the retry stands alone.
    EXPECT_EQ(world.actions(), std::vector<std::string>{"login"});
}

// A Retry whose check fails at once (a refused connection answers in milliseconds) still shows
// that it tried: the progress stays for the least time a person can see, counted from when the
// window can first draw it, even on a thread kept busy until then; then the failure is back. A
// check that succeeds is shown as soon as its answer comes.
TEST(MacSessionStoreTest, ARetryThatFailsAtOnceShowsItsProgressForAMomentButASuccessIsNotHeld) {
    SessionWorld world;
    SessionStoreEnvironment environment = world.environment();
    bool refused = true;
    // Neither branch suspends, so the outcome is known before retry returns. The flag is captured
    // by reference, which lets the second retry succeed without a new environment.
    environment.fetchAccountUser = [&refused]() -> QCoro::Task<User> {
        if (refused) throw BackendError("Could not connect to the server.");
        co_return User::preview();
    };
    world.store.setEnvironment(environment);
    world.store.setState(State::CheckFailed);

    world.store.retry();
    EXPECT_EQ(world.store.state(), State::Checking) << "the failure came before anything could be drawn";
    // Sleeps for twice the least time. Had the wait been counted from the call to retry, it would
    // be over by now and the progress would go as soon as the event loop turns.
    QThread::msleep(2 * ShownWait::kLeast.count());  // the window's thread is busy: nothing is drawn
    QElapsedTimer inView;
    // Started after the sleep, so only time in which the window could draw is measured.
    inView.start();
    ASSERT_TRUE(waitUntil([&] { return world.store.state() != State::Checking; }, 10000));
    EXPECT_GE(inView.elapsed(), ShownWait::kLeast.count()) << "the progress went before a person could see it";
    EXPECT_EQ(world.store.state(), State::CheckFailed);
    EXPECT_EQ(world.store.errorMessage(), kConnection);

    refused = false;
    world.store.retry();
    // Read straight after the call, with no turn of the event loop between, so any hold on a
    // success would still show Checking.
    EXPECT_EQ(world.store.state(), State::LoggedIn) << "a success waited";
    EXPECT_EQ(world.actions(), std::vector<std::string>{"login"});
}

TEST(MacSessionStoreTest, ACheckThatAnswersAfterALaterSignOutLeavesTheSessionSignedOut) {
    // The newest operation owns the session: a late account answer must not log a person in
    // who has signed out meanwhile.
    for (const int status : {200, 404, 500}) {
        SCOPED_TRACE(status);
        SessionWorld world;
        // The delay keeps the answer out until the sign-out below has finished.
        world.answerAccount(status, 300);
        // The task is kept rather than awaited, so the check can be overtaken and its end still
        // waited for.
        auto checking = world.store.check();
        ASSERT_EQ(world.store.state(), State::Checking);
        await(world.store.signOut());
        ASSERT_EQ(world.store.state(), State::SignedOut);
        // Without this wait the expectations below could pass before the late answer had come, and
        // prove nothing.
        await(std::move(checking));
        EXPECT_EQ(world.accountRequests(), 1);
        EXPECT_EQ(world.store.state(), State::SignedOut);
        EXPECT_EQ(world.store.errorMessage(), std::nullopt);
        EXPECT_FALSE(world.store.promptDownloadApp());
        // A late 200 must not record a login, nor a late 404 the rejection for a missing account.
        EXPECT_TRUE(world.actions().empty());
    }
}

TEST(MacSessionStoreTest, QmlReadsEveryStateByItsKey) {
    // Screens switch on the states by name; a key QML cannot read would send every screen down
    // the same branch.
    QQmlEngine engine;
    // Has to come before the component is compiled, as its source imports Tavlio.Session.
    TavlioMacApp::prepareEngine(engine);
    // The keys come from the enum itself, so a state added later is tested without a change here.
    const QMetaEnum states = QMetaEnum::fromType<State>();
    QStringList keys;
    for (int i = 0; i < states.keyCount(); ++i) keys << QStringLiteral("SessionStore.%1").arg(states.key(i));
    QQmlComponent component(&engine);
    component.setData(
        ("import QtQml\nimport Tavlio.Session\nQtObject { property var values: [" + keys.join(", ") + "] }").toUtf8(),
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    // A source that does not compile gives no object, and the component's error text then says
    // why.
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    const QVariantList values = object->property("values").toList();
    // Guards the indexing in the loop below.
    ASSERT_EQ(values.size(), states.keyCount());
    for (int i = 0; i < states.keyCount(); ++i) {
        SCOPED_TRACE(states.key(i));
        // An unknown key reads as undefined in QML. Converted to a number it would be 0 and could
        // pass for a state with that value, so validity is checked first.
        ASSERT_TRUE(values[i].isValid());
        EXPECT_EQ(values[i].toInt(), states.value(i));
    }
}

}  // namespace

}  // namespace mac_session_store_tests
