/*
 * Runs a whole Google sign-in on the local machine, with doubles for the browser, the
 * authorization page and the token endpoint. The client opens the authorization address, the
 * browser double follows it, the answer comes back to a loopback listener, and the client
 * exchanges the code for tokens. Tests of the PKCE helpers and of reading an id token come first
 * and need no service. The others set the answer or the browser's behaviour before signIn(), then
 * check the result and what the doubles recorded.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include "Foundation/Console.hpp"
#include "Integrations/GoogleSignIn.hpp"
#include "service/IdentityDouble.hpp"
#include "service/ServiceDouble.hpp"
#include "service/TestBrowser.hpp"
#include "support/Await.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/WaitUntil.hpp"

namespace google_sign_in_tests {

using testing_support::await;
using testing_support::waitUntil;

namespace {

TEST(GoogleSignInPkceTest, TheChallengeIsTheS256OfTheVerifier) {
    // RFC 7636, appendix B.
    EXPECT_EQ(GoogleSignInClient::codeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const QString verifier = GoogleSignInClient::makeCodeVerifier();
    // 32 bytes in base64url without padding give 43 characters, which is also the shortest
    // verifier the RFC allows.
    EXPECT_EQ(verifier.size(), 43);
    for (QChar c : verifier)
        EXPECT_TRUE(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) << int(c.unicode());
    // A verifier must be new for each sign-in; a repeated one would no longer tie a code to the
    // attempt that asked for it.
    EXPECT_NE(verifier, GoogleSignInClient::makeCodeVerifier());
}

TEST(GoogleSignInPkceTest, NamesComeFromTheIdTokensClaims) {
    const QString full =
        IdentityDouble::makeToken({{"given_name", "Grace"}, {"family_name", "Hopper"}, {"email", "g@x"}});
    const auto profile = GoogleSignInClient::profileFromIdToken(full);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->givenName, "Grace");
    EXPECT_EQ(profile->familyName, "Hopper");
    EXPECT_EQ(profile->email, "g@x");
    // A claim of the wrong type, here a number, counts as missing; the rest of the token still
    // gives a profile.
    const auto nameless = GoogleSignInClient::profileFromIdToken(IdentityDouble::makeToken({{"given_name", 7}}));
    ASSERT_TRUE(nameless);
    EXPECT_EQ(nameless->givenName, std::nullopt);
    // Text that lacks the three dot-separated parts, or whose middle part cannot be read as
    // claims, gives no profile at all and does not throw.
    for (const char* broken : {"", "a.b", "a.%%%.c", "a.bm90IGpzb24.c"})
        EXPECT_EQ(GoogleSignInClient::profileFromIdToken(broken), std::nullopt) << broken;
}

// The identity double is built on the service, so service has to be declared before it. The client
// is declared last of the members and is therefore destroyed first, while the doubles it talks to
// still exist.
class GoogleSignInTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.listen());
        // Created after listen(), when the service behind the endpoint addresses is up. Opening
        // goes through QDesktopServices, so a test can take the browser away by removing the URL
        // handler.
        clientHolder = std::make_unique<GoogleSignInClient>(
            GoogleSignInClient::Endpoints{identity.googleAuthorizeUrl(), identity.googleTokenUrl(), QString()},
            [](const QUrl& url) { return QDesktopServices::openUrl(url); });
        clientHolder->setClientId(identity.googleClientId);
    }

    // Returns the error so that the caller can check its code. An unexpected success is recorded
    // as a failure, and the placeholder error is there because the function must return something;
    // exceptions of other types pass through to the test framework.
    GoogleSignInError signInFails() {
        try {
            (void)await(client().signIn());
        } catch (const GoogleSignInError& error) {
            return error;
        }
        ADD_FAILURE() << "signed in";
        return GoogleSignInError(0, "");
    }

    ServiceDouble service;
    IdentityDouble identity{service};
    TestBrowser browser;
    std::unique_ptr<GoogleSignInClient> clientHolder;
    GoogleSignInClient& client() { return *clientHolder; }
};

TEST_F(GoogleSignInTest, SignsInThroughTheBrowserWithPkceAndALoopbackRedirect) {
    const GoogleUser user = await(client().signIn());
    ASSERT_TRUE(user.idToken);
    EXPECT_TRUE(user.accessToken.startsWith("ya29."));
    ASSERT_TRUE(user.profile);
    EXPECT_EQ(user.profile->givenName, "Grace");
    EXPECT_EQ(user.profile->familyName, "Hopper");

    ASSERT_EQ(browser.opened.size(), 1u);
    const QUrlQuery authorize(browser.opened[0]);
    EXPECT_EQ(authorize.queryItemValue("code_challenge_method"), "S256");
    EXPECT_FALSE(authorize.queryItemValue("code_challenge").isEmpty());
    // The redirect is itself an address, percent-encoded inside a query value, so it must be fully
    // decoded before its host and port can be read.
    const QUrl redirect(authorize.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    EXPECT_EQ(redirect.host(), "127.0.0.1");
    EXPECT_GT(redirect.port(), 0);

    // The code with its "/" and "+" reached the token endpoint as issued, with the verifier.
    ASSERT_EQ(identity.googleExchanges.size(), 1u);
    EXPECT_TRUE(identity.googleExchanges[0].accepted);
    // Both characters are fragile in form data, where a raw + is read as a space; the exchange
    // succeeds only if the client encodes them properly.
    EXPECT_TRUE(identity.googleExchanges[0].code.contains('/'));
    EXPECT_TRUE(identity.googleExchanges[0].code.contains('+'));
    // Ties the two requests together: hashing the verifier sent with the code must give the
    // challenge sent when the browser was opened.
    EXPECT_EQ(GoogleSignInClient::codeChallenge(identity.googleExchanges[0].verifier),
              authorize.queryItemValue("code_challenge"));

    // The listener is gone with the sign-in: a replayed redirect finds nobody.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> replay(network.get(QNetworkRequest(redirect)));
    ASSERT_TRUE(waitUntil([&] { return replay->isFinished(); }));
    EXPECT_EQ(replay->error(), QNetworkReply::ConnectionRefusedError);
}

TEST_F(GoogleSignInTest, EndsCancelledWhenThePersonCancelsDeclinesOrRunsOutOfTime) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // Two rows stop the browser from following the address, so the sign-in stays open until
    // something ends it. The cancel call is queued, so it runs from the event loop once signIn()
    // is under way, not before it. A timeout of 200 ms takes the place of the real five minutes.
    const std::vector<Case> cases{
        {"cancel",
         [&] {
             browser.follows = false;
             QMetaObject::invokeMethod(
                 &client(), [&] { client().cancel(); }, Qt::QueuedConnection);
         }},
        {"declined on Google's page", [&] { identity.googleAnswer.error = "access_denied"; }},
        {"five minutes without an answer",
         [&] {
             browser.follows = false;
             client().setTimeout(std::chrono::milliseconds(200));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one client and one set of doubles, so the defaults are restored before
        // each row makes its own change.
        browser.follows = true;
        identity.googleAnswer = {};
        client().setTimeout(std::chrono::minutes(5));
        c.arrange();
        const GoogleSignInError error = signInFails();
        EXPECT_EQ(error.domain(), GoogleSignInError::errorDomain);
        EXPECT_EQ(error.code(), GoogleSignInError::canceled);
        EXPECT_FALSE(client().isSigningIn());
    }
}

TEST_F(GoogleSignInTest, OtherFailuresAreNotCancellations) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // The row without a browser has to stay last: it removes the http handler and the loop does
    // not put it back, so a later row could not open its page.
    const std::vector<Case> cases{
        {"an error answer", [&] { identity.googleAnswer.error = "server_error"; }},
        {"a refused exchange", [&] { identity.googleAnswer.refuseExchange = true; }},
        {"no browser", [&] { QDesktopServices::unsetUrlHandler("http"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        identity.googleAnswer = {};
        c.arrange();
        const GoogleSignInError error = signInFails();
        EXPECT_EQ(error.code(), GoogleSignInError::unknown);
        EXPECT_FALSE(client().isSigningIn());
    }
}

TEST_F(GoogleSignInTest, AnAnswerWithoutIdTokenIsASignInWithoutOne) {
    // The access token alone makes a sign-in. The profile is read from the id token, so it is
    // missing too.
    identity.googleAnswer.sendIdToken = false;
    const GoogleUser user = await(client().signIn());
    EXPECT_EQ(user.idToken, std::nullopt);
    EXPECT_EQ(user.profile, std::nullopt);
    EXPECT_FALSE(user.accessToken.isEmpty());
}

TEST_F(GoogleSignInTest, NoCodeOrTokenReachesTheConsole) {
    // Must exist before the sign-in starts, or lines written during it would not be captured.
    ConsoleCapture console;
    const GoogleUser user = await(client().signIn());
    ASSERT_EQ(identity.googleExchanges.size(), 1u);
    const std::vector<QString> secrets{identity.googleExchanges[0].code, identity.googleExchanges[0].verifier,
                                       *user.idToken, user.accessToken};
    // Checks that each value is masked by Console::redact, so it is covered in later lines too;
    // the loop after this one checks the lines already written. The two are separate because a
    // sign-in that logs nothing would pass the second check alone.
    for (const auto& secret : secrets) {
        const std::string redacted = Console::redact("line: " + secret.toStdString());
        EXPECT_EQ(redacted.find(secret.toStdString()), std::string::npos) << "not registered: " << secret.toStdString();
    }
    for (const auto& line : console.lines)
        for (const auto& secret : secrets) EXPECT_EQ(line.find(secret.toStdString()), std::string::npos) << line;
}

}  // namespace

}  // namespace google_sign_in_tests
