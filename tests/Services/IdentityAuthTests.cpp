/*
 * Drives IdentityAuth through sign-in, token refresh, restart and sign-out against a service
 * double and, in all but one test, an in-memory secret store. A restart is played by building
 * another IdentityAuth from the same configuration, so the second one knows only what the profile
 * file and the secret store hold. Results come back through await, while listener calls are waited
 * for with waitUntil, as they can arrive after the call that caused them. Two more suites need no
 * fixture: they check how a stated token lifetime is read and how error answers become codes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "Foundation/Console.hpp"
#include "Foundation/Locale.hpp"
#include "Services/AuthService/IdentityAuth.hpp"
#include "Integrations/SecretStore.hpp"
#include "Services/SignInWorld.hpp"
#include "service/IdentityDouble.hpp"
#include "service/ServiceDouble.hpp"
#include "support/Await.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/WaitUntil.hpp"

namespace identity_auth_tests {

using testing_support::await;
using testing_support::settle;
using testing_support::waitUntil;

namespace {

// Shared ground for the tests below: one temporary folder, one service double and one secret store
// per test, so state lasts across several IdentityAuth objects within a test but not between
// tests.
class IdentityAuthTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs without its folder
    // or a listening service.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(service.listen());
    }

    // Each call gives a fresh value over the same folder, store and double. Two IdentityAuth
    // objects built from it therefore act as two launches of one installation, and a test may
    // alter its copy without touching the next.
    IdentityAuth::Configuration configuration() { return identityConfiguration(identity, folder, secrets); }

    // The nonce given to the token and the raw nonce in the credential must agree. The wrong-nonce
    // case below changes only the second of them and expects a refusal.
    IdentityCredential appleCredential() {
        return {IdentityProviders::apple, identity.appleIdToken("raw-nonce-1").toStdString(), "raw-nonce-1",
                std::nullopt};
    }

    // The listener's calls, in order (nothing for no user).
    void listen(IdentityAuth& auth) {
        // The callback writes into the fixture. Tests keep their IdentityAuth as a local, so it is
        // destroyed before the vector it fills.
        auth.addStateListener(&context, [this](const std::optional<IdentityUser>& user) {
            heard.push_back(user ? std::optional<std::string>(user->uid) : std::nullopt);
        });
    }

    QTemporaryDir folder;
    ServiceDouble service;
    // Built from the service member, and members are initialised in declaration order, so this has
    // to stay below it.
    IdentityDouble identity{service};
    // The test keeps its own handle to the store it hands to IdentityAuth, so it can read the
    // contents and inject failures after an IdentityAuth is gone.
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    QObject context;
    std::vector<std::optional<std::string>> heard;
};

TEST_F(IdentityAuthTest, ASignInKeepsTheUserTheRefreshTokenInTheSecretStoreAndNoSecretInTheProfile) {
    IdentityAuth auth(configuration());
    listen(auth);
    // A new listener is told the current state once, here nobody. Waiting for that call before
    // signing in fixes the order: heard[0] is the start, heard[1] the sign-in.
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 1; }));
    EXPECT_EQ(heard[0], std::nullopt);

    const IdentityUser user = await(auth.signIn(appleCredential()));
    EXPECT_FALSE(user.uid.empty());
    EXPECT_EQ(user.email, "ada@privaterelay.example");
    EXPECT_EQ(user.providerIds, std::vector<std::string>{"apple.com"});
    EXPECT_EQ(auth.currentUser(), user);
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[1], user.uid);

    // The request: the credential as the service's form, the key in the query.
    ASSERT_EQ(identity.signIns.size(), 1u);
    EXPECT_EQ(identity.signIns[0].at("providerId"), "apple.com");
    EXPECT_EQ(identity.signIns[0].at("nonce"), "raw-nonce-1");
    EXPECT_EQ(service.requests().back().queryItem("key"), identity.apiKey());

    // The size is asserted first because the next lines index the first issued token.
    ASSERT_EQ(identity.issuedRefreshTokens.size(), 1u);
    EXPECT_EQ(secrets->contents().at(IdentityAuth::refreshTokenKey), identity.issuedRefreshTokens[0]);
    QFile profile(folder.filePath("identity-user.json"));
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    const QByteArray stored = profile.readAll();
    EXPECT_TRUE(stored.contains(QByteArray::fromStdString(user.uid)));
    // The raw bytes are searched rather than a named field, so a token stored under any key of the
    // profile would be found.
    EXPECT_FALSE(stored.contains(identity.issuedRefreshTokens[0].toUtf8()));
    EXPECT_FALSE(stored.contains(identity.issuedIdTokens[0].toUtf8()));
}

// Two calls after a sign-in return the very token the sign-in issued, with no refresh. The second
// half raises the margin to 7200 seconds and expects exactly one refresh.
TEST_F(IdentityAuthTest, TheIdTokenComesFromTheCacheUntilShortlyBeforeItExpires) {
    IdentityAuth auth(configuration());
    await(auth.signIn(appleCredential()));
    EXPECT_EQ(await(auth.idToken()), identity.issuedIdTokens.back());
    EXPECT_EQ(await(auth.idToken()), identity.issuedIdTokens.back());
    EXPECT_EQ(identity.refreshCount, 0);

    // A margin longer than the token's life: every token is about to expire.
    auto shortLived = configuration();
    shortLived.refreshMargin = std::chrono::seconds(7200);
    // Needs no sign-in of its own: it picks up the user and the refresh token that the first
    // instance stored.
    IdentityAuth eager(shortLived);
    const auto token = await(eager.idToken());
    EXPECT_EQ(identity.refreshCount, 1);
    EXPECT_TRUE(token && identity.isValidIdToken(*token));
}

TEST_F(IdentityAuthTest, ConcurrentCallersShareOneRefresh) {
    {
        // The inner scope ends this instance and its in-memory ID token with it, leaving only what
        // was stored. The next instance must then refresh to get a token.
        IdentityAuth first(configuration());
        await(first.signIn(appleCredential()));
    }
    IdentityAuth auth(configuration());  // a new launch: no ID token in memory
    ASSERT_TRUE(auth.currentUser());
    // Drops the sign-in request from the log, so the count of one below covers the refresh alone.
    service.clearRequests();
    std::vector<std::optional<QString>> tokens(3);
    // A coroutine lambda reads its captures through the lambda object, so fetch must outlive the
    // three tasks. The index is a parameter and is copied into each coroutine's own frame.
    auto fetch = [&](std::size_t i) -> QCoro::Task<void> { tokens[i] = co_await auth.idToken(); };
    // QCoro tasks begin running when called, so all three callers have asked for a token before
    // the wait below lets the event loop deliver an answer.
    auto a = fetch(0);
    auto b = fetch(1);
    auto c = fetch(2);
    ASSERT_TRUE(waitUntil([&] { return tokens[0] && tokens[1] && tokens[2]; }));
    EXPECT_EQ(identity.refreshCount, 1);
    EXPECT_EQ(tokens[0], tokens[1]);
    EXPECT_EQ(tokens[1], tokens[2]);
    EXPECT_TRUE(identity.isValidIdToken(*tokens[0]));
    // Counts what really went over the wire, besides the double's own refresh count: three
    // callers, one request.
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].path, "/identity/v1/token");
    EXPECT_EQ(formFields(service.requests()[0].body).at("grant_type"), "refresh_token");
}

TEST_F(IdentityAuthTest, ARestartKeepsTheUserAndRefreshesWithTheStoredToken) {
    std::string uid;
    {
        IdentityAuth first(configuration());
        uid = await(first.signIn(appleCredential())).uid;
    }
    IdentityAuth again(configuration());
    listen(again);
    // Checked before the event loop runs again: the kept user is there as soon as the object is
    // built, without asking the service.
    ASSERT_TRUE(again.currentUser());
    EXPECT_EQ(again.currentUser()->uid, uid);
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 1; }));
    EXPECT_EQ(heard[0], uid);
    // The ID token is not kept over a restart, so this first call costs one refresh with the
    // stored refresh token.
    const auto token = await(again.idToken());
    ASSERT_TRUE(token);
    EXPECT_TRUE(identity.isValidIdToken(*token));
    EXPECT_EQ(identity.refreshCount, 1);
}

// Covers failures that no retry can mend. IdentityAuth must drop the user, the profile and the
// stored token, and still throw the matching error to the caller.
TEST_F(IdentityAuthTest, ARefreshRefusedForGoodSignsTheUserOutBeforeTheErrorIsThrown) {
    struct Case {
        const char* name;
        // Run after the second launch has announced its user, so the loss of the token is met
        // during the refresh and not while loading.
        std::function<void()> arrange;
        IdentityErrorCode code;
    };
    const std::vector<Case> cases{
        {"expired refresh token", [&] { identity.expireRefreshTokens(); }, IdentityErrorCode::userTokenExpired},
        {"no refresh token kept", [&] { await(secrets->remove(IdentityAuth::refreshTokenKey)); },
         IdentityErrorCode::invalidUserToken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The vector belongs to the fixture and outlives a case. Without clearing it, heard[0] and
        // heard[1] would be calls of the case before.
        heard.clear();
        {
            IdentityAuth first(configuration());
            await(first.signIn(appleCredential()));
        }
        IdentityAuth auth(configuration());
        listen(auth);
        ASSERT_TRUE(waitUntil([&] { return heard.size() == 1; }));
        c.arrange();
        try {
            (void)await(auth.idToken());
            ADD_FAILURE() << "no error";
        } catch (const IdentityError& error) {
            EXPECT_EQ(error.errorCode(), c.code);
        }
        // Read straight after the catch with no waiting between, so the user must already be gone
        // when the error is thrown. The listener call and the removal from the secret store may
        // follow later and are waited for.
        EXPECT_FALSE(auth.currentUser());
        ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }));
        EXPECT_EQ(heard[1], std::nullopt);
        EXPECT_FALSE(QFile::exists(folder.filePath("identity-user.json")));
        EXPECT_TRUE(waitUntil([&] { return !secrets->contents().count(IdentityAuth::refreshTokenKey); }));
        EXPECT_FALSE(IdentityAuth(configuration()).currentUser());  // nor after a restart
    }
}

// The counterpart to the test above: a lost connection or an unusable answer says nothing about
// the refresh token, so the user stays signed in. One IdentityAuth goes through all the cases in
// turn.
TEST_F(IdentityAuthTest, ARefreshThatFailsOnTheWayKeepsTheUser) {
    {
        IdentityAuth first(configuration());
        await(first.signIn(appleCredential()));
    }
    IdentityAuth auth(configuration());
    struct Case {
        const char* name;
        ServiceDouble::Response response;
        IdentityErrorCode code;
    };
    // The oversized answer is 2,097,152 spaces followed by {}, which is still valid JSON. A parsed
    // {} would lack id_token and give internalError, so networkError shows that the size limit
    // acted first. The redirect expects internalError, the same code as an answer that cannot be
    // used.
    const std::vector<Case> cases{
        {"connection dropped", ServiceDouble::Response::dropped(), IdentityErrorCode::networkError},
        {"answer beyond any token's size", ServiceDouble::Response::json(QByteArray(2 * 1024 * 1024, ' ') + "{}"),
         IdentityErrorCode::networkError},
        {"redirected to another host",
         ServiceDouble::Response::empty(307).withHeader("Location", "http://localhost:9/token"),
         IdentityErrorCode::internalError},
        {"service unavailable", ServiceDouble::Response::json(R"({"error":{"code":503,"message":"UNAVAILABLE"}})", 503),
         IdentityErrorCode::internalError},
        {"answer not JSON", ServiceDouble::Response::bytes("<html>", "text/html"), IdentityErrorCode::internalError},
        {"answer without id_token", ServiceDouble::Response::json(R"({"refresh_token":"r","expires_in":"3600"})"),
         IdentityErrorCode::internalError},
        {"lifetime not a number",
         ServiceDouble::Response::json(R"({"id_token":"a.b.c","refresh_token":"r","expires_in":"soon"})"),
         IdentityErrorCode::internalError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the token endpoint's answer for this case; each pass overrides the one before.
        service.setRoute("POST", "/identity/v1/token", c.response);
        try {
            (void)await(auth.idToken());
            ADD_FAILURE() << "no error";
        } catch (const IdentityError& error) {
            EXPECT_EQ(error.errorCode(), c.code);
            // Network errors carry their cause and the address that failed. Requests hold the API
            // key in the query, so the address must come without its query or the key would travel
            // with the error.
            if (c.code == IdentityErrorCode::networkError) {
                ASSERT_TRUE(error.underlying);
                ASSERT_TRUE(error.failingUrl);
                EXPECT_FALSE(error.failingUrl->hasQuery()) << "the address names no key";
            }
        }
        // Both halves must survive each case. The next pass depends on it too, since its idToken
        // call needs the user and the refresh token to reach the service at all.
        EXPECT_TRUE(auth.currentUser());
        EXPECT_TRUE(secrets->contents().count(IdentityAuth::refreshTokenKey));
    }
}

TEST_F(IdentityAuthTest, RefusedSignInsMapToTheirErrorsAndKeepNobody) {
    struct Case {
        const char* name;
        std::function<IdentityCredential()> credential;
        // The error text the double is to answer with. With nullopt it judges the credential
        // itself, which is how the wrong nonce gets refused.
        std::optional<QString> refusal;
        IdentityErrorCode code;
    };
    const std::vector<Case> cases{
        {"refused by the service", [&] { return appleCredential(); }, "INVALID_IDP_RESPONSE : Invalid Idp Response",
         IdentityErrorCode::invalidCredential},
        {"wrong nonce",
         [&] {
             auto c = appleCredential();
             c.rawNonce = "another";
             return c;
         },
         std::nullopt, IdentityErrorCode::missingOrInvalidNonce},
        {"disabled user", [&] { return appleCredential(); }, "USER_DISABLED", IdentityErrorCode::userDisabled},
        {"unknown error", [&] { return appleCredential(); }, "SOMETHING_NEW", IdentityErrorCode::internalError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned on every pass, nullopt included, so a refusal set for one case cannot leak into
        // the next.
        identity.signInRefusal = c.refusal;
        IdentityAuth auth(configuration());
        try {
            (void)await(auth.signIn(c.credential()));
            ADD_FAILURE() << "no error";
        } catch (const IdentityError& error) {
            EXPECT_EQ(error.errorCode(), c.code);
            EXPECT_EQ(error.domain(), IdentityError::errorDomain);
        }
        EXPECT_FALSE(auth.currentUser());
        // The store is new for this test and no case succeeds, so anything found here would come
        // from a refused sign-in.
        EXPECT_TRUE(secrets->contents().empty());
    }
}

// The service accepts the credential here and only the keeping fails. The sign-in must then fail
// as a whole and leave neither a user nor a profile, unlike the unreachable keychain further down,
// where the sign-in goes on in memory.
TEST_F(IdentityAuthTest, ASignInWhoseTokenCannotBeKeptFailsWithTheKeychainError) {
    IdentityAuth auth(configuration());
    secrets->failWith(SecretStoreError(4, "The user denied access to the keychain."));
    try {
        (void)await(auth.signIn(appleCredential()));
        ADD_FAILURE() << "no error";
    } catch (const IdentityError& error) {
        EXPECT_EQ(error.errorCode(), IdentityErrorCode::keychainError);
        // The store's own error stays attached, so a caller can tell why the token was not kept.
        ASSERT_TRUE(error.underlying);
        EXPECT_EQ(error.underlying->domain(), SecretStoreError::errorDomain);
    }
    EXPECT_FALSE(auth.currentUser());
    EXPECT_FALSE(QFile::exists(folder.filePath("identity-user.json")));
}

TEST_F(IdentityAuthTest, WithoutAKeyNothingIsSentAndTheErrorSaysWhatToConfigure) {
    auto unconfigured = configuration();
    unconfigured.apiKey.clear();
    IdentityAuth auth(unconfigured);
    try {
        (void)await(auth.signIn(appleCredential()));
        ADD_FAILURE() << "no error";
    } catch (const IdentityError& error) {
        EXPECT_EQ(error.errorCode(), IdentityErrorCode::appNotConfigured);
        EXPECT_NE(error.description().find("TAVLIO_IDENTITY_API_KEY"), std::string::npos);
    }
    // The service saw no request at all, so the missing key is noticed before anything is sent.
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(IdentityAuthTest, TheDisplayNameChangesAtTheServiceAndIsKeptForTheNextLaunch) {
    IdentityAuth auth(configuration());
    await(auth.signIn(appleCredential()));
    await(auth.updateDisplayName("Ada Lovelace"));
    EXPECT_EQ(identity.displayNameUpdates, std::vector<QString>{"Ada Lovelace"});
    EXPECT_EQ(auth.currentUser()->displayName, "Ada Lovelace");
    // A fresh instance knows the name only from the profile, which shows that the update was
    // written there and not just held in memory.
    EXPECT_EQ(IdentityAuth(configuration()).currentUser()->displayName, "Ada Lovelace");

    // A refused update must leave the local name as it was, so the name may change only once the
    // service has agreed.
    identity.updateRefusal = "OPERATION_NOT_ALLOWED";
    EXPECT_THROW(await(auth.updateDisplayName("Someone Else")), IdentityError);
    EXPECT_EQ(auth.currentUser()->displayName, "Ada Lovelace");
}

TEST_F(IdentityAuthTest, SigningOutForgetsTheUserAndTheStoredToken) {
    IdentityAuth auth(configuration());
    listen(auth);
    await(auth.signIn(appleCredential()));
    await(auth.signOut());
    EXPECT_FALSE(auth.currentUser());
    // With nobody signed in, asking for a token gives nullopt and does not throw. Errors are for a
    // user whose token cannot be renewed.
    EXPECT_EQ(await(auth.idToken()), std::nullopt);
    EXPECT_TRUE(secrets->contents().empty());
    EXPECT_FALSE(IdentityAuth(configuration()).currentUser());
    // At least three calls are due: the state on registration, the sign-in and the sign-out. Only
    // the last one is compared.
    ASSERT_TRUE(waitUntil([&] { return heard.size() >= 3; }));
    EXPECT_EQ(heard.back(), std::nullopt);

    // A store that refuses: the user is gone all the same, and the error reaches the caller.
    await(auth.signIn(appleCredential()));
    secrets->failWith(SecretStoreError(2, "Could not delete."));
    // Sign-out passes on the store's error as it is, whereas sign-in wraps it in an IdentityError.
    EXPECT_THROW(await(auth.signOut()), SecretStoreError);
    EXPECT_FALSE(auth.currentUser());
}

TEST_F(IdentityAuthTest, AnUnreadableProfileMeansNobodyIsSignedIn) {
    // Three ways to be unreadable: broken JSON, a uid of the wrong type, and valid JSON that is an
    // array and not an object. None may throw; each ends with nobody signed in and a line on the
    // console.
    for (const QByteArray& content : {QByteArray("{not json"), QByteArray(R"({"uid":42})"), QByteArray("[]")}) {
        SCOPED_TRACE(content.toStdString());
        QFile file(folder.filePath("identity-user.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the buffered bytes; otherwise IdentityAuth could find an empty file and
        // the case would test something else.
        file.close();
        // Capturing starts before IdentityAuth is built, so a message written while the profile
        // loads is caught.
        ConsoleCapture console;
        IdentityAuth auth(configuration());
        EXPECT_FALSE(auth.currentUser());
        EXPECT_FALSE(console.lines.empty());
    }
}

TEST_F(IdentityAuthTest, RequestsCarryTheAppLanguageOnceAsked) {
    Locale::setPreferredLanguages({"ko-KR", "en-US"});
    IdentityAuth auth(configuration());
    auth.useAppLanguage();
    await(auth.signIn(appleCredential()));
    // Only the first of the two preferred languages is sent.
    EXPECT_EQ(service.requests().back().header("Accept-Language"), "ko-KR");
    // The language setting is static and outlasts this test, so it is put to English for those
    // that follow in the same process.
    Locale::setPreferredLanguages({"en"});
}

TEST_F(IdentityAuthTest, NoTokenOrKeyReachesTheConsole) {
    ConsoleCapture console;
    IdentityAuth auth(configuration());
    await(auth.signIn(appleCredential()));
    // Makes the coming refresh fail, so the output of the error path is searched as well as that
    // of a successful sign-in.
    identity.expireRefreshTokens();
    auto eager = configuration();
    eager.refreshMargin = std::chrono::seconds(7200);
    IdentityAuth again(eager);
    EXPECT_THROW(await(again.idToken()), IdentityError);
    for (const auto& line : console.lines) Console::print(line);  // what a person would see
    // Gathered at the end, so it holds each ID and refresh token issued during the test, plus the
    // API key.
    std::vector<QString> secretsSeen(identity.issuedIdTokens.begin(), identity.issuedIdTokens.end());
    secretsSeen.insert(secretsSeen.end(), identity.issuedRefreshTokens.begin(), identity.issuedRefreshTokens.end());
    secretsSeen.push_back(identity.apiKey());
    for (const auto& line : console.lines)
        for (const auto& secret : secretsSeen) EXPECT_EQ(line.find(secret.toStdString()), std::string::npos) << line;
    // With no captured lines the search above would pass without looking at anything.
    EXPECT_FALSE(console.lines.empty());
}

TEST(IdentityTokenLifetimeTest, ZeroOrLessIsExpiredAndMoreThanADayIsADay) {
    using std::chrono::seconds;
    struct Case {
        QJsonValue stated;
        // nullopt means the value is no lifetime at all; zero means a token that has already
        // expired.
        std::optional<seconds> lifetime;
    };
    // Text and numbers are both read, spaces around the digits are ignored, and the result is held
    // between 0 and 86400 seconds (24 * 3600). So "86401" gives 86400 and "-5" gives 0. Values too
    // large for 64 bits are clamped like the others, not rejected; words, empty text, booleans and
    // null give nullopt.
    const std::vector<Case> cases{
        {QJsonValue("3600"), seconds(3600)},
        {QJsonValue(3600), seconds(3600)},
        {QJsonValue(" 60 "), seconds(60)},
        {QJsonValue("1"), seconds(1)},
        {QJsonValue("0"), seconds(0)},
        {QJsonValue("-5"), seconds(0)},
        {QJsonValue(-1e300), seconds(0)},
        {QJsonValue("86400"), seconds(86400)},
        {QJsonValue("86401"), seconds(86400)},
        {QJsonValue("9223372036854775807"), seconds(86400)},
        {QJsonValue("99999999999999999999999999"), seconds(86400)},
        {QJsonValue(1e300), seconds(86400)},
        {QJsonValue("soon"), std::nullopt},
        {QJsonValue(""), std::nullopt},
        {QJsonValue(true), std::nullopt},
        {QJsonValue(), std::nullopt},
    };
    for (const auto& c : cases) {
        // QJsonDocument can hold only an array or an object at the top, so the bare value is
        // wrapped in an array to be printed.
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.stated}).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(identityTokenLifetime(c.stated), c.lifetime);
    }
}

// Follows the same limits through a real sign-in: a huge lifetime that overflowed could turn
// negative and make a new token look expired.
TEST_F(IdentityAuthTest, AStatedLifetimeOutOfRangeIsClampedNotOverflowed) {
    struct Case {
        const char* stated;
        bool cached;  // the token is used from the cache, or already expired
    };
    const std::vector<Case> cases{
        {"9223372036854775807", true},
        {"99999999999999999999999999", true},
        {"86401", true},
        {"0", false},
        {"-5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stated);
        identity.expiresInText = QString::fromLatin1(c.stated);
        // The double is shared by all the cases, so its count starts again for each.
        identity.refreshCount = 0;
        IdentityAuth auth(configuration());
        const IdentityUser user = await(auth.signIn(appleCredential()));
        EXPECT_FALSE(user.uid.empty());
        const auto token = await(auth.idToken());
        ASSERT_TRUE(token);
        // For "86401" the lifetime becomes 86400 seconds and the cached token serves: 0 refreshes.
        // For "0" the token has expired on arrival, so the call makes exactly one refresh.
        EXPECT_EQ(identity.refreshCount, c.cached ? 0 : 1);
        // Clears the profile and the store, so the next case does not start with this user loaded.
        await(auth.signOut());
    }
}

TEST_F(IdentityAuthTest, WithoutAReachableKeychainTheSignInLastsForThisRunOnly) {
    // The kind of store error decides the outcome: otherError, here with a message about a missing
    // D-Bus launcher, lets the sign-in stand in memory, while the denial tested earlier makes it
    // fail.
    secrets->failWith(SecretStoreError(SecretStoreError::otherError,
                                       "Failed to execute child process \"dbus-launch\" (No such file or directory)"));
    IdentityAuth auth(configuration());
    const IdentityUser user = await(auth.signIn(appleCredential()));
    EXPECT_EQ(auth.currentUser(), user);
    EXPECT_FALSE(auth.isRemembered());
    ASSERT_TRUE(auth.unrememberedBecause());
    EXPECT_EQ(auth.unrememberedBecause()->domain(), SecretStoreError::errorDomain);
    EXPECT_NE(auth.unrememberedBecause()->description().find("dbus-launch"), std::string::npos);
    EXPECT_FALSE(QFile::exists(folder.filePath("identity-user.json"))) << "nothing says a user is kept";
    // The refresh token held in memory renews the ID token for this run.
    const auto token = await(auth.idToken(true));
    ASSERT_TRUE(token);
    EXPECT_TRUE(identity.isValidIdToken(*token));
    EXPECT_EQ(identity.refreshCount, 1);
    // The next launch starts signed out; signing out needs no keychain.
    EXPECT_FALSE(IdentityAuth(configuration()).currentUser());
    // Nothing was stored for this user, so sign-out has no token to delete and must not report the
    // store's failure.
    EXPECT_NO_THROW(await(auth.signOut()));
    EXPECT_FALSE(auth.currentUser());
    // The flag speaks of the current sign-in only, so it returns to true once nobody is signed in.
    EXPECT_TRUE(auth.isRemembered());
}

// The operating system's keychain with no session bus at all, as on a plain machine without a
// desktop session: the sign-in still works, for this run.
TEST_F(IdentityAuthTest, WithNoSessionBusAtAllTheSignInStillWorks) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // An unset variable is read as a null array, which the restore step uses to tell it from one
    // that was set but empty.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    // Removing the address alone would not be enough: D-Bus clients can also look for a socket in
    // the runtime folder or start a bus through the X display. An empty folder and no DISPLAY
    // close those ways too.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // Uses the system keychain store in place of the in-memory one and hides the fixture's method
    // of the same name from here on.
    auto configuration =
        identityConfiguration(identity, folder, std::make_shared<KeychainSecretStore>("app.tavlio.tests.nobus"));
    IdentityAuth auth(configuration);
    std::optional<IdentityUser> user;
    // Checks from here to the restore calls are EXPECT and not ASSERT, because a fatal one would
    // return early and leave the changed environment to later tests.
    EXPECT_NO_THROW(user = await(auth.signIn(appleCredential())));
    EXPECT_TRUE(user && auth.currentUser() == user);
    EXPECT_FALSE(auth.isRemembered());
    EXPECT_TRUE(await(auth.idToken()).has_value());
    EXPECT_NO_THROW(await(auth.signOut()));
    auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value);
    };
    restore("DBUS_SESSION_BUS_ADDRESS", bus);
    restore("DISPLAY", display);
    restore("XDG_RUNTIME_DIR", runtimeDir);
}

TEST(IdentityErrorTest, TheServicesErrorNamesMapToOurCodes) {
    struct Case {
        int status;
        const char* body;
        IdentityErrorCode code;
    };
    // The service's error comes as an object with a message or as a plain string such as
    // invalid_grant. In a message like "INVALID_IDP_RESPONSE : ..." the name before the colon
    // picks the code and the rest is detail. A body that is not JSON, or a message that is not
    // text, falls back to internalError.
    const std::vector<Case> cases{
        {400, R"({"error":{"code":400,"message":"TOKEN_EXPIRED"}})", IdentityErrorCode::userTokenExpired},
        {400, R"({"error":{"code":400,"message":"INVALID_REFRESH_TOKEN"}})", IdentityErrorCode::invalidUserToken},
        {400, R"({"error":{"code":400,"message":"USER_NOT_FOUND"}})", IdentityErrorCode::userNotFound},
        {400,
         R"({"error":{"code":400,"message":"INVALID_IDP_RESPONSE : Invalid Idp Response: the Apple ID token is expired."}})",
         IdentityErrorCode::invalidCredential},
        {400, R"({"error":{"code":400,"message":"TOO_MANY_ATTEMPTS_TRY_LATER"}})", IdentityErrorCode::tooManyRequests},
        {400, R"({"error":"invalid_grant","error_description":"Bad Request"})", IdentityErrorCode::invalidUserToken},
        {500, R"(<html>oops</html>)", IdentityErrorCode::internalError},
        {403, R"({"error":{"message":42}})", IdentityErrorCode::internalError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const IdentityError error = identityErrorFromResponse(c.status, c.body);
        EXPECT_EQ(error.errorCode(), c.code);
        // The HTTP status is kept as text whatever the body was, so the HTML answer still yields
        // "500".
        EXPECT_EQ(error.userInfo().at("http_status"), std::to_string(c.status));
    }
}

}  // namespace

}  // namespace identity_auth_tests
