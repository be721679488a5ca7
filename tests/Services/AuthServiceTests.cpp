/*
 * Exercises the sign-in service from its pure helper functions up to whole sign-in and sign-out
 * runs. The helpers are checked mostly with tables of inputs and expected results, and need no
 * surrounding state. The service tests build a SignInWorld, create the service from it, drive the
 * service, then read back what the world recorded: tracked events, crash reports, console lines,
 * stored defaults and secrets. World settings that the service reads at construction must be in
 * place before it is created. Much of the service's work finishes after the call returns, so the
 * tests use await, settle or waitUntil before checking its effects.
 */
#include <gtest/gtest.h>

#include <set>

#include <QGuiApplication>
#include <QWindow>

#include "Integrations/ClientError.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "Services/SignInWorld.hpp"
#include "support/Await.hpp"

namespace auth_service_tests {

using testing_support::await;
using testing_support::settle;
using testing_support::waitUntil;

namespace {

// ---------------------------------------------------------------------------------------------
// The nonce and its hash.

TEST(SignInNonceTest, RawNoncesDrawFromTheSixtyFourSymbolsWithoutW) {
    // The size and the absent W are checked together because callers rely on exactly this symbol
    // set, and a length of zero must give an empty text rather than an error.
    EXPECT_EQ(AuthService::nonceAlphabet.size(), 64u);
    EXPECT_EQ(AuthService::nonceAlphabet.find('W'), std::string_view::npos);
    EXPECT_EQ(AuthService::randomNonceString(0), "");
    std::set<char> seen;
    // 200 nonces of 32 characters make 6400 draws, about 100 for each of the 64 symbols if they
    // are drawn evenly. A generator that can't reach part of the alphabet therefore shows up in
    // the count of distinct symbols below.
    for (int i = 0; i < 200; ++i) {
        const std::string nonce = AuthService::randomNonceString(32);
        ASSERT_EQ(nonce.size(), 32u);
        for (char c : nonce) {
            EXPECT_NE(AuthService::nonceAlphabet.find(c), std::string_view::npos) << c;
            seen.insert(c);
        }
    }
    // At least 61 distinct symbols are required instead of all 64, which leaves room for chance in
    // a random test.
    EXPECT_GT(seen.size(), 60u) << "every symbol can be drawn";
    // Two calls in a row must differ; a generator reseeded with the same value on every call would
    // fail here.
    EXPECT_NE(AuthService::randomNonceString(32), AuthService::randomNonceString(32));
}

// The comparison is on exact text, so upper-case digits or a dropped leading zero in the hex
// output would fail.
TEST(SignInNonceTest, TheHashIsLowerCaseHexOfTheUtf8Bytes) {
    // The third text is 56 bytes long. SHA-256 padding adds one marker byte and an eight-byte
    // length, giving 65 bytes, which no longer fit in one 64-byte block, so this vector also
    // covers hashing across two blocks.
    const std::vector<std::pair<std::string, std::string>> vectors{
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& [text, hash] : vectors) EXPECT_EQ(AuthService::sha256(text), hash);
    // "é" is hashed as its two UTF-8 bytes, not as one Latin-1 byte.
    EXPECT_EQ(AuthService::sha256("\xc3\xa9"), "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c");
}

// ---------------------------------------------------------------------------------------------
// Reading a token's audience, the Apple user's name, and the impersonation tokens.

std::string base64Url(std::string_view text) {
    // JSON Web Token pieces use the URL-safe alphabet without trailing equals signs, so both
    // options are needed to build tokens in the form that jwtAudience has to read.
    return QByteArray::fromStdString(std::string(text))
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

TEST(JwtAudienceTest, ReadsTheAudienceOfAJsonWebToken) {
    // This object is 21 bytes long, which encodes to exactly 28 characters. The case with a cut
    // payload below depends on the encoded length.
    const std::string payload = base64Url(R"({"aud":"x","sub":"1"})");
    struct Case {
        std::string token;
        std::optional<std::string> audience;
    };
    // The audience is read from the second non-empty piece between dots; the signature piece may
    // be absent and is not checked. Cutting the payload to 1 + 4 * (28 / 4 - 1) = 25 characters
    // leaves a remainder of 1 when divided by 4, a length base64 can't have. An audience given as
    // an array yields nothing, even though it holds texts.
    const std::vector<Case> cases{
        {"h." + payload + ".s", "x"},
        {"h." + payload, "x"},
        {"." + std::string("h.") + payload + ".s", "x"},  // the empty first piece is dropped
        {"h.." + payload, "x"},
        {"no-dot-at-all", std::nullopt},
        {"h.a*b.s", std::nullopt},                                                          // outside base64url
        {"h." + payload.substr(0, 1 + 4 * (payload.size() / 4 - 1)) + ".s", std::nullopt},  // remainder 1
        {"h." + base64Url("[1,2]") + ".s", std::nullopt},                                   // not an object
        {"h." + base64Url(R"({"aud":["x","y"]})") + ".s", std::nullopt},
        {"h." + base64Url(R"({"sub":"1"})") + ".s", std::nullopt},
        {"h." + base64Url("not json") + ".s", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AuthService::jwtAudience(c.token), c.audience) << c.token;
}

// Parsing never throws on bad input: absent text, invalid JSON and a wrong shape all give no name,
// so a sign-in can go on without one.
TEST(AppleUserNameTest, TheUserValueGivesANameOnlyWhenItHoldsOne) {
    struct Case {
        std::optional<std::string> user;
        std::optional<PersonName> name;
    };
    // One usable text member is enough for a name. In the case with an empty firstName and the
    // number 7 as lastName, the empty text is kept and the number is dropped, so a PersonName
    // results; an empty name object has no usable member and gives none.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt},
        {R"({"name":{"firstName":"Ada","lastName":"Lovelace"},"email":"a@b"})", PersonName{"Ada", "Lovelace"}},
        {R"({"name":{"firstName":"Ada"}})", PersonName{"Ada", std::nullopt}},
        {R"({"name":{"firstName":"","lastName":7}})", PersonName{"", std::nullopt}},
        {R"({"name":{}})", std::nullopt},
        {R"({"name":"Ada"})", std::nullopt},
        {R"(["name"])", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AuthService::parseAppleUserFullName(c.user), c.name) << c.user.value_or("none");
    // Formatting puts a space only between two non-empty parts, so an absent or empty part leaves
    // no stray space at either end.
    EXPECT_EQ(formattedName({"Ada", "Lovelace"}), "Ada Lovelace");
    EXPECT_EQ(formattedName({"Ada", std::nullopt}), "Ada");
    EXPECT_EQ(formattedName({"", "Lovelace"}), "Lovelace");
    EXPECT_EQ(formattedName({"", ""}), "");
}

// Encoding and decoding must be exact inverses, because the encoded text is what the secret store
// keeps between runs.
TEST(ImpersonationMetadataTest, BothMembersAreRequiredTexts) {
    const ImpersonationMetadata metadata{"access", "refresh"};
    EXPECT_EQ(decodeImpersonationMetadata(encodeImpersonationMetadata(metadata)), metadata);
    // Default metadata still writes both members as empty texts, so that decoding, which demands
    // both, accepts it.
    EXPECT_EQ(encodeImpersonationMetadata({}),
              R"({"accessTokenBeforeImpersonation":"","refreshTokenBeforeImpersonation":""})");
    // Member order doesn't matter and unknown members are ignored, so extra data in a stored
    // object doesn't make it unreadable.
    EXPECT_EQ(decodeImpersonationMetadata(
                  R"({"refreshTokenBeforeImpersonation":"r","other":1,"accessTokenBeforeImpersonation":"a"})"),
              (ImpersonationMetadata{"a", "r"}));
    // A member that is absent, null or a number makes the whole decoding throw. Nothing
    // half-filled is returned, which lets the loading code keep its earlier value.
    for (const char* bad :
         {R"({"accessTokenBeforeImpersonation":"a"})",
          R"({"accessTokenBeforeImpersonation":"a","refreshTokenBeforeImpersonation":null})",
          R"({"accessTokenBeforeImpersonation":1,"refreshTokenBeforeImpersonation":"r"})", R"(["a","r"])", "not json"})
        EXPECT_ANY_THROW(decodeImpersonationMetadata(bad)) << bad;
}

// ---------------------------------------------------------------------------------------------
// Filling a crash report's scope.

TEST(ReportAuthErrorTest, TheScopeGetsWhatTheErrorTells) {
    // An error with only a domain, code and message must add nothing to the scope: no empty tags
    // and no extras with blank values.
    ClientError bare("D", 3, "bare");
    CrashScope empty;
    AuthService::reportAuthError(empty, bare);
    EXPECT_TRUE(empty.tags().empty());
    EXPECT_TRUE(empty.extras().empty());

    // The pairs are given out of order on purpose, since the extras list them sorted by key.
    // NSLocalizedDescription is expected to be left out of user_info_extra.
    ClientError full("D", -7, "full", {{"b", "2"}, {"a", "x"}, {"NSLocalizedDescription", "full"}});
    full.failureReason = "why";
    full.recoverySuggestion = "retry";
    full.failingUrl = QUrl("https://id.example/v1/token");
    auto underlying =
        std::make_shared<ClientError>("QNetworkReply", -1001, "timed out", Error::UserInfo{{"z", "1"}, {"k", "v"}});
    // This makes a chain of three errors. Tags come from the middle one only; the deepest appears
    // just as its message, under NSUnderlyingError in the middle error's user information.
    underlying->underlying = std::make_shared<Error>("deeper", 9, "deepest");
    full.underlying = underlying;
    CrashScope scope;
    AuthService::reportAuthError(scope, full);
    EXPECT_EQ(scope.tags(),
              (std::vector<std::pair<std::string, std::string>>{{"underlying_domain", "QNetworkReply"},
                                                                {"underlying_code", "-1001"},
                                                                {"apple_unknown_subreason", "QNetworkReply:-1001"}}));
    // An absent key gives a marker text, so the comparison fails readably instead of dereferencing
    // a null pointer.
    auto extra = [&](const char* key) {
        return scope.extra(key) ? scope.extra(key)->asString() : std::string("<none>");
    };
    EXPECT_EQ(extra("error_failure_reason"), "why");
    EXPECT_EQ(extra("error_recovery_suggestion"), "retry");
    EXPECT_EQ(extra("failing_url"), "https://id.example/v1/token");
    EXPECT_EQ(extra("underlying_description"), "timed out");
    EXPECT_EQ(extra("underlying_user_info"), "NSUnderlyingError=deepest\nk=v\nz=1");
    EXPECT_EQ(extra("user_info_extra"), "a=x\nb=2");

    // An underlying error without user information gets its tags and description only; a
    // failing address given as text is no address.
    ClientError textUrl("D", 1, "t", {{"NSErrorFailingURLKey", "https://x"}});
    // This underlying error is a plain Error without user information, unlike the ClientError used
    // above.
    textUrl.underlying = std::make_shared<Error>("U", 2, "u");
    CrashScope second;
    AuthService::reportAuthError(second, textUrl);
    EXPECT_EQ(second.extra("failing_url"), nullptr);
    EXPECT_EQ(second.extra("underlying_user_info"), nullptr);
    // NSErrorFailingURLKey is the only entry in this user information, so the absent extra shows
    // that this key is left out of user_info_extra even when its value was not usable as an
    // address.
    EXPECT_EQ(second.extra("user_info_extra"), nullptr);
    EXPECT_NE(second.extra("underlying_description"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The service: state, the listener, the user's names, identification, the native request.

TEST(AuthServiceTest, ConstructionRemovesTheOverrideTokenAndNotifiesNobody) {
    SignInWorld world;
    // The value has to be stored before the service is constructed, because the constructor is
    // what removes it. An override must not outlive the run that set it.
    world.defaults.set("admin_overridden_auth_token", "left-from-an-earlier-run");
    AuthService auth(world.environment());
    EXPECT_FALSE(world.defaults.contains("admin_overridden_auth_token"));
    EXPECT_EQ(auth.admin_overridden_auth_token(), "");
    EXPECT_FALSE(auth.isAuthenticating());
    EXPECT_TRUE(auth.showGoogleSignIn());
    EXPECT_EQ(auth.impersonationMetadata(), ImpersonationMetadata{});

    int notifications = 0;
    QObject::connect(&auth, &AuthService::isAuthenticatingChanged, [&] { ++notifications; });
    QObject::connect(&auth, &AuthService::impersonationMetadataChanged, [&] { ++notifications; });
    auth.setIsAuthenticating(false);
    EXPECT_EQ(notifications, 0) << "an unchanged value notifies nobody";
    // Replacing default metadata with equal metadata still raises the signal, so a handler can't
    // take the signal as proof that the contents changed.
    auth.setImpersonationMetadata({});
    EXPECT_EQ(notifications, 1) << "a value without equality always notifies";
}

TEST(AuthServiceTest, TheListenerFollowsTheIdentityClientsUser) {
    SignInWorld world;
    // The user signs in on the identity client directly, not through the service, so the client
    // already has a user when the service is constructed.
    world.signInDirectlyWithGoogle();
    world.identity.signIns.clear();
    // A user from an earlier run: signed in before any listener exists, no event when it first runs.
    AuthService auth(world.environment());
    // This holds straight after construction, before the listener has had a chance to run: the
    // starting state is taken from the client's current user.
    EXPECT_TRUE(auth.isAuthenticated());
    int changes = 0;
    QObject::connect(&auth, &AuthService::isAuthenticatedChanged, [&] { ++changes; });
    settle(50);
    EXPECT_TRUE(world.tracker->events.empty());
    EXPECT_EQ(changes, 0);
    const std::string uid = *auth.uid();
    // The printed line proves that the listener did run during the wait, so the absence of events
    // and changes above is not merely a matter of timing.
    EXPECT_TRUE(world.console.printed("Auth user changed: " + uid + " grace@example.com"));

    world.active = true;
    // Signing out on the client, behind the service's back, looks like a session lost for reasons
    // outside the app. It is reported as auth_state_lost, with the app state set just above.
    await(world.identityAuth->signOut());
    // The service keeps its own authenticated flag, which only the listener brings up to date, so
    // it lags behind the client for a moment.
    EXPECT_TRUE(auth.isAuthenticated()) << "until the listener has run";
    ASSERT_TRUE(waitUntil([&] { return !auth.isAuthenticated(); }));
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(world.tracker->events.size(), 1u);
    EXPECT_EQ(world.tracker->events[0].action, "auth_state_lost");
    EXPECT_EQ(world.tracker->events[0].properties.at("app_state"), JSONValue("active"));
    EXPECT_TRUE(world.console.printed("Auth user changed: nil nil"));
}

TEST(AuthServiceTest, NamesComeFromTheStoredNamesElseFromTheDisplayName) {
    SignInWorld world;
    world.signInDirectlyWithGoogle();
    AuthService auth(world.environment());
    struct Case {
        std::string displayName;
        std::optional<std::string> storedGiven;
        std::optional<std::string> storedSurname;
        std::optional<std::string> given;
        std::optional<std::string> surname;
    };
    // Leading spaces are skipped and the name is split at the first space after them: two spaces
    // before Lovelace leave one in the surname. A tab doesn't split, and an empty rest means no
    // surname. Stored names win one by one, but an empty stored given name is returned as it is,
    // while an empty stored surname falls back to the display name.
    const std::vector<Case> cases{
        {"Ada King Lovelace", std::nullopt, std::nullopt, "Ada", "King Lovelace"},
        {"  Ada  Lovelace", std::nullopt, std::nullopt, "Ada", " Lovelace"},
        {"Ada", std::nullopt, std::nullopt, "Ada", std::nullopt},
        {"Ada ", std::nullopt, std::nullopt, "Ada", std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"Ada\tKing", std::nullopt, std::nullopt, "Ada\tKing", std::nullopt},
        {"Ada Lovelace", "Augusta", std::nullopt, "Augusta", "Lovelace"},
        {"Ada Lovelace", "", "", "", "Lovelace"},
        {"Ada Lovelace", std::nullopt, "Byron", "Ada", "Byron"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayName);
        await(world.identityAuth->updateDisplayName(c.displayName));
        // Both stored names are removed first, since values from the previous case would otherwise
        // hide the display name being tested.
        world.defaults.remove("authedGivenName");
        world.defaults.remove("authedSurname");
        if (c.storedGiven) world.defaults.set("authedGivenName", *c.storedGiven);
        if (c.storedSurname) world.defaults.set("authedSurname", *c.storedSurname);
        EXPECT_EQ(auth.givenName(), c.given);
        EXPECT_EQ(auth.surname(), c.surname);
    }
    EXPECT_EQ(auth.email(), "grace@example.com");
    EXPECT_EQ(auth.provider(), "google");
}

TEST(AuthServiceTest, IdentificationWaitsForTheCallersWorkAndRespectsTheOverride) {
    SignInWorld world;
    AuthService& auth = world.start();
    auth.identifyUser();
    // Identification runs in a later task, so checking at once would pass even if a user were
    // about to be identified. The wait gives that task time to run.
    settle(30);
    EXPECT_TRUE(world.tracker->identified.empty()) << "nobody is signed in";

    world.signInDirectlyWithGoogle();
    // An administrator's override token in force: nobody is identified.
    auth.setAdmin_overridden_auth_token("override");
    auth.identifyUser();
    settle(30);
    EXPECT_TRUE(world.tracker->identified.empty()) << "the override is respected";

    // An empty text means that no override is in force, so the same signed-in user can now be
    // identified.
    auth.setAdmin_overridden_auth_token("");
    auth.identifyUser();
    EXPECT_TRUE(world.tracker->identified.empty()) << "its own task runs after the caller's work";
    ASSERT_TRUE(waitUntil([&] { return world.tracker->identified.size() == 1; }));
    EXPECT_EQ(world.tracker->identified[0].id, auth.uid());
    EXPECT_EQ(world.tracker->identified[0].email, "grace@example.com");
    EXPECT_EQ(world.tracker->identified[0].name, std::nullopt);
    EXPECT_EQ(world.tracker->identified[0].properties, std::nullopt);
}

TEST(AuthServiceTest, TheNativeRequestCarriesTheHashAndItsResultTheRawNonce) {
    SignInWorld world;
    AuthService& auth = world.start();

    // A result before any request.
    world.session.follow(auth.handleAppleAuthorization({AppleIDCredential{QByteArray("a.b.c"), std::nullopt}}));
    // With no request made there is no nonce to match, so the result is refused for that reason
    // before its token matters.
    EXPECT_EQ(world.tracker->events.back().properties.at("reason"), JSONValue("missing_nonce"));
    EXPECT_TRUE(world.console.printed("Invalid state: login callback received, but no login request was sent."));

    AppleIDRequest request;
    auth.configureAppleRequest(request);
    ASSERT_TRUE(auth.currentNonce());
    EXPECT_EQ(request.requestedScopes, (std::vector<AppleIDScope>{AppleIDScope::fullName, AppleIDScope::email}));
    // The request carries only the hash, while the service keeps the raw nonce for the sign-in
    // that follows.
    EXPECT_EQ(request.nonce, AuthService::sha256(*auth.currentNonce()));
    // While the first request is still open, a second one is left untouched, without scopes or
    // nonce. The nonce already sent with the first request therefore stays valid.
    AppleIDRequest second;
    auth.configureAppleRequest(second);
    EXPECT_TRUE(second.requestedScopes.empty());
    EXPECT_EQ(second.nonce, std::nullopt);

    struct Case {
        AppleAuthorization result;
        const char* reason;
        std::string line;
    };
    // The three results fail at successive steps: a credential of another type, one without a
    // token, and one whose token bytes 0xFF 0xFE are not valid UTF-8. The length 2 passed to
    // QByteArray is the one repeated in the console line.
    const std::vector<Case> cases{
        {{OtherCredential{}}, "unexpected_credential_type", "Unexpected credential type."},
        {{AppleIDCredential{std::nullopt, std::nullopt}}, "nil_identity_token", "Unable to fetch identity token."},
        {{AppleIDCredential{QByteArray("\xff\xfe", 2), std::nullopt}},
         "token_serialization_failed",
         "Unable to serialize token string: 2 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // Handling a result ends the attempt, even when it fails, so a later case needs a new
        // request before its result is handled.
        auth.configureAppleRequest(request);
        EXPECT_TRUE(auth.isAuthenticating());
        world.session.follow(auth.handleAppleAuthorization(c.result));
        EXPECT_FALSE(auth.isAuthenticating());
        EXPECT_EQ(world.tracker->events.back().properties.at("reason"), JSONValue(c.reason));
        EXPECT_TRUE(world.console.printed(c.line));
    }

    // A good result goes to the identity service with the raw nonce; no name, no update.
    auth.configureAppleRequest(request);
    // The raw nonce is copied before the result is handled, because the token must be made for it
    // and the later check compares it with what the identity service received.
    const std::string raw = *auth.currentNonce();
    const QString token = world.identity.appleIdToken(QString::fromStdString(raw));
    world.session.follow(auth.handleAppleAuthorization({AppleIDCredential{token.toUtf8(), std::nullopt}}));
    ASSERT_TRUE(world.finishes());
    EXPECT_EQ(world.tracker->events.back().action, "sign_in_success");
    EXPECT_EQ(world.identity.signIns.back().at("nonce").toStdString(), raw);
    EXPECT_TRUE(world.identity.displayNameUpdates.empty());
    EXPECT_FALSE(world.defaults.contains("authedGivenName"));
}

TEST(AuthServiceTest, NativeAuthorizationErrorsAreCancellationsOnlyInTheirOwnDomain) {
    SignInWorld world;
    AuthService& auth = world.start();
    AppleIDRequest request;
    auth.configureAppleRequest(request);
    // Turning the flag off first makes the two paths distinguishable: a cancellation leaves it
    // off, while a failure below turns it back on.
    auth.setShowGoogleSignIn(false);
    const SignInOutcome cancel =
        auth.handleAppleAuthorizationError(AppleAuthorizationError(AppleAuthorizationError::canceled, "canceled"));
    EXPECT_EQ(cancel, SignInOutcome{SignInOutcome::Result::canceled});
    EXPECT_FALSE(auth.isAuthenticating());
    EXPECT_EQ(world.tracker->events.back().action, "sign_in_canceled");
    EXPECT_TRUE(world.console.printed("User canceled Apple Sign In"));
    EXPECT_TRUE(world.crashes->events.empty());
    EXPECT_FALSE(auth.showGoogleSignIn());

    // The error's domain is looked at as well as its code. Code 1001 under OtherDomain is handled
    // as a failure, with an error event, a crash report and a message for the user.
    ClientError other("OtherDomain", 1001, "not ours", {{"k", "v"}});
    other.underlying = std::make_shared<Error>("U", -5, "under");
    const SignInOutcome failure = auth.handleAppleAuthorizationError(other);
    const auto& event = world.tracker->events.back();
    EXPECT_EQ(event.action, "sign_in_error");
    EXPECT_EQ(event.properties.at("error_code"), JSONValue(1001));
    EXPECT_EQ(event.properties.at("error_domain"), JSONValue("OtherDomain"));
    // Event properties keep codes as numbers, while crash tags hold texts, so the same -5 is
    // compared as a number here and as "-5" below.
    EXPECT_EQ(event.properties.at("underlying_code"), JSONValue(-5));
    EXPECT_EQ(event.properties.at("underlying_domain"), JSONValue("U"));
    EXPECT_EQ(event.properties.at("underlying_error"), JSONValue("under"));
    ASSERT_EQ(world.crashes->events.size(), 1u);
    EXPECT_EQ(*world.crashes->events[0].scope.tag("ns_code"), "1001");
    EXPECT_EQ(*world.crashes->events[0].scope.tag("underlying_code"), "-5");
    EXPECT_TRUE(auth.showGoogleSignIn());
    EXPECT_EQ(failure.result, SignInOutcome::Result::failed);
    EXPECT_EQ(failure.message, "Error signing in with Apple");
    EXPECT_TRUE(world.console.printed("Apple Sign In error — code: 1001, domain: OtherDomain, info: [\"k\": v]"));
}

TEST(AuthServiceTest, ASignInPresentsOnTheFocusedWindowElseTheFirst) {
    QWindow first;
    QWindow second;
    // Creating the windows gives them platform resources without showing them, so neither can have
    // focus and the fallback to the first window is reached.
    first.create();
    second.create();
    ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
    ASSERT_FALSE(QGuiApplication::topLevelWindows().isEmpty());
    // The comparison uses Qt's own list rather than the local variable, since the order of that
    // list is not this test's to decide.
    EXPECT_EQ(AuthService::presentationAnchor(), QGuiApplication::topLevelWindows().first());
    second.show();
    // Activation is only a request to the window system and takes effect later, so the test waits
    // for the focus to arrive before asking for the anchor.
    second.requestActivate();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &second; }));
    EXPECT_EQ(AuthService::presentationAnchor(), &second);
}

TEST(AuthServiceTest, AFailingIdentitySignOutReachesTheCallerAfterTheGoogleSignOut) {
    SignInWorld world;
    AuthService& auth = world.start();
    world.session.follow(auth.signInWithGoogle());
    ASSERT_TRUE(world.finishes());
    ASSERT_TRUE(world.google->currentUser());
    // The store is made to fail only after the sign-in has finished, so that the failure hits the
    // deletion during sign-out and not the sign-in itself.
    world.secrets->failWith(SecretStoreError(SecretStoreError::couldNotDeleteEntry, "Could not delete."));
    // The error passes through the service to the caller unchanged. By then both users are gone,
    // so a caller that catches it must not assume that the session is still there.
    EXPECT_THROW(await(auth.signOut()), SecretStoreError);
    EXPECT_FALSE(world.google->currentUser()) << "the Google sign-out has happened";
    EXPECT_FALSE(auth.uid()) << "the identity service's user is gone all the same";
}

TEST(AuthServiceTest, DesignTimePreviewsHaveNoIdentityClientAndSendNoReports) {
    SignInWorld world;
    // The runtime has to be set before the service starts, because in previews it is created
    // without an identity client.
    world.runtime = Process::Runtime::previews;
    AuthService& auth = world.start();
    EXPECT_EQ(auth.identityAuth(), nullptr);
    EXPECT_FALSE(auth.isAuthenticated());
    EXPECT_EQ(auth.uid(), std::nullopt);
    // Without an identity client, calls give empty results instead of failing: no token, a default
    // outcome with no event, and a sign-out that doesn't throw.
    EXPECT_EQ(await(auth.getIdToken()), std::nullopt);
    EXPECT_EQ(await(auth.signInWithGoogle()), SignInOutcome{});
    EXPECT_FALSE(auth.isAuthenticating());
    EXPECT_TRUE(world.tracker->events.empty());
    EXPECT_NO_THROW(await(auth.signOut()));

    // A failure still raises its event and message, but reports nothing.
    const SignInOutcome failure = auth.failAppleSignIn("state_mismatch", "Sign in with Apple state did not match.");
    EXPECT_EQ(world.tracker->events.size(), 1u);
    EXPECT_TRUE(world.crashes->events.empty());
    EXPECT_EQ(failure.message, "Error signing in with Apple");
}

TEST(AuthServiceTest, ImpersonationTokensGoToTheSecretStoreNotAFile) {
    SignInWorld world;
    AuthService& auth = world.start();
    // Nothing has been stored yet. Loading doesn't throw to its caller; it prints a line and
    // leaves the default metadata in place.
    await(auth.loadImpersonationMetadata());
    EXPECT_TRUE(world.console.printedStartingWith("COULD NOT LOAD: "));
    EXPECT_EQ(auth.impersonationMetadata(), ImpersonationMetadata{});

    auth.setImpersonationMetadata({"access-before", "refresh-before"});
    auth.saveImpersonationMetadata();
    // Saving returns before the write is done, so the test waits for the key to appear before
    // reading the contents.
    ASSERT_TRUE(waitUntil([&] { return world.secrets->contents().count(AuthService::impersonationSecretKey) == 1; }));
    EXPECT_EQ(
        decodeImpersonationMetadata(world.secrets->contents().at(AuthService::impersonationSecretKey).toStdString()),
        (ImpersonationMetadata{"access-before", "refresh-before"}));

    // The restarted service gets the tokens from the secret store by loading them, which shows
    // that the saved form can be read back in a later run.
    AuthService& again = world.restart();
    await(again.loadImpersonationMetadata());
    EXPECT_EQ(again.impersonationMetadata(), (ImpersonationMetadata{"access-before", "refresh-before"}));

    // A stored object without the refresh token is refused whole.
    await(world.secrets->write(AuthService::impersonationSecretKey, R"({"accessTokenBeforeImpersonation":"other"})"));
    // The first load in this test printed a line with the same prefix, which could satisfy the
    // check below if the lines were kept.
    world.console.lines.clear();
    await(again.loadImpersonationMetadata());
    EXPECT_TRUE(world.console.printedStartingWith("COULD NOT LOAD: "));
    // The stored object has a readable access token, "other", but it isn't taken over on its own.
    // A failed load leaves the earlier pair as it was, so the two tokens always belong together.
    EXPECT_EQ(again.impersonationMetadata().accessTokenBeforeImpersonation, "access-before");

    // A failing write isn't thrown at the caller of the save either; the console line is the sign
    // of it that this test waits for.
    world.secrets->failWith(SecretStoreError(3, "locked"));
    again.saveImpersonationMetadata();
    ASSERT_TRUE(waitUntil([&] { return world.console.printedStartingWith("COULD NOT SAVE: "); }));
}

}  // namespace

}  // namespace auth_service_tests
