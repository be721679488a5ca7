/*
 * Shows the root view in a real window over the process's shared session store and checks what a
 * person sees and can do in each session state. Some tests set the store's fields directly and
 * inspect layout, colours and focus; others run the account check against a service double and
 * follow it to the screen where it ends. The store and the authentication service outlive every
 * test, so the fixture resets them on both sides and puts the runtime and environment back at the
 * end. Input goes through real mouse and key events, and results are read from item properties,
 * scene areas and the pixels of a picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include "Config/Process.hpp"
#include "Mac/Screens.hpp"
#include "Mac/Session/MacSessionStore.hpp"
#include "Mac/Session/SessionWorld.hpp"
#include "Mac/SignIn/BrowserlessSignIn.hpp"
#include "Mac/Ui/Colors.hpp"
#include "Mac/Ui/Fonts.hpp"

#include <QFontInfo>
#include <cmath>
#include "Services/AuthService/AuthService.hpp"
#include "support/Await.hpp"
#include "support/FailingAtOnce.hpp"
#include "support/QmlWindow.hpp"

namespace root_view_tests {

using State = MacSessionStore::SessionState;
using testing_support::await;
using testing_support::waitUntil;

namespace {

// The window's content over the process's own session store and authentication service, as
// every window of the application shows it.
class RootViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Design-time previews: the shared authentication service has no identity client.
        Process::setRuntime(Process::Runtime::previews);
        // Runs before the QML is loaded, as the interface has to be prepared by the time the first
        // item is created.
        TavlioMacApp::prepareInterface();
        // The store may still hold what an earlier test left, and the view would show that as soon
        // as it loads.
        reset();
        ASSERT_TRUE(view.load(R"(
            import QtQuick
            import Tavlio.App
            Window {
                width: 1100
                height: 800
                visible: true
                color: "black"
                RootView { anchors.fill: parent }
            })"))
            << view.error.toStdString();
        // Borrowed from view, which keeps the ownership.
        window = view.window.get();
        // Its start-up found nobody signed in.
        ASSERT_TRUE(waitUntil([&] { return store().state() == State::SignedOut; }));
    }
    // A test's own SessionWorld is gone by now, so reset() first moves the store off that
    // environment. The window is still open at this point, because the fixture's members are
    // destroyed only after TearDown.
    void TearDown() override {
        reset();
        Process::setRuntime(Process::Runtime::local);
        store().setEnvironment(SessionStoreEnvironment::standard());
    }

    // Both are the shared objects that the view itself reads, so a change made through them
    // reaches the screen without further wiring.
    static MacSessionStore& store() { return MacSessionStore::shared(); }
    static AuthService& auth() { return AuthService::shared(); }
    // The store over the authentication service alone, which holds nobody here: the window
    // starts signed out (the previews' own session would sign the sample learner in).
    static void reset() {
        // The environment is replaced before the fields, so whatever their changes set off already
        // runs against the quiet one.
        store().setEnvironment(SessionStoreEnvironment::over(auth()));
        store().setErrorMessage(std::nullopt);
        store().setPromptDownloadApp(false);
        store().setNotice(std::nullopt);
        store().setUser(std::nullopt);
        // Back to where a launch begins; SetUp then waits for the view's start-up to move it on to
        // SignedOut.
        store().setState(State::Loading);
        store().setIsAuthenticating(false);
    }

    // The account check against the double, which answers status.
    static void checkAccount(SessionWorld& world, int status) {
        Process::setRuntime(Process::Runtime::local);  // previews send nothing; this talks to the double
        world.answerAccount(status);
        store().setEnvironment(world.environment());
        await(store().check());
    }

    bool shows(const QString& name) { return screens::shows(*window, name); }
    // The named item; a missing one fails the test here instead of crashing it.
    QQuickItem* must(const QString& name) {
        QQuickItem* found = screens::item(*window, name);
        if (!found) {
            ADD_FAILURE() << "no item " << name.toStdString();
            static QQuickItem* const placeholder = new QQuickItem;
            return placeholder;
        }
        return found;
    }
    QString text(const QString& name) { return screens::text(*window, name); }
    QImage picture(const QString& name) { return screens::picture(*window, name); }
    // A fatal failure in this helper ends only the helper, and the calling test goes on.
    void click(const QString& name) {
        const QRectF area = screens::area(*window, name);
        ASSERT_FALSE(area.isEmpty()) << name.toStdString();
        // Sent to the window at the middle of the item, so an item that is disabled or covered by
        // another behaves as it would for a person.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, area.center().toPoint());
    }

    // Pressed from the keyboard, as a person tabbing through the window would.
    void press(const QString& name) {
        QQuickItem* button = must(name);
        // Space goes to whichever item has the active focus, so the focus must be moved first.
        button->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Space);
    }

    // Opens the shelves' account menu with the mouse and waits for its items.
    void openAccountMenu() {
        // These assertions leave only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitUntil([&] { return shows("accountMenuButton"); }));
        click("accountMenuButton");
        ASSERT_TRUE(waitUntil([&] { return shows("signOutMenuItem"); }));
    }

    testing_support::QmlWindow view;
    QQuickWindow* window = nullptr;
};

// The parts present whenever the sign-in screen shows; the cases add to this list what their own
// state brings.
const QStringList kSignInParts = {"wordmark", "tagline", "appleButton", "googleButton"};

// What a person sees in each state the design-time previews set.
struct ScreenCase {
    // Names both the picture and, with its dashes replaced, the test.
    const char* name;
    State state;
    // What the store holds, not what must show: the "checking" case carries a message that its
    // screen leaves out.
    std::optional<std::string> message;
    bool prompt;
    bool authenticating;
    QStringList shown;
    QStringList hidden;
};

// RootViewTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RootViewScreensTest : public RootViewTest, public ::testing::WithParamInterface<ScreenCase> {};

// Puts the store into the case's state by hand, so no service or timing is involved.
TEST_P(RootViewScreensTest, ShowsTheScreenOfTheState) {
    const ScreenCase& c = GetParam();
    store().setErrorMessage(c.message);
    store().setPromptDownloadApp(c.prompt);
    store().setIsAuthenticating(c.authenticating);
    store().setState(c.state);
    if (c.state == State::LoggedIn) store().setUser(User::preview());
    const QImage image = picture(c.name);

    for (const auto& name : c.shown) EXPECT_TRUE(shows(name)) << name.toStdString() << " shows";
    for (const auto& name : c.hidden) EXPECT_FALSE(shows(name)) << name.toStdString() << " is hidden";
    // Compared only where the item shows, since some states keep a message without displaying it.
    if (c.message && shows("errorMessage")) {
        EXPECT_EQ(text("errorMessage").toStdString(), *c.message);
    }
    // States without the sign-in screen have no buttons to ask; where they show, both are disabled
    // for as long as an attempt runs.
    if (shows("appleButton")) {
        EXPECT_EQ(must("appleButton")->isEnabled(), !c.authenticating);
        EXPECT_EQ(must("googleButton")->isEnabled(), !c.authenticating);
    }
    // Dark everywhere: the corners show the window's background.
    EXPECT_EQ(image.pixelColor(5, image.height() - 5).rgb(), Palette::macBackground().rgb());
}

// Some cases differ in a single field to pin down what it controls. The two checking cases differ
// in authenticating, which brings the Cancel button, and a download prompt shows its code only
// together with a message.
INSTANTIATE_TEST_SUITE_P(
    States, RootViewScreensTest,
    ::testing::Values(ScreenCase{"loading",
                                 State::Loading,
                                 std::nullopt,
                                 false,
                                 false,
                                 {"progressScreen"},
                                 {"signInScreen", "shelvesScreen"}},
                      ScreenCase{"checking",
                                 State::Checking,
                                 "stale",
                                 false,
                                 false,
                                 {"progressScreen"},
                                 {"signInScreen", "checkFailedScreen", "checkCancelButton"}},
                      ScreenCase{"checking-after-sign-in",
                                 State::Checking,
                                 std::nullopt,
                                 false,
                                 true,
                                 {"progressScreen", "checkCancelButton"},
                                 {"signInScreen", "checkFailedScreen"}},
                      ScreenCase{"sign-in",
                                 State::SignedOut,
                                 std::nullopt,
                                 false,
                                 false,
                                 kSignInParts,
                                 {"errorMessage", "qrCode", "signInProgress", "cancelButton", "progressScreen"}},
                      ScreenCase{"sign-in-error",
                                 State::SignedOut,
                                 "Error signing in with Google",
                                 false,
                                 false,
                                 kSignInParts + QStringList{"errorMessage"},
                                 {"qrCode", "signInProgress", "cancelButton"}},
                      ScreenCase{"sign-in-prompt-without-message",
                                 State::SignedOut,
                                 std::nullopt,
                                 true,
                                 false,
                                 kSignInParts,
                                 {"errorMessage", "qrCode"}},
                      ScreenCase{"sign-in-no-account",
                                 State::SignedOut,
                                 MacSessionStore::noAccountMessage,
                                 true,
                                 false,
                                 kSignInParts + QStringList{"errorMessage", "qrCode"},
                                 {"signInProgress", "cancelButton"}},
                      ScreenCase{"sign-in-in-progress",
                                 State::SignedOut,
                                 std::nullopt,
                                 false,
                                 true,
                                 kSignInParts + QStringList{"signInProgress", "cancelButton"},
                                 {"errorMessage", "qrCode"}},
                      ScreenCase{"check-failed-without-message",
                                 State::CheckFailed,
                                 std::nullopt,
                                 false,
                                 false,
                                 {"checkFailedScreen", "checkFailedMessage", "retryButton"},
                                 {"signInScreen", "progressScreen"}},
                      ScreenCase{"logged-in",
                                 State::LoggedIn,
                                 std::nullopt,
                                 false,
                                 false,
                                 // A design-time preview's shelves hold the sample feed.
                                 {"shelvesScreen", "accountMenuButton", "forYouShelf", "newReleasesShelf",
                                  "recentShelf"},
                                 {"signInScreen", "shelvesLoading", "shelvesError", "shelvesEmpty"}}),
    [](const auto& info) {
        std::string name = info.param.name;
        // A test name may hold only letters, digits and underscores, so "sign-in-error" becomes
        // sign_in_error.
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST_F(RootViewTest, TheSignInScreenIsLaidOutAsAColumnInTheMiddle) {
    store().setState(State::SignedOut);
    const QImage image = picture("sign-in-layout");
    const QRectF content = screens::area(*window, "signInContent");
    EXPECT_DOUBLE_EQ(content.width(), 360);
    // The window is 1100 by 800, so its middle is (550, 400); a column 360 wide then starts at x =
    // 370.
    EXPECT_NEAR(content.center().x(), 550, 1);
    EXPECT_NEAR(content.center().y(), 400, 1);
    EXPECT_DOUBLE_EQ(screens::area(*window, "wordmark").height(), 20);
    // The wordmark's letters, not only its box, start at the column's edge, flush with the tagline.
    const QRectF mark = screens::area(*window, "wordmark");
    const auto ink = [](const QColor& c) { return qGray(c.rgb()) > 128; };
    // Stays at -1 when no ink is found, which then fails the comparison with the column's edge
    // near 370.
    qreal inkLeft = -1;
    // Walks the box in columns one pixel wide from the left and stops at the first that holds a
    // light pixel.
    for (qreal x = mark.left(); x < mark.right() && inkLeft < 0; ++x)
        if (screens::count(image, QRectF(x, mark.top(), 1, mark.height()), ink) > 0) inkLeft = x;
    // A few pixels are allowed, because letters have side bearings and their smoothed edge may
    // fall below the ink threshold.
    EXPECT_NEAR(inkLeft, content.left(), 3);
    EXPECT_DOUBLE_EQ(screens::area(*window, "appleButton").height(), 44);
    EXPECT_DOUBLE_EQ(screens::area(*window, "googleButton").width(), 360);
    // The buttons: 40 points below the tagline, 12 apart.
    const QRectF tagline = screens::area(*window, "tagline");
    const QRectF apple = screens::area(*window, "appleButton");
    const QRectF google = screens::area(*window, "googleButton");
    // Measured between the items' edges, so a change in either one's height does not hide a wrong
    // gap.
    EXPECT_NEAR(apple.top() - tagline.bottom(), 40, 0.5);
    EXPECT_NEAR(google.top() - apple.bottom(), 12, 0.5);
    EXPECT_EQ(text("tagline"), "Real-Life Fluency");
    EXPECT_LE(must("tagline")->property("lineCount").toInt(), 2);
}

TEST_F(RootViewTest, WhileSigningInTheProgressShowsBelowTheCentreAndNothingMoves) {
    store().setState(State::SignedOut);
    screens::picture(*window, "sign-in-before-progress");
    // Kept as a whole rectangle, so a change in size is noticed as well as a change in place.
    const QRectF apple = screens::area(*window, "appleButton");
    store().setIsAuthenticating(true);
    const QImage image = picture("sign-in-progress");
    EXPECT_EQ(screens::area(*window, "appleButton"), apple);
    // 180 below the window's middle at 400, so at 580.
    EXPECT_NEAR(screens::area(*window, "signInProgress").center().y(), 400 + 180, 1);
    EXPECT_NEAR(screens::area(*window, "signInProgress").center().x(), 550, 1);
    EXPECT_EQ(text("cancelButton"), "Cancel");
    // A press on a disabled button starts nothing: the flag would have been raised and dropped.
    QSignalSpy progress(&store(), &MacSessionStore::isAuthenticatingChanged);
    // The service is watched beside the store, since an attempt could reach it without the store's
    // flag changing.
    QSignalSpy service(&auth(), &AuthService::isAuthenticatingChanged);
    click("googleButton");
    click("appleButton");
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(service.count(), 0);
    // Still the value this test set: the clicks neither restarted nor ended it.
    EXPECT_TRUE(store().isAuthenticating());
    (void)image;
}

// A sign-in page that no browser could show: the word of it and the page's link show while the
// attempt waits, and so does the progress, below the buttons. Cancel takes them all away; a new
// attempt shows its progress at once and keeps it, beside the link, while it waits again.
TEST_F(RootViewTest, WithoutABrowserTheWaitShowsAndCancelTakesTheWordAway) {
    BrowserlessSignIn browserless;
    // The browserless double is laid over the ordinary environment, so the rest of the store works
    // as in the other tests.
    SessionStoreEnvironment environment = browserless.over(SessionStoreEnvironment::over(auth()));
    environment.cancelSignIn = {};
    store().setEnvironment(environment);
    store().setState(State::SignedOut);
    const QUrl page(QStringLiteral("https://accounts.example/o/oauth2/auth?client_id=desktop&state=S-1"));

    // The retry in the smallest window, where the pushed-down buttons leave the least room.
    for (const QSize size : {QSize(1100, 800), QSize(900, 640)}) {
        const bool retry = size.height() == 640;
        SCOPED_TRACE(retry ? "the retry" : "the first attempt");
        // The window system applies a new size later, so the size is awaited before anything is
        // clicked or measured.
        window->resize(size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == size; }));
        click("googleButton");
        ASSERT_TRUE(waitUntil([&] { return shows("signInProgress"); })) << "no sign that it runs";
        // Reported only once the progress has been seen, so the checks below show that the
        // progress stays when the message and the link arrive.
        browserless.unopened(page);
        ASSERT_TRUE(waitUntil([&] { return shows("copyLinkButton"); }));
        testing_support::settle(400);  // long past the indicator's fade-in
        const QImage image = picture(retry ? "sign-in-no-browser-retry-900x640" : "sign-in-no-browser-waiting");
        EXPECT_EQ(text("errorMessage"), QString::fromLatin1(AuthService::noBrowserMessage));
        EXPECT_TRUE(shows("cancelButton"));
        ASSERT_TRUE(shows("signInProgress")) << "the attempt still runs: its progress shows";
        const QRectF progress = screens::area(*window, "signInProgress");
        // An item can count as shown while it is still transparent, so its drawn pixels are
        // counted too.
        EXPECT_GT(screens::count(image, progress,
                                 [](const QColor& c) { return c.rgb() != Palette::macBackground().rgb(); }),
                  100)
            << "its progress is drawn";
        const QRectF cancel = screens::area(*window, "cancelButton");
        // From top to bottom the order is buttons, progress, Cancel, window edge; at 640 high the
        // message and the link leave little room for it.
        EXPECT_GT(progress.top(), screens::area(*window, "googleButton").bottom()) << "below the buttons";
        EXPECT_LE(progress.bottom(), cancel.top()) << "above Cancel";
        EXPECT_LE(cancel.bottom(), size.height()) << "Cancel in the window";

        click("cancelButton");
        // Cancel disappears when the attempt is over, so the message, the link and the progress
        // are checked only after that.
        ASSERT_TRUE(waitUntil([&] { return !shows("cancelButton"); }));
        EXPECT_FALSE(shows("errorMessage")) << "the missing browser's word outlived its attempt";
        EXPECT_FALSE(shows("signInLinkRow"));
        EXPECT_FALSE(shows("signInProgress"));
    }
    picture("sign-in-no-browser-cancelled");
    // Lets the abandoned attempts finish after they were cancelled; their late end must not bring
    // the message back.
    browserless.release();
    testing_support::settle(30);
    EXPECT_FALSE(shows("errorMessage"));
}

TEST_F(RootViewTest, TheNoAccountCodeIsSharpAmberOnTheBackground) {
    store().setErrorMessage(std::string(MacSessionStore::noAccountMessage));
    store().setPromptDownloadApp(true);
    store().setState(State::SignedOut);
    const QImage image = picture("sign-in-qr-code");
    const QRectF code = screens::area(*window, "qrCode");
    EXPECT_EQ(code.size(), QSizeF(120, 120));
    // Counts every pixel of the area in the same way as the two colours, so the sum below compares
    // like with like.
    const int all = screens::count(image, code, [](const QColor&) { return true; });
    const int amber = screens::count(image, code, [](const QColor& c) { return c.rgb() == Palette::macAmber().rgb(); });
    const int ground =
        screens::count(image, code, [](const QColor& c) { return c.rgb() == Palette::macBackground().rgb(); });
    // An empty or one-coloured square would fail one of these two: at 120 by 120 pixels each
    // colour needs more than 3600 of 14400.
    EXPECT_GT(amber, all / 4);
    EXPECT_GT(ground, all / 4);
    // Holds only if each pixel is exactly one of the two colours; a single blended one breaks the
    // sum.
    EXPECT_EQ(amber + ground, all) << "no smoothed pixel between module and ground";
    // The message above it, in amber, wrapping over the column.
    EXPECT_GT(screens::count(image, screens::area(*window, "errorMessage"), screens::isAmber), 50);
}

TEST_F(RootViewTest, ASignInThatIsNotRememberedSaysSoInOneLineOnEveryScreen) {
    store().setState(State::SignedOut);
    EXPECT_FALSE(shows("signInNotice"));
    // Set once and left alone, so the second round shows that the notice outlasts the change of
    // screen.
    store().setNotice(std::string(AuthService::notRememberedNotice));
    for (const State state : {State::SignedOut, State::LoggedIn}) {
        store().setState(state);
        // The logged-in screen gets the sample user; the sign-in screen needs none.
        if (state == State::LoggedIn) store().setUser(User::preview());
        picture(state == State::LoggedIn ? "notice-logged-in" : "notice-sign-in");
        EXPECT_TRUE(shows("signInNotice"));
        EXPECT_EQ(text("signInNotice"), AuthService::notRememberedNotice);
        EXPECT_EQ(must("signInNotice")->property("lineCount").toInt(), 1);
        // Below the screen, not over it: the shelves' last row stays readable.
        const QRectF screen = screens::area(*window, "rootScreen");
        const QRectF notice = screens::area(*window, "signInNotice");
        EXPECT_LE(screen.bottom(), notice.top());
        // In a window 800 high the screen keeps at least 740, so the notice takes no more than a
        // narrow strip.
        EXPECT_GE(screen.height(), window->height() - 60);
    }
}

TEST_F(RootViewTest, AFailedCheckWithoutAMessageSaysSomethingWentWrong) {
    // reset() left the message empty, so the view has to supply a text of its own.
    store().setState(State::CheckFailed);
    picture("check-failed-something-went-wrong");
    ASSERT_TRUE(shows("checkFailedMessage"));
    EXPECT_EQ(text("checkFailedMessage"), "Something went wrong.");
    store().setErrorMessage(std::string(MacSessionStore::connectionMessage));
    // Read without waiting and without a change of state: the text follows the store's message at
    // once.
    EXPECT_EQ(text("checkFailedMessage"), MacSessionStore::connectionMessage);
}

TEST_F(RootViewTest, EveryTextOfTheSignInScreenIsInTheOneInterfaceFamily) {
    store().setErrorMessage(std::string("Error signing in with Google"));
    store().setState(State::SignedOut);
    picture("sign-in-one-family");
    const QString family = Fonts::uiFamily();
    ASSERT_FALSE(family.isEmpty());
    for (const char* name : {"tagline", "errorMessage", "appleLabel"}) {
        SCOPED_TRACE(name);
        const QFont font = must(name)->property("font").value<QFont>();
        // QFontInfo tells the family that was really matched, while QFont would only repeat the
        // one asked for.
        EXPECT_EQ(QFontInfo(font).family(), family);
    }
    // The tagline may be bolder than Bold; the button's label must be exactly Medium.
    EXPECT_GE(must("tagline")->property("font").value<QFont>().weight(), QFont::Bold);
    EXPECT_EQ(must("appleLabel")->property("font").value<QFont>().weight(), QFont::Medium);
}

TEST_F(RootViewTest, TheAppleMarkIsSolidLikeTheGoogleMark) {
    store().setState(State::SignedOut);
    const QImage image = picture("sign-in-marks");
    const QRectF mark = screens::area(*window, "appleMark");
    ASSERT_FALSE(mark.isEmpty());
    const int all = screens::count(image, mark, [](const QColor&) { return true; });
    // Dark pixels are the ink here, as the mark is drawn dark on a light button.
    const int ink = screens::count(image, mark, [](const QColor& c) { return qGray(c.rgb()) < 96; });
    // An outline covers about a fifth of its box; the solid mark about half.
    EXPECT_GT(ink, all * 2 / 5) << ink << " of " << all;
}

TEST_F(RootViewTest, AMessageOpensBelowTheTaglineWithoutMovingIt) {
    store().setState(State::SignedOut);
    picture("sign-in-resting");
    const QRectF mark = screens::area(*window, "wordmark");
    const QRectF tagline = screens::area(*window, "tagline");
    // Only the top of this button is expected to change once the message appears.
    const QRectF apple = screens::area(*window, "appleButton");
    store().setErrorMessage(std::string("Error signing in with Google"));
    picture("sign-in-with-message");
    EXPECT_EQ(screens::area(*window, "wordmark"), mark);
    EXPECT_EQ(screens::area(*window, "tagline"), tagline);
    const QRectF message = screens::area(*window, "errorMessage");
    // The buttons move down by the message's height and its spacing of 15: a message 20 high
    // pushes them 35.
    EXPECT_NEAR(screens::area(*window, "appleButton").top() - apple.top(), message.height() + 15, 0.5)
        << "the buttons make room for the message and nothing else moves";
}

TEST_F(RootViewTest, DisabledSignInButtonsStayLegible) {
    store().setState(State::SignedOut);
    store().setIsAuthenticating(true);
    const QImage image = picture("sign-in-disabled");
    const QRectF apple = screens::area(*window, "appleButton");
    const QRectF label = screens::area(*window, "appleLabel");
    // The pill's body beside the label, and the label's darkest ink.
    const QColor body = image.pixelColor(QPoint(int(apple.left() + 30), int(apple.center().y())));
    // Starts at the lightest value, so the first pixel read already replaces it or equals it.
    int darkest = 255;
    for (int y = int(label.top()); y < int(label.bottom()); ++y)
        for (int x = int(label.left()); x < int(label.right()); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    // Turns an sRGB level of 0 to 255 into linear light. The weights of red, green and blue add up
    // to 1, so for a grey this one value is its relative luminance.
    auto luminance = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The WCAG contrast ratio, lighter over darker. White on black gives 1.05 / 0.05 = 21; a body
    // of 200 with ink of 60 gives about 6.6 and would fail the 7 asked for below.
    const double contrast = (luminance(qGray(body.rgb())) + 0.05) / (luminance(darkest) + 0.05);
    EXPECT_GE(contrast, 7.0) << "body " << qGray(body.rgb()) << ", ink " << darkest;
}

TEST_F(RootViewTest, TheFocusRingShowsForTheKeyboardOnlyNotAfterAClick) {
    SessionWorld world;
    checkAccount(world, 200);
    // The menu is opened and used with the mouse, so the last input before the sign-in screen is a
    // click.
    ASSERT_NO_FATAL_FAILURE(openAccountMenu());
    click("signOutMenuItem");  // the mouse leads
    ASSERT_TRUE(waitUntil([&] { return shows("appleButton"); }));
    // The screen that follows gives its first button the focus (as a screen that opens does).
    must("appleButton")->forceActiveFocus();
    ASSERT_TRUE(must("appleButton")->hasActiveFocus());
    // Grown by 4 on each side, because the ring is drawn outside the button's own area.
    const auto ring = [&](const char* name) { return screens::area(*window, name).adjusted(-4, -4, 4, 4); };
    // The button has the focus, as just asserted, so a missing ring is due to the mouse and not to
    // missing focus.
    EXPECT_EQ(screens::count(picture("sign-in-after-click"), ring("appleButton"), screens::isAmber), 0);
    // The first key press moves the focus to the next button and turns the ring on.
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_GT(screens::count(picture("sign-in-after-tab"), ring("googleButton"), screens::isAmber), 100);
}

TEST_F(RootViewTest, RetryIsTheHousePill) {
    store().setState(State::CheckFailed);
    picture("check-failed-pill");
    QQuickItem* retry = must("retryButton");
    EXPECT_EQ(retry->property("cornerRadius").toReal(), retry->height() / 2);
    EXPECT_EQ(text("retryButton"), "Retry");
}

TEST_F(RootViewTest, ALongMessageWrapsAndTheTaglineKeepsToTwoLines) {
    // The spaces make words of 10, 79 and 109 letters. The longer two do not fit in a line of 360,
    // so they must also be broken inside the word.
    store().setErrorMessage(std::string(200, 'w').replace(10, 1, " ").replace(90, 1, " "));
    store().setState(State::SignedOut);
    picture("sign-in-long-message");
    EXPECT_GT(must("errorMessage")->property("lineCount").toInt(), 2);
    // The message may grow downwards but must not widen the column.
    EXPECT_LE(screens::area(*window, "errorMessage").width(), 360);
    EXPECT_LE(must("tagline")->property("lineCount").toInt(), 2);
}

TEST_F(RootViewTest, EveryControlIsReachableByKeyboardAndNamed) {
    store().setIsAuthenticating(false);
    store().setState(State::SignedOut);
    QQuickItem* apple = screens::item(*window, "appleButton");
    QQuickItem* google = screens::item(*window, "googleButton");
    ASSERT_NE(apple, nullptr);
    ASSERT_NE(google, nullptr);
    apple->forceActiveFocus();
    // Tab starts from the focused item, so the next check means something only if this holds.
    ASSERT_EQ(window->activeFocusItem(), apple);
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_EQ(window->activeFocusItem(), google);
    // The focus shows: an amber ring just outside the focused button, none around the other.
    const QImage focused = picture("sign-in-keyboard");
    const auto ring = [&](const char* name) { return screens::area(*window, name).adjusted(-4, -4, 4, 4); };
    EXPECT_GT(screens::count(focused, ring("googleButton"), screens::isAmber), 100);
    // The two buttons are 12 apart and each area grows by 4, so the areas do not overlap and one
    // ring cannot count for both.
    EXPECT_EQ(screens::count(focused, ring("appleButton"), screens::isAmber), 0);

    // Every control of every screen carries a name for assistive technology.
    QAccessible::setActive(true);
    auto checkNamed = [&](const char* screen) {
        QQuickItem* root = screens::item(*window, screen);
        // A fatal failure here returns from the lambda only, so the remaining screens are still
        // checked.
        ASSERT_NE(root, nullptr) << screen;
        std::vector<QQuickItem*> all;
        // A std::function, because the walk calls itself for each child and a plain lambda has no
        // name to do so.
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* at) {
            for (QQuickItem* child : at->childItems()) {
                all.push_back(child);
                collect(child);
            }
        };
        collect(root);
        for (QQuickItem* child : all) {
            // Only what the Tab key can reach and a person can see needs a name; layout items and
            // hidden controls are passed over.
            if (!child->activeFocusOnTab() || !child->isVisible()) continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(child);
            ASSERT_NE(accessible, nullptr);
            EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
                << screen << " " << child->objectName().toStdString();
        }
    };
    // A running attempt adds the Cancel button to the screen, so that control is checked as well.
    store().setIsAuthenticating(true);
    testing_support::settle(50);
    checkNamed("signInScreen");
    store().setIsAuthenticating(false);
    store().setState(State::CheckFailed);
    testing_support::settle(50);
    checkNamed("checkFailedScreen");
    store().setState(State::LoggedIn);
    // Gives the new screen a moment to be built and shown before its items are collected.
    testing_support::settle(50);
    checkNamed("shelvesScreen");
}

// ---------------------------------------------------------------------------------------------
// Against the service double: the states the account check reaches.

struct CheckScreenCase {
    const char* name;
    // The HTTP status with which the double answers the account request.
    int status;
    State state;
    QStringList shown;
    QStringList hidden;
    QString message;  // of the shown message item
};

// Reuses the fixture and its helpers; only the kind of parameter differs from the tests above.
class RootViewAgainstTheServiceTest : public RootViewTest, public ::testing::WithParamInterface<CheckScreenCase> {};

TEST_P(RootViewAgainstTheServiceTest, ShowsWhereTheAccountCheckEnds) {
    const CheckScreenCase& c = GetParam();
    SessionWorld world;
    checkAccount(world, c.status);
    // checkAccount() has waited for the end of the check, so the state is final here. A wrong one
    // stops the test before it compares screens.
    ASSERT_EQ(store().state(), c.state);
    picture(c.name);
    for (const auto& name : c.shown) EXPECT_TRUE(shows(name)) << name.toStdString() << " shows";
    for (const auto& name : c.hidden) EXPECT_FALSE(shows(name)) << name.toStdString() << " is hidden";
    if (!c.message.isEmpty()) {
        // The two screens show the same kind of message in different items, so the state decides
        // which one is read.
        const char* item = c.state == State::CheckFailed ? "checkFailedMessage" : "errorMessage";
        EXPECT_EQ(text(item), c.message);
    }
    if (c.state == State::LoggedIn) {
        // This double has no feed: the shelves' first load fails.
        EXPECT_TRUE(waitUntil([&] { return shows("shelvesError"); }, 15000));
        // The account menu has to work even though the shelves failed to load, as it is the way to
        // sign out.
        ASSERT_NO_FATAL_FAILURE(openAccountMenu());
        // The menu names the signed-in identity (nobody here), never the snapshot's user.
        EXPECT_FALSE(shows("accountName"));
        EXPECT_FALSE(shows("accountEmail"));
        EXPECT_EQ(must("signOutMenuItem")->property("text").toString(), "Sign Out");
        picture(QString::fromLatin1(c.name) + "-menu");
    }
}

// One case for each end of the check: 404 signs out and offers the app's code, 426 signs out with
// a message alone, 503 allows a retry, and 200 opens the shelves.
INSTANTIATE_TEST_SUITE_P(Answers, RootViewAgainstTheServiceTest,
                         ::testing::Values(CheckScreenCase{"double-no-account",
                                                           404,
                                                           State::SignedOut,
                                                           kSignInParts + QStringList{"errorMessage", "qrCode"},
                                                           {"signInProgress"},
                                                           MacSessionStore::noAccountMessage},
                                           CheckScreenCase{"double-outdated",
                                                           426,
                                                           State::SignedOut,
                                                           kSignInParts + QStringList{"errorMessage"},
                                                           {"qrCode"},
                                                           MacSessionStore::updateRequiredMessage},
                                           CheckScreenCase{"double-check-failed",
                                                           503,
                                                           State::CheckFailed,
                                                           {"checkFailedMessage", "retryButton"},
                                                           {"signInScreen"},
                                                           MacSessionStore::connectionMessage},
                                           CheckScreenCase{"double-logged-in",
                                                           200,
                                                           State::LoggedIn,
                                                           {"shelvesScreen", "accountMenuButton"},
                                                           {"signInScreen", "progressScreen"},
                                                           {}}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // Dashes are not allowed in a test name, so they become underscores
                             // as in the state cases above.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(RootViewTest, RetryShowsTheProgressAtOnceThenTheAccount) {
    SessionWorld world;
    checkAccount(world, 503);
    ASSERT_TRUE(shows("retryButton"));
    // The new answer must be in place before the press, or the retry would meet the 503 again.
    world.answerAccount(200, 400);
    press("retryButton");
    // Read straight after the key press, without waiting: the store has to enter Checking within
    // the press itself.
    EXPECT_EQ(store().state(), State::Checking);
    ASSERT_TRUE(waitUntil([&] { return shows("progressScreen"); }));
    picture("retry-progress");
    ASSERT_TRUE(waitUntil([&] { return shows("shelvesScreen"); }));
    // One request from checkAccount() and one from the retry, so the press did not start the check
    // twice.
    EXPECT_EQ(world.accountRequests(), 2);
}

// Retry against a check that fails at once, refused by the service or by a port nobody listens
// on, is seen to run: its progress is drawn for a moment, then the failure is back.
TEST_F(RootViewTest, ARetryThatFailsAtOnceIsSeenToRun) {
    SessionWorld world;
    checkAccount(world, 503);
    for (const auto& [name, failing] : testing_support::failuresAtOnce()) {
        SCOPED_TRACE(name);
        // Sets up this round's way of failing, before the retry that is to meet it.
        failing();
        // The button must be back before each click, since the round before ended with a check
        // that hid it.
        ASSERT_TRUE(waitUntil([&] { return shows("retryButton"); }));
        click("retryButton");
        // Watches from the click for as long as the store is checking. A single picture could miss
        // a progress that shows only for a moment.
        const int drawn = screens::mostDrawnWhile(
            *window, "progressScreen", [&] { return store().state() == State::Checking; },
            [](const QColor& c) { return c.rgb() != Palette::macBackground().rgb(); }, "retry-failing-at-once");
        EXPECT_GT(drawn, 100) << "no sign that it tried";
        ASSERT_TRUE(waitUntil([&] { return shows("retryButton"); }));
        EXPECT_EQ(text("checkFailedMessage"), QString::fromLatin1(MacSessionStore::connectionMessage));
    }
    // One request from the check before the loop and one from the retry that the service answered.
    EXPECT_EQ(world.accountRequests(), 2) << "the refused connection reached nobody";
}

// A check that keeps failing (a kept sign-in of another service, one the service no longer
// takes) is not a dead end: Sign Out beside Retry leads back to the sign-in screen, by mouse
// or keyboard.
TEST_F(RootViewTest, AFailedCheckOffersSignOutBesideRetry) {
    for (bool keyboard : {false, true}) {
        SCOPED_TRACE(keyboard ? "keyboard" : "mouse");
        // Each round gets a new double, so signOuts and the request count start from zero.
        SessionWorld world;
        checkAccount(world, 503);
        ASSERT_TRUE(waitUntil([&] { return shows("checkFailedSignOut"); })) << "only Retry";
        EXPECT_EQ(text("checkFailedSignOut"), "Sign Out");
        const QRectF retry = screens::area(*window, "retryButton");
        const QRectF signOut = screens::area(*window, "checkFailedSignOut");
        // The same vertical centre puts the two in one row, and the next check keeps them from
        // overlapping.
        EXPECT_DOUBLE_EQ(retry.center().y(), signOut.center().y()) << "beside Retry";
        EXPECT_FALSE(retry.intersects(signOut));
        if (!keyboard) picture("check-failed-sign-out");
        if (keyboard) press("checkFailedSignOut");
        else click("checkFailedSignOut");
        ASSERT_TRUE(waitUntil([&] { return shows("signInScreen"); }));
        EXPECT_EQ(world.signOuts, 1);
        // Signing out leaves the count at the one request from checkAccount(), so it did not retry
        // on the way.
        EXPECT_EQ(world.accountRequests(), 1) << "no further check";
        EXPECT_FALSE(shows("errorMessage"));
    }
}

// The account check of a sign-in is still its attempt: its Cancel has the keyboard, and
// Escape ends it there too, letting go of the person the identity service took.
TEST_F(RootViewTest, EscapeCancelsASignInWhoseAccountCheckRuns) {
    SessionWorld world;
    Process::setRuntime(Process::Runtime::local);  // the check talks to the double
    world.answerAccount(200, 3000);
    SessionStoreEnvironment environment = world.environment();
    // The identity step succeeds at once, so the attempt is already in its account check when
    // Cancel is looked for. The lambda captures nothing, so the coroutine cannot outlive anything
    // it needs.
    environment.signIn = [](SignInProvider) -> QCoro::Task<SignInOutcome> {
        co_return SignInOutcome{SignInOutcome::Result::signedIn};
    };
    store().setEnvironment(environment);
    // Started but not awaited: the test has to act while the attempt is still running.
    store().signIn(SignInProvider::google);
    ASSERT_TRUE(waitUntil([&] { return shows("checkCancelButton"); }));
    // The focus may arrive after the button shows, and Escape is of use only once it is there, so
    // it gets its own wait.
    ASSERT_TRUE(waitUntil([&] { return must("checkCancelButton")->hasActiveFocus(); })) << "Cancel lacks the keyboard";
    QTest::keyClick(window, Qt::Key_Escape);
    // Not polled: cancelling must lower the flag within the key press.
    EXPECT_FALSE(store().isAuthenticating()) << "Escape did not cancel";
    ASSERT_TRUE(waitUntil([&] { return shows("signInScreen"); }));
    // The identity step had already succeeded, so cancelling has to undo it with exactly one
    // sign-out.
    EXPECT_EQ(world.signOuts, 1);
}

TEST_F(RootViewTest, SignOutInTheAccountMenuReturnsToTheSignInScreen) {
    SessionWorld world;
    checkAccount(world, 200);
    ASSERT_TRUE(waitUntil([&] { return shows("accountMenuButton"); }));
    // The menu is opened with the keyboard and its item is then clicked, so both kinds of input
    // are used on the way out.
    press("accountMenuButton");  // from the keyboard
    ASSERT_TRUE(waitUntil([&] { return shows("signOutMenuItem"); }));
    click("signOutMenuItem");
    ASSERT_TRUE(waitUntil([&] { return shows("signInScreen"); }));
    // One click must sign out once; the missing message below shows that leaving by choice is not
    // treated as an error.
    EXPECT_EQ(world.signOuts, 1);
    EXPECT_FALSE(shows("errorMessage"));
    picture("signed-out-again");
}

}  // namespace

}  // namespace root_view_tests
