/*
 * Runs the Apple and Google sign-in flows end to end inside a SignInWorld, which plays the
 * browser, the identity service, the tracker, the crash reporter and the stores, and records what
 * reached them. A typical test arranges the world, calls start() for an AuthService, passes the
 * sign-in task to world.session.follow() and waits with world.finishes() before it reads the
 * records. While browser.follows is on, the opened page answers by itself; tests switch it off to
 * hold an attempt open, then cancel it or hand in a callback link through SingleInstance.
 * restart() gives a new service over the same world, which shows what outlives a launch. Ordinary
 * failures are rows of one table, and each row runs in a world of its own so that no record leaks
 * into the next.
 */
#include <gtest/gtest.h>

#include <QUrlQuery>

#include <QSignalSpy>

#include "Foundation/Console.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "Services/AuthService/SystemBrowser.hpp"
#include "Services/SignInWorld.hpp"
#include "support/Await.hpp"

namespace sign_in_flow_tests {

using testing_support::await;
using testing_support::settle;
using testing_support::waitUntil;

namespace {

using Properties = std::map<std::string, std::string>;

// Flattens an event's properties so that a test can compare them with a literal map in one step. A
// string is taken bare and other values are serialized, so the string apple gives apple without
// quotes, while a number 5 gives "5". A property without a value is left out, so comparing whole
// maps does not reveal that it was there.
Properties propertiesOf(const RecordingTracker::Event& event) {
    Properties out;
    for (const auto& [key, value] : event.properties)
        if (value) out[key] = value->isString() ? value->asString() : value->serialized();
    return out;
}

TEST(SignInFlowTest, SignsInWithAppleThroughTheBrowserAndStaysSignedInAfterARestart) {
    SignInWorld world;
    AuthService& auth = world.start();
    EXPECT_FALSE(auth.isAuthenticated());

    world.session.follow(auth.signInWithAppleWeb());
    // Both hold as soon as follow() returns, because a QCoro task runs straight away up to its
    // first suspension. The web session exists only while the attempt runs; it is checked to be
    // null again at the end.
    EXPECT_TRUE(auth.isAuthenticating());
    EXPECT_NE(auth.appleWebAuthSession(), nullptr);
    ASSERT_TRUE(world.finishes());

    // Compares the complete list in order, so a repeated or additional event fails as well as an
    // absent one.
    EXPECT_EQ(world.actions(), (std::vector<std::string>{"sign_in_started", "sign_in_success"}));
    for (const auto& event : world.tracker->events) {
        EXPECT_EQ(event.object, Track::TrackObject::account);
        EXPECT_EQ(propertiesOf(event), (Properties{{"provider", "apple"}}));
    }
    // The authorisation page got exactly its seven items, the nonce only as its hash.
    ASSERT_EQ(world.identity.appleAuthorizations.size(), 1u);
    const auto& items = world.identity.appleAuthorizations[0].queryItems;
    std::vector<QString> names;
    for (const auto& item : items) names.push_back(item.first);
    // The order matters here as well as the set: the checks below address the items by the
    // positions confirmed in this list, such as items[5] for the state and items[6] for the nonce.
    EXPECT_EQ(names, (std::vector<QString>{"client_id", "redirect_uri", "response_type", "scope", "response_mode",
                                           "state", "nonce"}));
    EXPECT_EQ(items[0].second, "app.tavlio.auth");
    EXPECT_EQ(items[1].second, world.identity.appleCallbackUrl().toString());
    EXPECT_EQ(items[2].second, "code id_token");
    EXPECT_EQ(items[3].second, "name email");
    EXPECT_EQ(items[4].second, "form_post");
    // The state has the shape of an upper-case UUID without braces: groups of 8, 4, 4, 4 and 12
    // hexadecimal digits. Its value differs from run to run, so only the form can be compared.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(items[5].second)
                    .hasMatch());
    // The nonce is still readable after the attempt has finished, which lets the test compute the
    // hash the page should have received.
    ASSERT_TRUE(auth.currentNonce());
    EXPECT_EQ(items[6].second.toStdString(), AuthService::sha256(*auth.currentNonce()));
    ASSERT_EQ(world.identity.signIns.size(), 1u);
    // The identity service gets the raw nonce where the page got its hash. Sending the same form
    // to both would break the pairing by which the raw value proves that the ID token belongs to
    // this attempt.
    EXPECT_EQ(world.identity.signIns[0].at("nonce").toStdString(), *auth.currentNonce());

    // Names stored and given to the identity service; the user identified after the success.
    EXPECT_EQ(world.defaults.string("authedGivenName"), "Ada");
    EXPECT_EQ(world.defaults.string("authedSurname"), "Lovelace");
    EXPECT_EQ(world.defaults.boolean(UserDefaultsKey::didManuallyAuth), true);
    EXPECT_EQ(world.identity.displayNameUpdates, std::vector<QString>{"Ada Lovelace"});
    // Identification may arrive after the attempt is over, so it is waited for before element 0 is
    // read.
    ASSERT_TRUE(waitUntil([&] { return !world.tracker->identified.empty(); }));
    EXPECT_EQ(world.tracker->identified[0].id, auth.uid());
    EXPECT_EQ(world.tracker->identified[0].email, "ada@privaterelay.example");
    // The user is identified by id and email alone, although the display name is known by then.
    EXPECT_EQ(world.tracker->identified[0].name, std::nullopt);
    // The account was checked with the new ID token, before the attempt ended.
    EXPECT_EQ(world.session.accountAccepted, std::vector<bool>{true});
    // isAuthenticated() follows a listener that runs later than the sign-in itself, so it needs
    // its own wait even though finishes() has returned.
    ASSERT_TRUE(waitUntil([&] { return auth.isAuthenticated(); }));
    EXPECT_EQ(auth.provider(), "apple");
    EXPECT_EQ(auth.displayName(), "Ada Lovelace");
    EXPECT_TRUE(world.session.messages.empty());
    EXPECT_EQ(auth.appleWebAuthSession(), nullptr);

    // A new launch: still signed in, and its requests carry a fresh ID token.
    const auto tokensBefore = world.identity.issuedIdTokens;
    AuthService& again = world.restart();
    EXPECT_TRUE(again.isAuthenticated());
    EXPECT_EQ(again.provider(), "apple");
    // Makes the restarted app send a request to the service; the bearer token examined below is
    // taken from the newest one.
    await(world.session.check());
    EXPECT_EQ(world.session.accountAccepted.back(), true);
    const QByteArray bearer = world.service.requests().back().header("Authorization");
    // One refresh covers the restart and the check: the new service starts without an ID token in
    // memory and fetches one when the request needs it.
    EXPECT_EQ(world.identity.refreshCount, 1);
    // mid(7) drops the seven characters of "Bearer ", so "Bearer abc" leaves abc. Not finding the
    // rest among the earlier tokens shows that the request did not reuse one of them.
    EXPECT_EQ(std::find(tokensBefore.begin(), tokensBefore.end(), QString::fromUtf8(bearer.mid(7))),
              tokensBefore.end());
    world.expectNoSecretsAnywhere();
}

TEST(SignInFlowTest, SignsInWithGoogleThroughTheBrowserAndStaysSignedInAfterARestart) {
    SignInWorld world;
    AuthService& auth = world.start();
    world.session.follow(auth.signInWithGoogle());
    EXPECT_TRUE(auth.isAuthenticating());
    ASSERT_TRUE(world.finishes());

    EXPECT_EQ(world.actions(), (std::vector<std::string>{"sign_in_started", "sign_in_success"}));
    for (const auto& event : world.tracker->events)
        EXPECT_EQ(propertiesOf(event), (Properties{{"provider", "google"}}));
    // The client ID the attempt used is the one the identity double expects; Google's client holds
    // on to it after the sign-in.
    EXPECT_EQ(world.google->clientId(), world.identity.googleClientId);
    ASSERT_EQ(world.identity.signIns.size(), 1u);
    EXPECT_EQ(world.identity.signIns[0].at("providerId"), "google.com");
    // Google's credential carries an access token besides the ID token, and the identity service
    // must receive it too.
    EXPECT_FALSE(world.identity.signIns[0].at("access_token").isEmpty());
    EXPECT_EQ(world.defaults.string("authedGivenName"), "Grace");
    EXPECT_EQ(world.defaults.string("authedSurname"), "Hopper");
    EXPECT_EQ(world.defaults.boolean(UserDefaultsKey::didManuallyAuth), true);
    EXPECT_EQ(world.session.accountAccepted, std::vector<bool>{true});
    // Both conditions come true some time after finishes(), in an order this test does not depend
    // on, so they are awaited together.
    ASSERT_TRUE(waitUntil([&] { return !world.tracker->identified.empty() && auth.isAuthenticated(); }));
    EXPECT_EQ(world.tracker->identified[0].email, "grace@example.com");
    EXPECT_EQ(auth.provider(), "google");
    EXPECT_EQ(auth.givenName(), "Grace");
    EXPECT_EQ(auth.surname(), "Hopper");

    AuthService& again = world.restart();
    EXPECT_TRUE(again.isAuthenticated());
    // The restarted service has to obtain a token from the kept session. It is held against the
    // double's own validity check, since its text cannot be known beforehand.
    const auto token = await(again.getIdToken());
    ASSERT_TRUE(token);
    EXPECT_TRUE(world.identity.isValidIdToken(*token));
    await(world.session.check());
    EXPECT_EQ(world.session.accountAccepted.back(), true);
    world.expectNoSecretsAnywhere();
}

// What a failed attempt leaves: the Part's events, report and message.
struct ExpectedReport {
    // Tells a plain message from a reported error. For a message the loop also checks that the
    // scope's level is error.
    RecordingCrashReporter::Event::Kind kind;
    std::string text;
    std::vector<std::pair<std::string, std::string>> tags;  // in the order set
    // Each extra listed here must be in the report with this value. Others in the report are not
    // looked at, whereas the tags are compared as a complete list.
    std::vector<std::pair<std::string, std::string>> extras;
};

// One row of the failure table. Members left off the end of a row take their defaults, and for
// report and message an empty value is itself an expectation: nothing may have been reported or
// shown.
struct FailureCase {
    const char* name;
    // Runs before the service starts, to set how the doubles will answer. An empty function is
    // allowed and skipped.
    std::function<void(SignInWorld&)> arrange;
    // Starts the attempt and, where the browser does not answer, also cancels or answers it. It
    // must leave the attempt able to end, because the loop waits for that next.
    std::function<void(SignInWorld&, AuthService&)> act;
    // Action and properties of each expected event, in the order they are tracked.
    std::vector<std::pair<std::string, Properties>> events;
    std::optional<ExpectedReport> report;
    std::optional<std::string> message;
    // Left empty, the console is not checked for a line at all, unlike report and message, whose
    // absence is verified.
    std::optional<std::string> consoleLine;
    // True for a row whose sign-in succeeds in spite of the refusal, since a successful sign-in
    // goes on to check the account once.
    bool accountChecked = false;
};

// Has the signature of FailureCase::act, so a row can name it directly. It returns once the
// attempt is under way, not when it is over.
void startApple(SignInWorld& world, AuthService& auth) { world.session.follow(auth.signInWithAppleWeb()); }
void startGoogle(SignInWorld& world, AuthService& auth) { world.session.follow(auth.signInWithGoogle()); }
// Cancels an attempt whose page is already open. The wait for the opened page keeps the cancel
// from coming before that point, and with follows off no answer can arrive first. The function
// returns void because ASSERT_TRUE needs that, and a failed assertion leaves only this helper, not
// the test that called it.
void cancelWhileWaiting(SignInWorld& world, AuthService& auth, void (*start)(SignInWorld&, AuthService&)) {
    world.browser.follows = false;
    start(world, auth);
    ASSERT_TRUE(waitUntil([&] { return !world.browser.opened.empty(); }));
    auth.cancelSignIn();
}

const std::string kAppleMessage = "Error signing in with Apple";
const std::string kGoogleMessage = "Error signing in with Google";
// The text expected when the identity service answers INVALID_IDP_RESPONSE. It appears as the
// event's error, as the report's text and at the end of Apple's console line, while the raw server
// message is kept in the report's extras.
const std::string kInvalidCredential = "The supplied auth credential is malformed or has expired.";

std::vector<FailureCase> failureCases() {
    using Kind = RecordingCrashReporter::Event::Kind;
    // Builds the report of a failure found on Apple's side of the flow. The reason goes into both
    // the text and a tag: state_mismatch gives "Apple sign-in failed: state_mismatch" and
    // auth_failure_reason=state_mismatch. The longer explanation goes into the detail extra.
    auto appleFailure = [](const std::string& reason, const std::string& detail) {
        return ExpectedReport{
            Kind::message,
            "Apple sign-in failed: " + reason,
            {{"auth_provider", "apple"}, {"auth_source", "apple_auth"}, {"auth_failure_reason", reason}},
            {{"detail", detail}}};
    };
    const Properties appleError{{"provider", "apple"}, {"source", "apple_auth"}};
    // The source in an expected event tells where the attempt broke. With apple_auth or
    // google_auth it carries a fixed reason; with identity it carries the error's own text, and
    // the report has a domain and code in place of auth_failure_reason. Google's page error is
    // also filed under identity, but with its own domain and code -1.
    return {
        {"Apple: the person cancels while the page is open",
         {},
         [](SignInWorld& w, AuthService& a) { cancelWhileWaiting(w, a, startApple); },
         {{"sign_in_started", {{"provider", "apple"}}}, {"sign_in_canceled", {{"provider", "apple"}}}}},
        {"Apple: the page answers user_cancelled_authorize",
         [](SignInWorld& w) { w.identity.appleAnswer.error = "user_cancelled_authorize"; },
         startApple,
         {{"sign_in_started", {{"provider", "apple"}}}, {"sign_in_canceled", {{"provider", "apple"}}}}},
        {"Apple: the page answers an error",
         [](SignInWorld& w) { w.identity.appleAnswer.error = "invalid_scope"; },
         startApple,
         {{"sign_in_started", {{"provider", "apple"}}},
          {"sign_in_error", {{"provider", "apple"}, {"source", "apple_auth"}, {"reason", "apple_error"}}}},
         appleFailure("apple_error", "invalid_scope"),
         kAppleMessage,
         "invalid_scope"},
        {"Apple: the callback's state does not match",
         {},
         [](SignInWorld& w, AuthService& a) {
             // With the browser held back, the link below is the one answer this attempt gets.
             // OTHER cannot equal the generated state, which has the form of a UUID, and the row
             // expects the mismatch to be named rather than anything about the token a.b.c.
             w.browser.follows = false;
             startApple(w, a);
             SingleInstance::forward(QUrl("tavlio://auth/apple/callback?state=OTHER&id_token=a.b.c"), w.instance.path(),
                                     500);
         },
         {{"sign_in_started", {{"provider", "apple"}}},
          {"sign_in_error", {{"provider", "apple"}, {"source", "apple_auth"}, {"reason", "state_mismatch"}}}},
         appleFailure("state_mismatch", "Sign in with Apple state did not match."),
         kAppleMessage,
         "Sign in with Apple state did not match."},
        {"Apple: the callback has no ID token",
         [](SignInWorld& w) { w.identity.appleAnswer.sendIdToken = false; },
         startApple,
         {{"sign_in_started", {{"provider", "apple"}}},
          {"sign_in_error", {{"provider", "apple"}, {"source", "apple_auth"}, {"reason", "nil_identity_token"}}}},
         appleFailure("nil_identity_token", "Unable to fetch identity token."),
         kAppleMessage,
         "Unable to fetch identity token."},
        {"Apple: the identity service refuses the sign-in",
         [](SignInWorld& w) { w.identity.signInRefusal = "INVALID_IDP_RESPONSE : Invalid Idp Response"; },
         startApple,
         {{"sign_in_started", {{"provider", "apple"}}},
          {"sign_in_error", {{"provider", "apple"}, {"source", "identity"}, {"error", kInvalidCredential}}}},
         ExpectedReport{
             Kind::error,
             kInvalidCredential,
             {{"auth_provider", "apple"},
              {"auth_source", "identity"},
              {"ns_code", "17004"},
              {"ns_domain", "IdentityServiceErrorDomain"}},
             {{"user_info_extra", "http_status=400\nserver_message=INVALID_IDP_RESPONSE : Invalid Idp Response"}}},
         kAppleMessage,
         "Identity sign-in failed: " + kInvalidCredential},
        {"Apple: the display name is refused, and the sign-in goes on",
         [](SignInWorld& w) { w.identity.updateRefusal = "OPERATION_NOT_ALLOWED"; },
         startApple,
         {{"sign_in_started", {{"provider", "apple"}}}, {"sign_in_success", {{"provider", "apple"}}}},
         std::nullopt,
         std::nullopt,
         "Could not update the display name: The given sign-in provider is disabled for this project.",
         true},
        {"Google: the person cancels while the page is open",
         {},
         [](SignInWorld& w, AuthService& a) { cancelWhileWaiting(w, a, startGoogle); },
         {{"sign_in_started", {{"provider", "google"}}}, {"sign_in_canceled", {{"provider", "google"}}}}},
        {"Google: the page answers an error",
         [](SignInWorld& w) { w.identity.googleAnswer.error = "server_error"; },
         startGoogle,
         {{"sign_in_started", {{"provider", "google"}}},
          {"sign_in_error",
           {{"provider", "google"}, {"source", "identity"}, {"error", "Google sign-in failed: server_error"}}}},
         ExpectedReport{Kind::error,
                        "Google sign-in failed: server_error",
                        {{"auth_provider", "google"},
                         {"auth_source", "identity"},
                         {"ns_code", "-1"},
                         {"ns_domain", "GoogleSignInErrorDomain"}},
                        {}},
         kGoogleMessage},
        {"Google: the answer has no ID token",
         [](SignInWorld& w) { w.identity.googleAnswer.sendIdToken = false; },
         startGoogle,
         {{"sign_in_started", {{"provider", "google"}}},
          {"sign_in_error", {{"provider", "google"}, {"source", "google_auth"}, {"reason", "nil_id_token"}}}}},
        {"Google: the identity service refuses the sign-in",
         [](SignInWorld& w) { w.identity.signInRefusal = "INVALID_IDP_RESPONSE : Invalid Idp Response"; },
         startGoogle,
         {{"sign_in_started", {{"provider", "google"}}},
          {"sign_in_error", {{"provider", "google"}, {"source", "identity"}, {"error", kInvalidCredential}}}},
         ExpectedReport{
             Kind::error,
             kInvalidCredential,
             {{"auth_provider", "google"},
              {"auth_source", "identity"},
              {"ns_code", "17004"},
              {"ns_domain", "IdentityServiceErrorDomain"}},
             {{"user_info_extra", "http_status=400\nserver_message=INVALID_IDP_RESPONSE : Invalid Idp Response"}}},
         kGoogleMessage},
    };
}

// Runs each row from start to end: the attempt must finish, and its events, report, message,
// console line and number of account checks must match the row.
TEST(SignInFlowTest, EveryFailedAttemptGivesItsEventsReportAndMessageAndEnds) {
    for (const auto& c : failureCases()) {
        SCOPED_TRACE(c.name);
        SignInWorld world;
        // Comes before start(), so the service meets the arranged answers from its first step.
        if (c.arrange) c.arrange(world);
        AuthService& auth = world.start();
        c.act(world, auth);
        ASSERT_TRUE(world.finishes());
        // Gives late work a moment to show. Without the pause, an additional event, report or
        // account check that arrives just after the end could slip past the exact counts below.
        settle(50);
        EXPECT_FALSE(auth.isAuthenticating());

        // Fatal on a difference in length, because the loop below uses one index for both lists.
        // The recorded actions are printed to show which event is surplus or absent.
        ASSERT_EQ(world.tracker->events.size(), c.events.size()) << ::testing::PrintToString(world.actions());
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            EXPECT_EQ(world.tracker->events[i].action, c.events[i].first);
            EXPECT_EQ(propertiesOf(world.tracker->events[i]), c.events[i].second) << c.events[i].first;
        }
        if (c.report) {
            // Exactly one report for each failure that has one; a second report of the same
            // failure would fail here.
            ASSERT_EQ(world.crashes->events.size(), 1u);
            const auto& report = world.crashes->events[0];
            EXPECT_EQ(report.kind, c.report->kind);
            EXPECT_EQ(report.text, c.report->text);
            // Tags are kept as a list of pairs, so this also fixes the order in which they were
            // set.
            EXPECT_EQ(report.scope.tags(), c.report->tags);
            for (const auto& [key, value] : c.report->extras) {
                const JSONValue* extra = report.scope.extra(key);
                // Fatal, since the next line reads through the pointer; the key is printed to show
                // which extra was not found.
                ASSERT_NE(extra, nullptr) << key;
                EXPECT_EQ(extra->asString(), value);
            }
            if (c.report->kind == RecordingCrashReporter::Event::Kind::message) {
                EXPECT_EQ(report.scope.level(), CrashLevel::error);
            }
        } else {
            // Applies to the cancelled attempts, to the refused display name and to Google's
            // answer without an ID token. These must not reach the crash reporter.
            EXPECT_TRUE(world.crashes->events.empty());
        }
        if (c.message) {
            // The whole list is compared, so the message must have been shown once and nothing
            // else beside it.
            EXPECT_EQ(world.session.messages, std::vector<std::optional<std::string>>{c.message});
            EXPECT_TRUE(auth.showGoogleSignIn());
        } else {
            EXPECT_TRUE(world.session.messages.empty());
        }
        if (c.consoleLine) {
            EXPECT_TRUE(world.console.printed(*c.consoleLine)) << ::testing::PrintToString(world.console.lines);
        }
        // The account is checked with the service only after a sign-in has succeeded. A failed or
        // cancelled attempt must therefore leave the count at 0, and the row with the refused
        // display name brings it to 1.
        EXPECT_EQ(world.session.checks, c.accountChecked ? 1 : 0);
        world.expectNoSecretsAnywhere();
    }
}

TEST(SignInFlowTest, AnExpiredRefreshTokenEndsTheSessionWithAuthStateLost) {
    SignInWorld world;
    world.session.follow(world.start().signInWithAppleWeb());
    ASSERT_TRUE(world.finishes());
    // Done after a successful sign-in and before the restart: the stored session looks intact to
    // the next launch, and the expiry comes to light at the first refresh.
    world.identity.expireRefreshTokens();
    // Decides the app_state of the event expected below: background here, where an active app
    // would give active.
    world.active = false;
    AuthService& auth = world.restart();  // no ID token in memory: the next request refreshes
    // A kept session counts as signed in until a refresh has been refused, so the restart alone
    // does not reveal the loss.
    ASSERT_TRUE(auth.isAuthenticated());
    // Drops the events of the first sign-in, leaving only what the lost session causes.
    world.tracker->events.clear();

    // The refused refresh reaches the caller as an IdentityError. This differs from a signed-out
    // service, which returns no token and does not throw.
    EXPECT_THROW(await(auth.getIdToken()), IdentityError);
    await(world.session.check());
    // The account check itself does not throw in this state; it records that the account was not
    // accepted.
    EXPECT_EQ(world.session.accountAccepted.back(), false);
    ASSERT_TRUE(waitUntil([&] { return !auth.isAuthenticated(); }));
    ASSERT_EQ(world.actions(), std::vector<std::string>{"auth_state_lost"});
    EXPECT_EQ(propertiesOf(world.tracker->events[0]), (Properties{{"app_state", "background"}}));
    EXPECT_TRUE(world.console.printed("Auth user changed: nil nil"));
    EXPECT_FALSE(auth.isAuthenticating());
    // The lost session is not picked up again: another launch over the same stores starts signed
    // out.
    EXPECT_FALSE(world.restart().isAuthenticated());
    world.expectNoSecretsAnywhere();
}

TEST(SignInFlowTest, ACallbackEndsOnlyTheAttemptThatWaitsAndNeverSignsInWithAnotherState) {
    SignInWorld world;
    AuthService& auth = world.start();
    // Hands a link to the running app the way a second launch does. The link is handled by the
    // event loop, so the pause is needed before looking at its effects, above all where the test
    // expects that nothing happens.
    auto forward = [&](const QString& text) {
        SingleInstance::forward(QUrl(text), world.instance.path(), 200);
        settle(100);
    };
    // Everything but the origin is plausible: the path is right and the double issued the token
    // itself, though for a nonce no attempt uses. The state is what has to stop it.
    const QString forged =
        "tavlio://auth/apple/callback?state=ANY&id_token=" + world.identity.appleIdToken("forged-nonce") +
        "&user=%7B%7D";

    // Nobody waits: nothing changes.
    forward(forged);
    EXPECT_TRUE(world.tracker->events.empty());
    EXPECT_FALSE(auth.isAuthenticating());

    // An attempt waits: a callback with another state ends it as a mismatch and signs nobody in.
    world.browser.follows = false;
    world.session.follow(auth.signInWithAppleWeb());
    forward(forged);
    ASSERT_TRUE(world.finishes());
    EXPECT_EQ(auth.appleWebAuthSession(), nullptr);
    EXPECT_EQ(world.actions(), (std::vector<std::string>{"sign_in_started", "sign_in_error"}));
    EXPECT_EQ(propertiesOf(world.tracker->events[1]),
              (Properties{{"provider", "apple"}, {"source", "apple_auth"}, {"reason", "state_mismatch"}}));
    ASSERT_EQ(world.crashes->events.size(), 1u);
    EXPECT_EQ(world.crashes->events[0].text, "Apple sign-in failed: state_mismatch");
    EXPECT_EQ(world.session.messages.back(), kAppleMessage);
    // The token from the link was not even passed to the identity service; the attempt ended
    // before that step.
    EXPECT_TRUE(world.identity.signIns.empty());
    EXPECT_FALSE(auth.isAuthenticated());

    // A cancel without any state ends the waiting attempt as cancelled.
    world.tracker->events.clear();
    // The same service can start again after a failure, so an ended attempt must not leave
    // anything that blocks the next one.
    world.session.follow(auth.signInWithAppleWeb());
    forward("tavlio://auth/apple/callback?error=user_cancelled_authorize");
    ASSERT_TRUE(world.finishes());
    EXPECT_EQ(world.actions(), (std::vector<std::string>{"sign_in_started", "sign_in_canceled"}));
    // Still the one report from the mismatch above, since the crash list is not cleared between
    // attempts; a cancel adds none.
    EXPECT_EQ(world.crashes->events.size(), 1u);

    // The real answer completes the next attempt...
    world.tracker->events.clear();
    world.browser.follows = true;
    world.session.follow(auth.signInWithAppleWeb());
    ASSERT_TRUE(world.finishes());
    EXPECT_EQ(world.actions(), (std::vector<std::string>{"sign_in_started", "sign_in_success"}));
    // The link the browser really delivered is recorded, which makes an exact replay possible.
    ASSERT_EQ(world.browser.handedToApp.size(), 1u);

    // ...once: delivering it again signs nobody in a second time.
    forward(world.browser.handedToApp[0].toString(QUrl::FullyEncoded));
    // Both counts are those of the completed attempt: one sign-in and its two events. A replay
    // that was acted on would raise them.
    EXPECT_EQ(world.identity.signIns.size(), 1u);
    EXPECT_EQ(world.actions().size(), 2u);
    world.expectNoSecretsAnywhere();
}

// What a callback link is made of: the state of the page the sign-in opened, and an ID token the
// double issued for the attempt's nonce.
using CallbackOf = std::function<QString(const QString& state, const QString& token)>;

// Starts a sign-in with Apple whose browser never comes back, and hands the app the link that
// callback makes, as a second launch does; true once the attempt is over.
bool answerAppleSignIn(SignInWorld& world, const CallbackOf& callback) {
    // The world must have been started by the caller, because the service is taken from it here.
    AuthService& auth = *world.auth;
    world.browser.follows = false;
    world.session.follow(auth.signInWithAppleWeb());
    // The state exists for the test only in the address of the opened page, so it cannot be read
    // before the page has been opened. Returns false if that does not happen.
    if (!waitUntil([&] { return !world.browser.opened.empty(); })) return false;
    const QString state = QUrlQuery(world.browser.opened.back()).queryItemValue("state");
    // Issued for this attempt's own nonce, so a link with the right state can complete the sign-in
    // and the callback's form alone decides the result.
    const QString token = world.identity.appleIdToken(QString::fromStdString(*auth.currentNonce()));
    SingleInstance::forward(QUrl(callback(state, token)), world.instance.path(), 500);
    return world.finishes();
}

// The callback's query as the flow reads it: items without a value are left out, the first of a
// name counts, and the fragment is not read.
TEST(SignInFlowTest, TheCallbackIsReadFromItsQueryFirstItemsFirst) {
    struct Case {
        const char* name;
        CallbackOf callback;
        std::optional<std::string> reason;  // of the failure; nothing: signed in
    };
    // The token is good in each row, so the outcome depends on how the query is read. With the
    // attempt's state before OTHER the sign-in succeeds; with OTHER first it fails. A bare state
    // item counts as no state and gives state_mismatch, while a link with only a fragment has no
    // query at all and gives missing_callback.
    const std::vector<Case> cases{
        {"state without a value",
         [](const QString&, const QString& token) { return "tavlio://auth/apple/callback?state&id_token=" + token; },
         "state_mismatch"},
        {"state given twice, its own first",
         [](const QString& state, const QString& token) {
             return "tavlio://auth/apple/callback?state=" + state + "&state=OTHER&id_token=" + token;
         },
         std::nullopt},
        {"state given twice, another first",
         [](const QString& state, const QString& token) {
             return "tavlio://auth/apple/callback?state=OTHER&state=" + state + "&id_token=" + token;
         },
         "state_mismatch"},
        {"parameters only in the fragment",
         [](const QString& state, const QString& token) {
             return "tavlio://auth/apple/callback#state=" + state + "&id_token=" + token;
         },
         "missing_callback"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignInWorld world;
        world.start();
        ASSERT_TRUE(answerAppleSignIn(world, c.callback));
        if (c.reason) {
            EXPECT_EQ(world.actions(), (std::vector<std::string>{"sign_in_started", "sign_in_error"}));
            // Only the reason is compared; at() throws and so fails the test if the event has
            // none.
            EXPECT_EQ(propertiesOf(world.tracker->events.back()).at("reason"), *c.reason);
            EXPECT_TRUE(world.identity.signIns.empty());
        } else {
            EXPECT_EQ(world.actions(), (std::vector<std::string>{"sign_in_started", "sign_in_success"}));
            EXPECT_EQ(world.identity.signIns.size(), 1u);
        }
    }
}

// A link that carries thousands of token-named items besides Apple's own signs in as a plain one
// does and leaves the console no more secrets: the callback's take a fixed few slots, which are
// emptied once the sign-in is done with its answer (Apple's code, which nothing else masks, shows
// again), whatever the identity step and the account check registered staying as it is.
TEST(SignInFlowTest, ALinkCrowdedWithTokenItemsLeavesNoMoreSecretsThanAPlainOne) {
    const std::string code = "apple-code-31337";
    // Index 0 holds the count of the plain run and index 1 that of the crowded run.
    std::vector<std::size_t> registered;
    for (const bool crowded : {false, true}) {
        SCOPED_TRACE(crowded ? "crowded" : "plain");
        SignInWorld world;
        world.start();
        ASSERT_TRUE(answerAppleSignIn(world, [&](const QString& state, const QString& token) {
            QString link = "tavlio://auth/apple/callback?state=" + state + "&id_token=" + token +
                           "&code=" + QString::fromStdString(code) + "&user=%7B%7D";
            // Adds nothing in the plain run. In the crowded one, round 0 appends
            // "&n0_token=item-0&id_token=later-0", and so on until the link has 60 * 1024
            // characters. The further id_token items come after the real one, so the first still
            // counts and the sign-in can succeed.
            for (int i = 0; crowded && link.size() < 60 * 1024; ++i)
                link += QStringLiteral("&n%1_token=item-%1&id_token=later-%1").arg(i);
            return link;
        }));
        EXPECT_EQ(world.actions(), (std::vector<std::string>{"sign_in_started", "sign_in_success"}));
        // redact() returns the code unchanged once it is no longer registered. That happens after
        // the attempt's end, so the wait must come before the count is taken, or the callback's
        // slots could still be included.
        EXPECT_TRUE(waitUntil([&] { return Console::redact(code) == code; }));
        registered.push_back(Console::registeredSecrets());
        world.expectNoSecretsAnywhere();
    }
    EXPECT_EQ(registered[0], registered[1]);
}

TEST(SignInFlowTest, AGoogleSignInWithoutAClientIdStartsWithTheEarlierConfiguration) {
    SignInWorld world;
    // The app now supplies no client ID, so the attempt has to use the one set on Google's client
    // in the next line.
    world.appHasClientId = false;
    world.google->setClientId(world.identity.googleClientId);  // an earlier attempt's
    AuthService& auth = world.start();
    world.session.follow(auth.signInWithGoogle());
    ASSERT_TRUE(world.finishes());
    EXPECT_EQ(world.actions(), (std::vector<std::string>{"sign_in_started", "sign_in_success"}));
    EXPECT_EQ(world.google->clientId(), world.identity.googleClientId);
}

// A build without a provider's client has nothing to send the browser to: the screen says the
// build has no client for that provider, and no page is opened and no attempt is left running.
TEST(SignInFlowTest, WithoutTheProvidersClientNothingIsOpenedAndTheScreenSaysSo) {
    const std::pair<SignInProvider, const char*> cases[] = {{SignInProvider::google, AuthService::noGoogleClientMessage},
                                                            {SignInProvider::apple, AuthService::noAppleClientMessage}};
    for (const auto& [provider, message] : cases) {
        SCOPED_TRACE(message);
        SignInWorld world;
        world.appHasClientId = false;  // and no earlier attempt configured one
        world.buildHasAppleClient = false;
        AuthService& auth = world.start();
        // Both conditional branches return the same task type, which lets one loop cover the two
        // providers.
        world.session.follow(provider == SignInProvider::google ? auth.signInWithGoogle() : auth.signInWithAppleWeb());
        ASSERT_TRUE(world.finishes());
        // Leaves time for a page that would open late, so that the empty list below means
        // something.
        settle(50);
        // The text after << is evaluated only if the check fails, when the list has an element;
        // front() is not called on an empty list.
        EXPECT_TRUE(world.browser.opened.empty()) << world.browser.opened.front().toString().toStdString();
        // The attempt still produces an outcome for the screen, although it stopped before opening
        // a page.
        ASSERT_EQ(world.session.outcomes.size(), 1u);
        EXPECT_EQ(world.session.outcomes[0].result, SignInOutcome::Result::failed);
        EXPECT_EQ(world.session.messages, std::vector<std::optional<std::string>>{std::string(message)});
        EXPECT_FALSE(auth.isAuthenticating());
        EXPECT_FALSE(auth.currentNonce()) << "no Apple attempt began";
        EXPECT_TRUE(world.identity.signIns.empty());
    }
}

// Without the identity service's key nothing a provider answers can sign anybody in: the screen
// says so, and no page is opened, nothing is tracked and no attempt is left running. A build that
// also lacks the provider's client is told that, as without the key.
TEST(SignInFlowTest, WithoutTheIdentityServicesKeyNothingIsOpenedAndTheScreenSaysSo) {
    struct Case {
        SignInProvider provider;
        bool buildHasClient;
        const char* message;
    };
    const Case cases[] = {
        {SignInProvider::google, true, AuthService::noIdentityServiceMessage},
        {SignInProvider::apple, true, AuthService::noIdentityServiceMessage},
        {SignInProvider::google, false, AuthService::noGoogleClientMessage},
        {SignInProvider::apple, false, AuthService::noAppleClientMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.provider == SignInProvider::google ? "google: " : "apple: ") + c.message);
        SignInWorld world;
        world.appHasClientId = c.buildHasClient;
        world.buildHasAppleClient = c.buildHasClient;
        // Same configuration as the world's own but with an empty key. The replacement has to be
        // in place before start(), when the service is built on it.
        auto keyless = identityConfiguration(world.identity, world.folder, world.secrets);
        keyless.apiKey.clear();
        world.identityAuth = std::make_unique<IdentityAuth>(std::move(keyless));
        AuthService& auth = world.start();
        world.session.follow(c.provider == SignInProvider::google ? auth.signInWithGoogle() : auth.signInWithAppleWeb());
        ASSERT_TRUE(world.finishes());
        settle(50);
        EXPECT_TRUE(world.browser.opened.empty()) << world.browser.opened.front().toString().toStdString();
        ASSERT_EQ(world.session.outcomes.size(), 1u);
        EXPECT_EQ(world.session.outcomes[0].result, SignInOutcome::Result::failed);
        EXPECT_EQ(world.session.messages, std::vector<std::optional<std::string>>{std::string(c.message)});
        EXPECT_TRUE(world.actions().empty());
        EXPECT_FALSE(auth.isAuthenticating());
        EXPECT_FALSE(auth.currentNonce()) << "no Apple attempt began";
        // No request went out, so the account check did not run either.
        EXPECT_TRUE(world.service.requests().empty());
        if (c.message == AuthService::noIdentityServiceMessage) {
            EXPECT_TRUE(world.console.printedStartingWith("Signing in needs the identity service"));
        }
    }
}

TEST(SignInFlowTest, AnEmptyFamilyNameKeepsTheStoredSurname) {
    SignInWorld world;
    world.defaults.set("authedSurname", "Earlier");
    // The provider sends a family name that is present but empty. It must be treated as no news
    // and not overwrite the stored one, while the given name from the same answer is stored as
    // usual.
    world.identity.googlePerson.familyName = "";
    AuthService& auth = world.start();
    world.session.follow(auth.signInWithGoogle());
    ASSERT_TRUE(world.finishes());
    EXPECT_EQ(world.actions(), (std::vector<std::string>{"sign_in_started", "sign_in_success"}));
    EXPECT_EQ(world.defaults.string("authedGivenName"), "Grace");
    EXPECT_EQ(world.defaults.string("authedSurname"), "Earlier");
}

TEST(SignInFlowTest, ASecondAttemptWhileOneRunsDoesNothing) {
    SignInWorld world;
    AuthService& auth = world.start();
    // Keeps the first attempt waiting for the rest of the test, so the later calls meet one that
    // is still running.
    world.browser.follows = false;
    world.session.follow(auth.signInWithAppleWeb());
    // The nonce and the session are noted before the further calls. If a second attempt replaced
    // either of them, the answer to the first page could no longer be matched.
    const auto nonce = auth.currentNonce();
    WebAuthSession* session = auth.appleWebAuthSession();
    world.session.follow(auth.signInWithAppleWeb());
    world.session.follow(auth.signInWithGoogle());
    // The ignored calls leave no trace in the tracker, whether they are for the same provider or
    // for the other one.
    EXPECT_EQ(world.actions(), std::vector<std::string>{"sign_in_started"});
    EXPECT_EQ(auth.currentNonce(), nonce);
    EXPECT_EQ(auth.appleWebAuthSession(), session);
    EXPECT_EQ(world.browser.opened.size(), 1u);
}

TEST(SignInFlowTest, ABrowserThatCannotOpenEndsTheAppleAttemptAsAWebSessionError) {
    SignInWorld world;
    // Takes away the handler through which http pages reach the test's browser, so opening the
    // page fails.
    QDesktopServices::unsetUrlHandler("http");
    AuthService& auth = world.start();
    world.session.follow(auth.signInWithAppleWeb());
    // Checked without waiting: a page that cannot be opened ends the Apple attempt before follow()
    // returns.
    EXPECT_FALSE(auth.isAuthenticating());
    ASSERT_EQ(world.tracker->events.size(), 2u);
    EXPECT_EQ(propertiesOf(world.tracker->events[1]),
              (Properties{{"provider", "apple"}, {"source", "apple_auth"}, {"reason", "web_session_error"}}));
    // The person is told what went wrong: no browser, not a generic error.
    EXPECT_EQ(world.session.messages.back(), AuthService::noBrowserMessage);

    // Google's sign-in needs the browser too.
    world.tracker->events.clear();
    world.session.follow(auth.signInWithGoogle());
    ASSERT_TRUE(world.finishes());
    EXPECT_EQ(world.actions(), (std::vector<std::string>{"sign_in_started", "sign_in_error"}));
    EXPECT_EQ(world.session.messages.back(), AuthService::noBrowserMessage);
}

TEST(SignInFlowTest, WithoutAReachableKeychainTheSignInWorksAndSaysItWillNotBeRemembered) {
    SignInWorld world;
    // Set before start(), so the store fails from the service's first use of it.
    world.secrets->failWith(SecretStoreError(
        SecretStoreError::otherError, "Failed to execute child process \"dbus-launch\" (No such file or directory)"));
    AuthService& auth = world.start();
    world.session.follow(auth.signInWithGoogle());
    ASSERT_TRUE(world.finishes());
    EXPECT_EQ(world.actions(), (std::vector<std::string>{"sign_in_started", "sign_in_success"}));
    EXPECT_EQ(world.session.accountAccepted, std::vector<bool>{true});
    EXPECT_TRUE(world.session.messages.empty());
    // The person gets a notice and no error message, because the sign-in itself succeeded and only
    // keeping it failed.
    EXPECT_EQ(world.session.notices,
              std::vector<std::optional<std::string>>{std::string(AuthService::notRememberedNotice)});
    // The report names the cause, not an unknown Apple reason.
    ASSERT_EQ(world.crashes->events.size(), 1u);
    const auto& report = world.crashes->events[0];
    ASSERT_NE(report.scope.tag("auth_failure_reason"), nullptr);
    EXPECT_EQ(*report.scope.tag("auth_failure_reason"), "keychain_unreachable");
    ASSERT_NE(report.scope.tag("secret_store_error"), nullptr);
    EXPECT_EQ(*report.scope.tag("secret_store_error"), std::string(SecretStoreError::errorDomain) + ":7");
    // This tag belongs to a failure reported by Apple and must stay off a report about the key
    // store.
    EXPECT_EQ(report.scope.tag("apple_unknown_subreason"), nullptr);
    ASSERT_NE(report.scope.extra("detail"), nullptr);
    // The store's own words are kept in the report, so the concrete cause can be read from it.
    EXPECT_NE(report.scope.extra("detail")->asString().find("dbus-launch"), std::string::npos);
    // Not kept: the next launch asks to sign in again.
    EXPECT_FALSE(world.restart().isAuthenticated());
}

TEST(SignInFlowTest, AGoogleSignInWithoutAWindowEndsSilently) {
    SignInWorld world;
    world.hasWindow = false;
    AuthService& auth = world.start();
    int changes = 0;
    // Counts the changes to tell an attempt that began and ended from one that never began; both
    // leave isAuthenticating() false.
    QObject::connect(&auth, &AuthService::isAuthenticatingChanged, [&] { ++changes; });
    world.session.follow(auth.signInWithGoogle());
    EXPECT_FALSE(auth.isAuthenticating());
    // One change when the attempt begins and one when it ends, both before follow() returns.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(world.tracker->events.empty());
    // The flag was not written at all: no value is different from a stored false.
    EXPECT_EQ(world.defaults.boolean(UserDefaultsKey::didManuallyAuth), std::nullopt);
    EXPECT_TRUE(world.browser.opened.empty());
}

TEST(SignInFlowTest, SigningOutEndsTheSessionAtBothProviders) {
    SignInWorld world;
    AuthService& auth = world.start();
    world.session.follow(auth.signInWithGoogle());
    ASSERT_TRUE(world.finishes());
    ASSERT_TRUE(waitUntil([&] { return auth.isAuthenticated(); }));
    world.tracker->events.clear();
    await(auth.signOut());
    // Google's client is signed out by the time signOut() completes, but the service's own state
    // changes later, through the listener.
    EXPECT_FALSE(world.google->currentUser());
    EXPECT_TRUE(auth.isAuthenticated()) << "until the listener has run";
    ASSERT_TRUE(waitUntil([&] { return !auth.isAuthenticated(); }));
    EXPECT_EQ(world.actions(), std::vector<std::string>{"auth_state_lost"});
    EXPECT_EQ(propertiesOf(world.tracker->events[0]), (Properties{{"app_state", "active"}}));
    // Without a session, asking for a token gives nothing and does not throw.
    EXPECT_EQ(await(auth.getIdToken()), std::nullopt);
    // The refresh token is gone from the store. If it stayed, the restart at the end would find
    // the session again.
    EXPECT_FALSE(world.secrets->contents().count(IdentityAuth::refreshTokenKey));
    // Names and the manual-sign-in flag stay.
    EXPECT_EQ(world.defaults.string("authedGivenName"), "Grace");
    EXPECT_FALSE(world.restart().isAuthenticated());
}


// The browser's opener fails after it was started (xdg-open with no browser): news for the
// person only when it is the page the running sign-in waits on, not another page (the
// updater's) nor a page of an attempt that has ended; the sign-in goes on waiting meanwhile.
TEST(SignInFlowTest, AnOpenerFailureIsNewsOnlyForThePageTheSignInWaitsOn) {
    struct Case {
        const char* provider;
        std::function<QCoro::Task<SignInOutcome>(AuthService&)> start;
    };
    const std::vector<Case> cases = {
        {"apple", [](AuthService& auth) { return auth.signInWithAppleWeb(); }},
        {"google", [](AuthService& auth) { return auth.signInWithGoogle(); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.provider);
        SignInWorld world;
        world.browser.follows = false;
        // Serves only as the source of the openFailed signal; the pages themselves go to the
        // world's browser. It is declared before the service so that it outlives it.
        SystemBrowser opener;
        AuthServiceEnvironment environment = world.environment();
        // Hands the connection back to the service and ties it to the receiver, so Qt drops it
        // when either object is destroyed.
        environment.watchBrowserFailures = [&opener](QObject* receiver, std::function<void(const QUrl&)> failed) {
            return QObject::connect(&opener, &SystemBrowser::openFailed, receiver, std::move(failed));
        };
        // Built directly from the changed environment and not through world.start(), which is why
        // the test later waits on the service and the session's pending count itself.
        AuthService auth(environment);
        QSignalSpy announced(&auth, &AuthService::signInPageNotOpened);
        const QUrl otherPage(QStringLiteral("https://downloads.example.com/tavlio"));
        // A failure before any attempt has started; it must not be announced.
        emit opener.openFailed(otherPage);

        world.session.follow(test.start(auth));
        ASSERT_TRUE(waitUntil([&] { return world.browser.opened.size() == 1; }));
        const QUrl page = world.browser.opened[0];
        emit opener.openFailed(otherPage);
        // Covers both failures of the other page, the one before the attempt and the one during
        // it.
        EXPECT_EQ(announced.count(), 0);
        emit opener.openFailed(page);
        ASSERT_EQ(announced.count(), 1);
        EXPECT_EQ(announced[0][0].toUrl(), page);
        settle(50);
        EXPECT_TRUE(auth.isAuthenticating()) << "the sign-in still waits for its page";

        auth.cancelSignIn();
        // Waits for the service to stop and for the followed task to finish, so the next failure
        // surely comes after the attempt.
        ASSERT_TRUE(waitUntil([&] { return !auth.isAuthenticating() && world.session.pending == 0; }));
        // The same address that was announced above is now ignored, so the count must stay at 1:
        // what matters is the page of the running attempt, not an address seen before.
        emit opener.openFailed(page);
        EXPECT_EQ(announced.count(), 1) << "the attempt has ended";
    }
}

}  // namespace

}  // namespace sign_in_flow_tests
