#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "API/APIClient.hpp"
#include "API/ClientEnvironment.hpp"
#include "Mac/App/TavlioMacApp.hpp"
#include "Mac/Screens.hpp"
#include "Mac/Session/MacSessionStore.hpp"
#include "Mac/Session/SessionWorld.hpp"
#include "Foundation/Console.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "Services/AuthService/SystemBrowser.hpp"
#include "service/DemoData.hpp"
#include "service/IdentityDouble.hpp"
#include "service/ServiceDouble.hpp"
#include "Window/DemoService.hpp"
#include "service/TestBrowser.hpp"
#include "support/AppWindow.hpp"
#include "support/WaitUntil.hpp"

namespace sign_in_window_tests {

using State = MacSessionStore::SessionState;
using testing_support::waitUntil;

namespace {

// The application's own window and shared services, pointed at the service double the way the
// demo points them (build settings overridden by the environment), with the system browser
// replaced by the test browser. One test per process: the shared services live until it ends.
// The process starts with an empty home (the test entry gives it one), so no sign-in of an
// earlier run is restored.
TEST(SignInWindowTest, ClickingGoogleInTheWindowSignsInAndShowsTheAccount) {
    ServiceDouble service;
    ASSERT_TRUE(service.listen());
    IdentityDouble identity{service};
    // The demo's feed, pictures and completions, at 100 lessons (the whole feed's shelves are the
    // shelves tests' and the main road's); the account check is this test's own.
    ASSERT_TRUE(DemoData::install(service, QStringLiteral(TAVLIO_SMALL_FIXTURES_DIR)));
    TestBrowser browser;
    int acceptedChecks = 0;
    service.setHandler("GET", "/account", [&](const ServiceDouble::Request& request) {
        const QByteArray bearer = request.header("Authorization");
        const bool valid = bearer.startsWith("Bearer ") && identity.isValidIdToken(QString::fromUtf8(bearer.mid(7)));
        if (valid) ++acceptedChecks;
        return valid ? ServiceDouble::Response::json(SessionWorld::accountBody())
                     : ServiceDouble::Response::json(R"({"message":"Unauthorized"})", 401);
    });
    window_tests::pointTheAppAt(service, identity);

    QQmlApplicationEngine engine;
    QQuickWindow* window = testing_support::openAppWindow(engine);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screens::shows(*window, "googleButton"); }));
    screens::picture(*window, "window-sign-in");

    const QRectF google = screens::area(*window, "googleButton");
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, google.center().toPoint());
    EXPECT_TRUE(MacSessionStore::shared().isAuthenticating());

    ASSERT_TRUE(waitUntil([&] { return screens::shows(*window, "shelvesScreen"); }, 20000))
        << "state " << MacSessionStore::shared().stateName().toStdString();
    EXPECT_FALSE(MacSessionStore::shared().isAuthenticating());
    EXPECT_FALSE(AuthService::shared().isAuthenticating());
    EXPECT_EQ(MacSessionStore::shared().state(), State::LoggedIn);
    // The account menu names the identity that signed in, not the account snapshot's user.
    const QRectF menu = screens::area(*window, "accountMenuButton");
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, menu.center().toPoint());
    ASSERT_TRUE(waitUntil([&] { return screens::shows(*window, "signOutMenuItem"); }));
    EXPECT_EQ(screens::text(*window, "accountName"), "Grace Hopper");
    EXPECT_EQ(screens::text(*window, "accountEmail"), "grace@example.com");
    screens::picture(*window, "window-account-menu");
    QTest::keyClick(window, Qt::Key_Escape);

    // The shelves, and a lesson's completions from its card.
    ASSERT_TRUE(waitUntil([&] { return screens::shows(*window, "forYouShelf"); }, testing_support::kSmallFeedMs));
    ASSERT_TRUE(waitUntil([&] { return !screens::shows(*window, "signOutMenuItem"); }));
    QQuickItem* completers = nullptr;
    std::function<void(QQuickItem*)> findShown = [&](QQuickItem* at) {
        for (QQuickItem* child : at->childItems()) {
            if (completers || !child->isVisible()) continue;
            if (child->objectName() == QLatin1String("completersButton")) completers = child;
            else findShown(child);
        }
    };
    ASSERT_TRUE(waitUntil([&] {
        findShown(window->contentItem());
        return completers != nullptr;
    }));
    testing_support::settle(1500);  // the thumbnails in view arrive
    screens::picture(*window, "window-shelves");
    const QPointF centre = completers->mapToScene(QPointF(completers->width() / 2, completers->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    ASSERT_TRUE(waitUntil([&] { return screens::shows(*window, "completionRow0"); }, 10000));
    screens::picture(*window, "window-completions");
    EXPECT_EQ(acceptedChecks, 1);
    EXPECT_EQ(browser.opened.size(), 1u) << "one page opened in the browser";
    EXPECT_EQ(identity.googleExchanges.size(), 1u);
    screens::picture(*window, "window-logged-in");

    APIClient::setShouldUseLocalServer(false);
}


// The application's window over the demo double with the small feed, the account check
// answering every valid token, for the tests below.
struct DemoWindow {
    ServiceDouble service;
    std::unique_ptr<IdentityDouble> identity;
    QQmlApplicationEngine* engine = nullptr;
    QQuickWindow* window = nullptr;
    std::vector<std::string> console;

    // Starts the double and the window; false (with a failure) when either did not come up.
    // Given a sign-in setting, the build has it empty.
    bool open(const char* emptiedSetting = nullptr) {
        Console::setSink([this](std::string_view line) { console.emplace_back(line); });
        if (!service.listen()) return false;
        identity = std::make_unique<IdentityDouble>(service);
        if (!window_tests::serveTheDemo(service, *identity)) return false;
        if (emptiedSetting) qputenv(emptiedSetting, "");

        engine = new QQmlApplicationEngine;
        window = testing_support::openAppWindow(*engine);
        return window && waitUntil([&] { return screens::shows(*window, "googleButton"); });
    }

    ~DemoWindow() {
        Console::setSink({});
        APIClient::setShouldUseLocalServer(false);
        delete engine;
    }

    bool shows(const char* name) { return screens::shows(*window, QString::fromLatin1(name)); }
    void click(const char* name) {
        const QRectF area = screens::area(*window, QString::fromLatin1(name));
        ASSERT_FALSE(area.isEmpty()) << name;
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, area.center().toPoint());
    }
    QQuickItem* item(const char* name) { return screens::item(*window, QString::fromLatin1(name)); }
    bool printed(const QString& text) const {
        for (const auto& line : console)
            if (QString::fromStdString(line).contains(text)) return true;
        return false;
    }
};

// No web browser on the machine: xdg-open (xdg-utils' own, with no desktop and a BROWSER that
// does not exist) prints "no method available" and fails after the application's call has
// returned. The window says so and shows the sign-in page's address with Copy link; the
// sign-in still waits, so the address pasted into a browser elsewhere signs the person in. The
// address never reaches the console.
TEST(SignInWindowTest, WithoutABrowserTheWindowSaysSoAndTheCopiedLinkStillSignsIn) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        << "xdg-open is part of xdg-utils (scripts/install-deps.sh)";
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"}) qunsetenv(name);
    qputenv("BROWSER", "/nonexistent/tavlio-test-browser");
    ASSERT_TRUE(SystemBrowser::install());
    DemoWindow demo;
    ASSERT_TRUE(demo.open());
    // The smallest window, whose menu bar leaves the screen the least room below the link.
    const QSize smallest = demo.window->minimumSize();
    demo.window->resize(smallest);
    ASSERT_TRUE(waitUntil([&] { return demo.window->size() == smallest; }));

    demo.click("googleButton");
    ASSERT_TRUE(waitUntil([&] { return demo.shows("copyLinkButton"); }, 20000)) << "no word of the missing browser";
    testing_support::settle(100);
    const QRectF cancel = screens::area(*demo.window, "cancelButton");
    EXPECT_LE(cancel.bottom() + 3, smallest.height()) << "Cancel and its ring leave the window at " << cancel.bottom();
    EXPECT_GE(screens::area(*demo.window, "wordmark").top(), 28) << "the wordmark went under the menu bar";
    EXPECT_EQ(screens::text(*demo.window, "errorMessage"), QString::fromLatin1(AuthService::noBrowserMessage));
    EXPECT_TRUE(demo.shows("signInLink"));
    EXPECT_TRUE(demo.shows("cancelButton")) << "the sign-in still waits";
    EXPECT_TRUE(MacSessionStore::shared().isAuthenticating());
    screens::picture(*demo.window, "window-sign-in-no-browser");

    QGuiApplication::clipboard()->clear();
    demo.click("copyLinkButton");
    const QString link = QGuiApplication::clipboard()->text();
    ASSERT_TRUE(link.startsWith(demo.identity->googleAuthorizeUrl().toString())) << link.toStdString();
    EXPECT_EQ(screens::text(*demo.window, "signInLink"), link);
    EXPECT_EQ(screens::text(*demo.window, "copyLinkButton"), QStringLiteral("Copied"));
    EXPECT_FALSE(demo.printed(link));
    EXPECT_FALSE(demo.printed(QUrl(link).query())) << "the page's query was printed";

    // A browser the person opens themselves.
    TestBrowser browser;
    browser.open(QUrl(link));
    ASSERT_TRUE(waitUntil([&] { return demo.shows("shelvesScreen"); }, 20000))
        << "state " << MacSessionStore::shared().stateName().toStdString();
    EXPECT_EQ(demo.identity->googleExchanges.size(), 1u);
}


// A build with no Google client (TAVLIO_GOOGLE_CLIENT_ID empty): Continue with Google opens no
// browser, and the window says that this build has no client for it.
TEST(SignInWindowTest, WithoutAGoogleClientTheWindowSaysSoAndOpensNoBrowser) {
    ServiceDouble service;
    ASSERT_TRUE(service.listen());
    IdentityDouble identity{service};
    window_tests::pointTheAppAt(service, identity);
    qputenv("TAVLIO_GOOGLE_CLIENT_ID", "");
    TestBrowser browser;
    QQmlApplicationEngine engine;
    QQuickWindow* window = testing_support::openAppWindow(engine);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screens::shows(*window, "googleButton"); }));

    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      screens::area(*window, "googleButton").center().toPoint());
    ASSERT_TRUE(waitUntil([&] { return screens::shows(*window, "errorMessage"); }));
    EXPECT_EQ(screens::text(*window, "errorMessage"), QString::fromLatin1(AuthService::noGoogleClientMessage));
    testing_support::settle(300);
    EXPECT_TRUE(browser.opened.empty()) << browser.opened.front().toString().toStdString();
    EXPECT_FALSE(MacSessionStore::shared().isAuthenticating());
    screens::picture(*window, "window-sign-in-no-google-client");
    APIClient::setShouldUseLocalServer(false);
}


// A build with no key for the identity service (TAVLIO_IDENTITY_API_KEY empty): neither Continue
// with Apple nor Continue with Google opens a browser, and the window says why nobody can sign in.
TEST(SignInWindowTest, WithoutAnIdentityKeyTheWindowSaysSoAndOpensNoBrowser) {
    DemoWindow demo;
    ASSERT_TRUE(demo.open("TAVLIO_IDENTITY_API_KEY"));
    TestBrowser browser;
    long refusals = 0;
    for (const char* button : {"appleButton", "googleButton"}) {
        SCOPED_TRACE(button);
        demo.click(button);
        EXPECT_TRUE(waitUntil([&] { return demo.shows("errorMessage"); }, 20000));
        EXPECT_EQ(screens::text(*demo.window, "errorMessage").toStdString(), AuthService::noIdentityServiceMessage);
        EXPECT_FALSE(MacSessionStore::shared().isAuthenticating());
        // Each press is refused anew, aloud.
        EXPECT_EQ(std::count_if(demo.console.begin(), demo.console.end(),
                                [](const std::string& line) {
                                    return line.starts_with("Signing in needs the identity service");
                                }),
                  ++refusals);
        testing_support::settle(300);
        EXPECT_TRUE(browser.opened.empty()) << browser.opened.front().toString().toStdString();
    }
    screens::picture(*demo.window, "window-sign-in-no-identity-key");
}


// The keyboard alone. The screen shows with its Apple button focused, and Return presses it;
// while the sign-in waits in the browser Cancel has the focus, and Escape (or Return on Cancel)
// ends it, the focus back on the button that started it; Tab then reaches Google and Enter
// presses it.
TEST(SignInWindowTest, ReturnPressesTheFocusedButtonAndEscapeCancelsTheSignIn) {
    DemoWindow demo;
    ASSERT_TRUE(demo.open());
    TestBrowser browser;
    browser.follows = false;  // the person never finishes in the browser
    auto focused = [&](const char* name) {
        QQuickItem* item = demo.item(name);
        return item && item->hasActiveFocus();
    };
    auto startsWith = [&](Qt::Key key) {
        const size_t opened = browser.opened.size();
        QTest::keyClick(demo.window, key);
        return waitUntil([&] { return browser.opened.size() == opened + 1; }) &&
               MacSessionStore::shared().isAuthenticating();
    };
    auto endsWith = [&](Qt::Key key) {
        QTest::keyClick(demo.window, key);
        return waitUntil([&] { return !MacSessionStore::shared().isAuthenticating(); }) &&
               !AuthService::shared().isAuthenticating() && MacSessionStore::shared().state() == State::SignedOut;
    };

    ASSERT_TRUE(waitUntil([&] { return focused("appleButton"); })) << "the screen shows with no button focused";
    ASSERT_TRUE(startsWith(Qt::Key_Return)) << "Return pressed nothing";
    ASSERT_TRUE(waitUntil([&] { return focused("cancelButton"); }));
    screens::picture(*demo.window, "window-sign-in-keyboard-waiting");
    ASSERT_TRUE(endsWith(Qt::Key_Escape)) << "Escape did not cancel the sign-in";
    EXPECT_FALSE(demo.shows("cancelButton"));
    ASSERT_TRUE(waitUntil([&] { return focused("appleButton"); }));

    ASSERT_TRUE(startsWith(Qt::Key_Return));
    ASSERT_TRUE(waitUntil([&] { return focused("cancelButton"); }));
    ASSERT_TRUE(endsWith(Qt::Key_Return)) << "Return on Cancel did not cancel";

    ASSERT_TRUE(waitUntil([&] { return focused("appleButton"); }));
    QTest::keyClick(demo.window, Qt::Key_Tab);
    ASSERT_TRUE(focused("googleButton"));
    ASSERT_TRUE(startsWith(Qt::Key_Enter));
    EXPECT_TRUE(demo.shows("cancelButton"));
    ASSERT_TRUE(endsWith(Qt::Key_Escape));
    ASSERT_TRUE(waitUntil([&] { return focused("googleButton"); }));

    // Escape with no sign-in running changes nothing.
    QTest::keyClick(demo.window, Qt::Key_Escape);
    EXPECT_EQ(MacSessionStore::shared().state(), State::SignedOut);
    EXPECT_EQ(browser.opened.size(), 3u);
}

}  // namespace

}  // namespace sign_in_window_tests
