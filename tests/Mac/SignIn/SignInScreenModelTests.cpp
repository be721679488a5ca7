/*
 * Drives a real session store and the sign-in screen model built on it, then the QR images. The
 * model tests write to the store or press the model's buttons, and read back what the model shows
 * or signals. Where a sign-in must hang, its coroutine waits for a state change of a second store
 * used as a gate, so a test decides when the answer comes. The QR tests read pixels back, module
 * by module.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <qcoro6/qcoro/qcorosignal.h>

#include "support/WaitUntil.hpp"

#include "Mac/Session/MacSessionStore.hpp"
#include "Mac/SignIn/BrowserlessSignIn.hpp"
#include "Mac/SignIn/QrCode.hpp"
#include "Mac/SignIn/SignInScreenModel.hpp"
#include "Mac/Ui/Colors.hpp"
#include "Services/AuthService/AuthService.hpp"

namespace sign_in_screen_model_tests {
namespace {

// One row: the first three values after the name go into the store, the last two are expected
// back. Rows are filled by position, so reordering the bools changes their meaning without a
// compile error.
struct ModelCase {
    // Becomes the test's suffix, so it must be unique and made of letters, digits or underscores.
    const char* name;
    // nullopt means no message; an empty string is a message, and the model shows it.
    std::optional<std::string> message;
    bool prompt;
    bool authenticating;
    bool showsMessage;
    bool showsQrCode;
};

class SignInScreenModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(SignInScreenModelTest, ShowsWhatTheSessionAndTheSignInSay) {
    const ModelCase& c = GetParam();
    MacSessionStore session{SessionStoreEnvironment{}};
    SignInScreenModel model(&session);
    session.setErrorMessage(c.message);
    session.setPromptDownloadApp(c.prompt);
    session.setIsAuthenticating(c.authenticating);

    EXPECT_EQ(model.showsMessage(), c.showsMessage);
    // No message and an empty one both read as "" here; showsMessage() is what tells them apart.
    EXPECT_EQ(model.message().toStdString(), c.message.value_or(""));
    EXPECT_EQ(model.showsQrCode(), c.showsQrCode);
    EXPECT_EQ(model.isAuthenticating(), c.authenticating);
    EXPECT_EQ(model.buttonsEnabled(), !c.authenticating);
    EXPECT_EQ(model.canCancel(), c.authenticating);
}

// The code needs both a message and the prompt: either alone leaves showsQrCode false. Progress
// hides neither, as the last row shows.
INSTANTIATE_TEST_SUITE_P(
    States, SignInScreenModelTest,
    ::testing::Values(ModelCase{"Default", std::nullopt, false, false, false, false},
                      ModelCase{"MessageAlone", "Error signing in with Google", false, false, true, false},
                      ModelCase{"PromptWithoutMessage", std::nullopt, true, false, false, false},
                      ModelCase{"EmptyMessageCounts", "", true, false, true, true},
                      ModelCase{"NoAccount", MacSessionStore::noAccountMessage, true, false, true, true},
                      ModelCase{"SigningIn", std::nullopt, false, true, false, false},
                      ModelCase{"SigningInAfterARejection", MacSessionStore::noAccountMessage, true, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignInScreenModelTest, NotifiesOnlyWhenAShownValueChanges) {
    MacSessionStore session{SessionStoreEnvironment{}};
    SignInScreenModel model(&session);
    QSignalSpy message(&model, &SignInScreenModel::messageChanged);
    QSignalSpy showsMessage(&model, &SignInScreenModel::showsMessageChanged);
    QSignalSpy qr(&model, &SignInScreenModel::showsQrCodeChanged);
    QSignalSpy progress(&model, &SignInScreenModel::isAuthenticatingChanged);

    // Set first, so that the first message below changes text, visibility and code at once.
    session.setPromptDownloadApp(true);  // no message: nothing shown changes
    EXPECT_EQ(message.count() + showsMessage.count() + qr.count(), 0);
    session.setErrorMessage("one");
    EXPECT_EQ(message.count(), 1);
    EXPECT_EQ(showsMessage.count(), 1);
    EXPECT_EQ(qr.count(), 1);
    // Replaces one shown message with another: the text signals again, while visibility and code
    // stay true and silent.
    session.setErrorMessage("two");
    EXPECT_EQ(message.count(), 2);
    EXPECT_EQ(showsMessage.count(), 1);
    EXPECT_EQ(qr.count(), 1);
    // The repeated call sets the same value, so the count stays at 1.
    session.setIsAuthenticating(true);
    session.setIsAuthenticating(true);
    EXPECT_EQ(progress.count(), 1);
    EXPECT_EQ(message.count(), 2) << "a change of progress leaves the message alone";
}

TEST(SignInScreenModelTest, ButtonsStartNothingWhileASignInRunsAndCancelEndsIt) {
    // The store's sign-in stands still until released: a press that got through would show as
    // a second sign-in asked for.
    std::vector<SignInProvider> asked;
    int cancels = 0;
    MacSessionStore gate{SessionStoreEnvironment{}};  // its state change releases the sign-in
    SessionStoreEnvironment environment;
    environment.signIn = [&](SignInProvider provider) -> QCoro::Task<SignInOutcome> {
        // Recorded before the wait, so a press shows in the list without the event loop having to
        // run.
        asked.push_back(provider);
        co_await qCoro(&gate, &MacSessionStore::stateChanged);
        co_return SignInOutcome{SignInOutcome::Result::canceled};
    };
    // Counts and nothing more: the waiting coroutine is still there after a cancel and can answer
    // late.
    environment.cancelSignIn = [&] { ++cancels; };
    // Declared after the list, the counter and the gate, because the environment's lambdas hold
    // references to them.
    MacSessionStore session{environment};
    SignInScreenModel model(&session);
    session.setErrorMessage("Error signing in with Google");
    model.continueWithApple();
    EXPECT_TRUE(model.isAuthenticating());
    EXPECT_FALSE(model.showsMessage()) << "a new attempt clears the last one's message";
    model.continueWithApple();
    model.continueWithGoogle();
    EXPECT_EQ(asked, std::vector<SignInProvider>{SignInProvider::apple});

    model.cancel();
    EXPECT_FALSE(model.isAuthenticating());
    EXPECT_EQ(cancels, 1);
    gate.setState(MacSessionStore::SessionState::SignedOut);  // the late answer changes nothing
    // Gives the released sign-in time to end; without it the checks could pass before the late
    // answer arrived.
    testing_support::settle(30);
    EXPECT_FALSE(model.isAuthenticating());
    EXPECT_EQ(session.state(), MacSessionStore::SessionState::Loading);
}

// No browser could show the running attempt's page: the message and the link show while it
// waits for the page to be opened elsewhere. Cancel ends the attempt and takes both away; a new
// attempt that finds no browser again runs, with both, until it ends.
TEST(SignInScreenModelTest, CancelTakesAwayTheWordOfTheMissingBrowser) {
    // Must outlive the session and stay in place: the lambdas made by over() capture its address.
    BrowserlessSignIn browserless;
    MacSessionStore session{browserless.over({})};
    SignInScreenModel model(&session);
    // Filled once the store has registered its callback; calling an empty std::function would
    // throw.
    ASSERT_TRUE(browserless.unopened);
    const QUrl page(QStringLiteral("https://accounts.example/o/oauth2/auth?client_id=desktop"));

    // Cancel does not release the gate, so the retry starts while the first coroutine still waits.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt == 1 ? "the first attempt" : "the retry");
        model.continueWithGoogle();
        browserless.unopened(page);
        EXPECT_TRUE(model.isAuthenticating());
        EXPECT_TRUE(model.showsMessage());
        EXPECT_EQ(model.message(), QString::fromLatin1(AuthService::noBrowserMessage));
        EXPECT_EQ(model.link(), page.toString());
        model.cancel();
        EXPECT_FALSE(model.isAuthenticating());
        EXPECT_FALSE(model.showsMessage()) << "the missing browser's word outlived its attempt";
        EXPECT_FALSE(model.showsLink());
    }
    // One state change wakes both cancelled attempts, and neither may bring the message back.
    browserless.release();
    testing_support::settle(30);
    EXPECT_FALSE(model.showsMessage());
}

TEST(QrCodeTest, DrawsSharpModulesInTheGivenColourOnATransparentGround) {
    const QColor amber = Palette::macAmber();
    const QImage image = QrCode::make(QrCode::appAddress(), amber);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), image.height());
    ASSERT_EQ(image.width() % QrCode::scale, 0);
    const int modules = image.width() / QrCode::scale;
    EXPECT_GE(modules, 21);
    // Version 1 gives 21 and version 2 gives 25. A four-module margin would pass too, as 21 + 8 =
    // 29; the dark corner checked below rules it out.
    EXPECT_EQ((modules - 17) % 4, 0) << "a QR symbol is 17 + 4 x version modules wide";
    // Every module is one flat square: amber or fully transparent, nothing in between.
    int dark = 0;
    for (int row = 0; row < modules; ++row) {
        for (int column = 0; column < modules; ++column) {
            const QRgb first = image.pixel(column * QrCode::scale, row * QrCode::scale);
            for (int y = 0; y < QrCode::scale; ++y)
                for (int x = 0; x < QrCode::scale; ++x)
                    ASSERT_EQ(image.pixel(column * QrCode::scale + x, row * QrCode::scale + y), first);
            // Dark modules must match the whole colour, alpha included; for light ones alpha alone
            // counts.
            if (first == amber.rgba()) ++dark;
            else ASSERT_EQ(qAlpha(first), 0);
        }
    }
    // For 21 modules a side, 441 / 4 is 110, so at least 111 must be dark.
    EXPECT_GT(dark, modules * modules / 4);
    // The finder pattern in the top-left corner: dark ring, light ring, dark 3x3 centre.
    auto isDark = [&](int column, int row) {
        return image.pixel(column * QrCode::scale, row * QrCode::scale) == amber.rgba();
    };
    // The finder spans modules 0 to 6: ring at 0 and 6, light at 1 and 5, centre from 2 to 4.
    EXPECT_TRUE(isDark(0, 0));
    EXPECT_TRUE(isDark(6, 6));
    EXPECT_FALSE(isDark(1, 1));
    EXPECT_FALSE(isDark(5, 1));
    EXPECT_TRUE(isDark(3, 3));
    EXPECT_FALSE(isDark(7, 7)) << "the separator beside the finder";
}

TEST(QrCodeTest, HoldsLongerAddressesInLargerSymbolsAndRefusesWhatCannotBeEncoded) {
    const QImage small = QrCode::make("https://tavlio.app/app", Qt::black);
    const QImage large = QrCode::make("https://tavlio.app/app?" + QString(300, 'x'), Qt::black);
    ASSERT_FALSE(small.isNull());
    ASSERT_FALSE(large.isNull());
    EXPECT_GT(large.width(), small.width());
    EXPECT_TRUE(QrCode::make("", Qt::black).isNull());
    // Lowercase letters need byte mode, which holds at most 2953 bytes.
    EXPECT_TRUE(QrCode::make(QString(5000, 'x'), Qt::black).isNull()) << "beyond the largest symbol";
}

TEST(QrCodeTest, TheSignInCodeIsBuiltOnceAndLeadsToTheAppPage) {
    EXPECT_TRUE(QrCode::appAddress().startsWith("https://"));
    EXPECT_TRUE(QrCode::appAddress().endsWith("/app"));
    const QImage& first = QrCode::signInImage();
    const QImage& second = QrCode::signInImage();
    // Compares addresses, since an image built anew would have equal pixels too.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first, QrCode::make(QrCode::appAddress(), Palette::macAmber()));
}

}  // namespace
}  // namespace sign_in_screen_model_tests
