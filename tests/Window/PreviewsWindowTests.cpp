#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QTest>

#include "API/APIClient.hpp"
#include "Config/Process.hpp"
#include "Mac/Screens.hpp"
#include "Mac/Session/MacSessionStore.hpp"
#include "service/IdentityDouble.hpp"
#include "service/ServiceDouble.hpp"
#include "service/TestBrowser.hpp"
#include "support/AppWindow.hpp"
#include "support/WaitUntil.hpp"
#include "Window/DemoService.hpp"

namespace previews_window_tests {

using testing_support::waitUntil;

namespace {

// The application's own window under design-time previews (TAVLIO_RUNTIME=previews), with the
// service double where its requests and sign-ins would go and the test browser where its pages
// would open: the window opens on the sample shelves, and neither receives anything, also when
// the person signs out and in again. One test per process: the shared services live until it
// ends, made under the runtime they were made for.
TEST(PreviewsWindowTest, OpensOnTheSampleShelvesWithoutARequestOrABrowser) {
    Process::setRuntime(Process::Runtime::previews);
    ServiceDouble service;
    ASSERT_TRUE(service.listen());
    IdentityDouble identity{service};
    window_tests::pointTheAppAt(service, identity);
    TestBrowser browser;

    QQmlApplicationEngine engine;
    QQuickWindow* window = testing_support::openAppWindow(engine);
    ASSERT_NE(window, nullptr);
    auto shows = [&](const char* name) { return screens::shows(*window, QString::fromLatin1(name)); };
    auto click = [&](const char* name) {
        const QRectF area = screens::area(*window, QString::fromLatin1(name));
        ASSERT_FALSE(area.isEmpty()) << name;
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, area.center().toPoint());
    };
    // The sample feed: the full sample lesson as the hero, tagged, and the plain one in New Releases.
    auto showsTheSamples = [&] {
        if (!waitUntil([&] { return shows("forYouShelf") && shows("newReleasesShelf"); })) return false;
        const QStringList texts = screens::textsUnder(window->contentItem());
        return texts.contains(QStringLiteral("A Morning at\nthe Bakery")) && texts.contains(QStringLiteral("RECOMMENDED")) &&
               texts.contains(QStringLiteral("Spicy Rice Cakes at Home"));
    };

    ASSERT_TRUE(showsTheSamples()) << "state " << MacSessionStore::shared().stateName().toStdString();
    EXPECT_FALSE(shows("signInScreen"));
    screens::picture(*window, "window-previews");

    // Signed out, the sign-in screen; either of its buttons brings the samples back.
    for (const char* button : {"googleButton", "appleButton"}) {
        SCOPED_TRACE(button);
        click("accountMenuButton");
        ASSERT_TRUE(waitUntil([&] { return shows("signOutMenuItem"); }));
        click("signOutMenuItem");
        ASSERT_TRUE(waitUntil([&] { return shows(button); }));
        click(button);
        ASSERT_TRUE(showsTheSamples()) << "state " << MacSessionStore::shared().stateName().toStdString();
        EXPECT_FALSE(MacSessionStore::shared().isAuthenticating());
    }
    testing_support::settle(300);
    EXPECT_TRUE(service.requests().empty()) << service.requests().front().path.toStdString();
    EXPECT_TRUE(browser.opened.empty()) << browser.opened.front().toString().toStdString();
    APIClient::setShouldUseLocalServer(false);
}

}  // namespace

}  // namespace previews_window_tests
