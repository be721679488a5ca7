#include <gtest/gtest.h>

#include "Mac/Session/MacSessionStore.hpp"
#include "Mac/Session/SessionWorld.hpp"
#include "Services/SignInWorld.hpp"
#include "support/Await.hpp"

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
    // wires the shared ones (the store is the sign-in's session).
    MacSessionStore& launch(bool restart) {
        world.sessionStore = nullptr;
        store.reset();
        if (restart) world.restart();
        else world.start();
        SessionStoreEnvironment environment;
        environment.isAuthenticated = [this] { return world.auth->isAuthenticated(); };
        environment.signOut = [this] { return world.auth->signOut(); };
        environment.fetchAccountUser = &SessionWorld::fetchAccountUser;
        store = std::make_unique<MacSessionStore>(std::move(environment));
        world.sessionStore = store.get();
        return *store;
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
    auth.signInWithGoogle();
    ASSERT_TRUE(session.world.finishes());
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
    session.world.auth->signInWithGoogle();
    ASSERT_TRUE(session.world.finishes());
    EXPECT_EQ(store.state(), State::SignedOut);
    EXPECT_EQ(store.errorMessage(), "Error signing in with Google");
    EXPECT_EQ(session.acceptedChecks, 0);
}

}  // namespace
