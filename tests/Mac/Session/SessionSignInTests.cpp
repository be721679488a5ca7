#include <gtest/gtest.h>

#include "Mac/Session/MacSessionStore.hpp"
#include "Mac/Session/SessionWorld.hpp"
#include "Mac/SignIn/SignInScreenModel.hpp"
#include "Services/SignInWorld.hpp"
#include "support/Await.hpp"

namespace session_sign_in_tests {

using State = MacSessionStore::SessionState;
using testing_support::await;
using testing_support::waitUntil;

namespace {

// The session store over a real authentication service: the identity side, the browser and
// GET /account all on the service double, which accepts only the ID tokens it issued.
struct SignedInSession {
    SignedInSession() {
        world.service.setHandler("GET", "/account", [this](const ServiceDouble::Request& request) {
            const QByteArray bearer = request.header("Authorization");
            const bool valid =
                bearer.startsWith("Bearer ") && world.identity.isValidIdToken(QString::fromUtf8(bearer.mid(7)));
            if (valid) ++acceptedChecks;
            return valid ? ServiceDouble::Response::json(SessionWorld::accountBody())
                         : ServiceDouble::Response::json(R"({"message":"Unauthorized"})", 401);
        });
    }

    // A launch: a new authentication service and a new store over it, wired as the application
    // wires the shared ones.
    MacSessionStore& launch(bool restart) {
        store.reset();
        if (restart) world.restart();
        else world.start();
        SessionStoreEnvironment environment = SessionStoreEnvironment::over(*world.auth);
        environment.fetchAccountUser = &SessionWorld::fetchAccountUser;
        store = std::make_unique<MacSessionStore>(std::move(environment));
        return *store;
    }

    // The store's attempt has ended: the sign-in, then the account check.
    bool finishes() {
        return waitUntil([this] { return !store->isAuthenticating() && !world.auth->isAuthenticating(); }, 10000);
    }

    SignInWorld world;
    std::unique_ptr<MacSessionStore> store;
    int acceptedChecks = 0;
};

TEST(SessionSignInTest, AGoogleSignInLogsTheSessionInAndARestartStaysLoggedIn) {
    SignedInSession session;
    MacSessionStore& store = session.launch(false);
    await(store.bootstrap());
    ASSERT_EQ(store.state(), State::SignedOut);

    AuthService& auth = *session.world.auth;
    store.signIn(SignInProvider::google);
    EXPECT_TRUE(store.isAuthenticating());
    ASSERT_TRUE(session.finishes());
    // The attempt ended only after the store's check logged the person in.
    EXPECT_EQ(store.state(), State::LoggedIn);
    EXPECT_EQ(store.userName(), "Mina Park");
    EXPECT_EQ(session.acceptedChecks, 1);
    ASSERT_TRUE(waitUntil([&] { return auth.isAuthenticated(); }));

    // A new launch over the same keychain, profile and settings: still signed in, checked with
    // an ID token the double accepts.
    MacSessionStore& again = session.launch(true);
    EXPECT_EQ(again.state(), State::Loading);
    await(again.bootstrap());
    EXPECT_EQ(again.state(), State::LoggedIn);
    EXPECT_EQ(session.acceptedChecks, 2);
    session.world.expectNoSecretsAnywhere();

    // Signing out through the store ends the identity too: the next launch starts signed out.
    await(again.signOut());
    EXPECT_EQ(again.state(), State::SignedOut);
    MacSessionStore& third = session.launch(true);
    await(third.bootstrap());
    EXPECT_EQ(third.state(), State::SignedOut);
    EXPECT_EQ(session.acceptedChecks, 2);
}

TEST(SessionSignInTest, AFailedSignInLeavesItsMessageForTheSignInScreen) {
    SignedInSession session;
    MacSessionStore& store = session.launch(false);
    await(store.bootstrap());
    session.world.identity.signInRefusal = QStringLiteral("INVALID_IDP_RESPONSE");
    store.signIn(SignInProvider::google);
    ASSERT_TRUE(session.finishes());
    EXPECT_EQ(store.state(), State::SignedOut);
    EXPECT_EQ(store.errorMessage(), "Error signing in with Google");
    EXPECT_EQ(session.acceptedChecks, 0);
}

// A kept sign-in whose refresh token the identity service refuses for good: the person lands on
// the sign-in screen, never on a Retry that cannot succeed.
TEST(SessionSignInTest, ARefusedRefreshAtLaunchLeadsToTheSignInScreen) {
    SignedInSession session;
    MacSessionStore& store = session.launch(false);
    await(store.bootstrap());
    store.signIn(SignInProvider::google);
    ASSERT_TRUE(session.finishes());
    ASSERT_EQ(store.state(), State::LoggedIn);

    session.world.identity.expireRefreshTokens();
    MacSessionStore& again = session.launch(true);  // no ID token in memory: the check refreshes
    ASSERT_TRUE(session.world.auth->isAuthenticated());
    std::vector<State> seen;
    QObject::connect(&again, &MacSessionStore::stateChanged, [&] { seen.push_back(again.state()); });
    await(again.bootstrap());
    EXPECT_EQ(again.state(), State::SignedOut);
    EXPECT_EQ(seen, (std::vector<State>{State::Checking, State::SignedOut})) << "no Retry screen on the way";
    // The screen says why the person is asked to sign in again.
    EXPECT_EQ(again.errorMessage(), "Your sign-in has ended. Please sign in again.");
    SignInScreenModel model(&again);
    EXPECT_TRUE(model.showsMessage());
    EXPECT_EQ(model.message(), "Your sign-in has ended. Please sign in again.");
    ASSERT_TRUE(waitUntil([&] { return !session.world.auth->isAuthenticated(); }));
    testing_support::settle(50);
    EXPECT_EQ(again.state(), State::SignedOut);

    // The sign-in screen works: a new sign-in logs the person in again; signing out of it later
    // is the person's own doing and says nothing.
    again.signIn(SignInProvider::google);
    EXPECT_FALSE(model.showsMessage()) << "the new attempt clears the word";
    ASSERT_TRUE(session.finishes());
    EXPECT_EQ(again.state(), State::LoggedIn);
    await(again.signOut());
    testing_support::settle(50);
    EXPECT_EQ(again.state(), State::SignedOut);
    EXPECT_EQ(again.errorMessage(), std::nullopt);
}

TEST(SessionSignInTest, ARefreshRefusedWhileSignedInLeadsToTheSignInScreen) {
    SignedInSession session;
    MacSessionStore& store = session.launch(false);
    await(store.bootstrap());
    store.signIn(SignInProvider::google);
    ASSERT_TRUE(session.finishes());
    ASSERT_EQ(store.state(), State::LoggedIn);

    // The ID token runs out and its renewal is refused: the next request signs the person out.
    session.world.identity.expireRefreshTokens();
    EXPECT_THROW(await(session.world.identityAuth->idToken(true)), IdentityError);
    ASSERT_TRUE(waitUntil([&] { return store.state() == State::SignedOut; }));
    EXPECT_EQ(store.errorMessage(), "Your sign-in has ended. Please sign in again.");
    EXPECT_FALSE(session.world.auth->isAuthenticated());
}

TEST(SessionSignInTest, ANewAttemptClearsTheLastAttemptsMessage) {
    SignedInSession session;
    MacSessionStore& store = session.launch(false);
    await(store.bootstrap());
    SignInScreenModel model(&store);
    session.world.identity.signInRefusal = QStringLiteral("INVALID_IDP_RESPONSE");
    model.continueWithGoogle();
    ASSERT_TRUE(session.finishes());
    ASSERT_EQ(model.message(), "Error signing in with Google");

    session.world.identity.signInRefusal.reset();
    session.world.browser.follows = false;
    model.continueWithApple();
    EXPECT_TRUE(model.isAuthenticating());
    EXPECT_FALSE(model.showsMessage()) << model.message().toStdString();
    EXPECT_EQ(store.errorMessage(), std::nullopt);
}

TEST(SessionSignInTest, ASignInNoKeychainCanKeepLogsInAndSaysSoInOneLine) {
    SignedInSession session;
    session.world.secrets->failWith(SecretStoreError(SecretStoreError::otherError, "Cannot autolaunch D-Bus"));
    MacSessionStore& store = session.launch(false);
    await(store.bootstrap());
    store.signIn(SignInProvider::google);
    ASSERT_TRUE(session.finishes());
    EXPECT_EQ(store.state(), State::LoggedIn);
    EXPECT_EQ(store.notice(), AuthService::notRememberedNotice);
    // Signing out ends the notice with the sign-in.
    await(store.signOut());
    EXPECT_EQ(store.notice(), std::nullopt);
}

// Who moves the window on: the store's attempt, and nothing after a cancel.
TEST(SessionSignInTest, ACancelWhileTheIdentityServiceAnswersEndsTheAttemptAndItsLateAnswerChangesNothing) {
    SignedInSession session;
    MacSessionStore& store = session.launch(false);
    await(store.bootstrap());
    session.world.identity.signInDelayMs = 400;
    store.signIn(SignInProvider::google);
    ASSERT_TRUE(waitUntil([&] { return !session.world.identity.signIns.empty(); }));
    ASSERT_TRUE(store.isAuthenticating());
    store.cancelSignIn();
    EXPECT_FALSE(store.isAuthenticating()) << "the attempt ends at once";
    EXPECT_FALSE(session.world.auth->isAuthenticating());
    EXPECT_EQ(session.world.actions(), (std::vector<std::string>{"sign_in_started", "sign_in_canceled"}));

    // The identity service's answer comes later: nobody stays signed in and nothing moves.
    testing_support::settle(800);
    EXPECT_EQ(store.state(), State::SignedOut);
    EXPECT_FALSE(session.world.identityAuth->currentUser());
    EXPECT_FALSE(session.world.auth->isAuthenticated());
    EXPECT_EQ(session.acceptedChecks, 0);
    EXPECT_EQ(session.world.actions(), (std::vector<std::string>{"sign_in_started", "sign_in_canceled"}));
    EXPECT_EQ(store.errorMessage(), std::nullopt);

    // The next attempt runs normally.
    session.world.identity.signInDelayMs = 0;
    store.signIn(SignInProvider::google);
    ASSERT_TRUE(session.finishes());
    EXPECT_EQ(store.state(), State::LoggedIn);
}

TEST(SessionSignInTest, ACancelDuringTheAccountCheckReturnsToTheSignInScreenSignedOut) {
    SignedInSession session;
    MacSessionStore& store = session.launch(false);
    await(store.bootstrap());
    session.world.service.setHandler("GET", "/account", [](const ServiceDouble::Request&) {
        auto answer = ServiceDouble::Response::json(SessionWorld::accountBody());
        answer.delayMs = 400;
        return answer;
    });
    store.signIn(SignInProvider::google);
    ASSERT_TRUE(waitUntil([&] { return store.state() == State::Checking; }));
    ASSERT_TRUE(store.isAuthenticating()) << "the check is part of the attempt";
    store.cancelSignIn();
    EXPECT_FALSE(store.isAuthenticating());
    EXPECT_EQ(store.state(), State::SignedOut);
    testing_support::settle(800);
    EXPECT_EQ(store.state(), State::SignedOut) << "the check's late answer changes nothing";
    EXPECT_FALSE(store.user());
    EXPECT_FALSE(session.world.identityAuth->currentUser()) << "cancelled means not signed in";
    ASSERT_TRUE(waitUntil([&] { return !session.world.auth->isAuthenticated(); }));
}

TEST(SessionSignInTest, ACancelInTheBrowserEndsTheAttemptAsCancelled) {
    SignedInSession session;
    MacSessionStore& store = session.launch(false);
    await(store.bootstrap());
    session.world.browser.follows = false;
    SignInScreenModel model(&store);
    model.continueWithApple();
    ASSERT_TRUE(waitUntil([&] { return !session.world.browser.opened.empty(); }));
    EXPECT_TRUE(model.canCancel());
    model.cancel();
    EXPECT_FALSE(model.isAuthenticating());
    ASSERT_TRUE(session.finishes());
    EXPECT_EQ(session.world.actions(), (std::vector<std::string>{"sign_in_started", "sign_in_canceled"}));
    EXPECT_EQ(store.state(), State::SignedOut);
    EXPECT_EQ(store.errorMessage(), std::nullopt);
    EXPECT_EQ(session.world.auth->appleWebAuthSession(), nullptr);
}

}  // namespace

}  // namespace session_sign_in_tests
