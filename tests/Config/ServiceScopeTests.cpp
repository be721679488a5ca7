#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include "Config/Constants.hpp"
#include "Config/ServiceScope.hpp"

namespace service_scope_tests {
namespace {

TEST(ServiceScope, TheSuffixNamesTheServersOrigin) {
    struct Case {
        const char* server;
        const char* suffix;
    };
    const Case cases[] = {
        {"", ""},  // the hosted service keeps today's names
        {"http://127.0.0.1:8080", "-http-127.0.0.1-8080"},
        {"http://127.0.0.1:8080/api/v2?x=1", "-http-127.0.0.1-8080"},  // the origin only
        {"http://127.0.0.1:8081", "-http-127.0.0.1-8081"},             // another port, another service
        {"HTTP://LocalHost:9000", "-http-localhost-9000"},
        {"http://localhost", "-http-localhost-80"},
        {"https://dev.example.com", "-https-dev.example.com-443"},
        {"https://dev.example.com:443/", "-https-dev.example.com-443"},
        {"http://[::1]:8080", "-http---1-8080"},
        {"http://user:secret@127.0.0.1:8080", "-http-127.0.0.1-8080"},  // no user information
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.server);
        EXPECT_EQ(ServiceScope::suffixFor(QUrl(QString::fromLatin1(test.server))), QString::fromLatin1(test.suffix));
    }
}

// Entering a developer server's scope moves the data, config and cache folders and the keychain
// item; the hosted service's stay as they were.
TEST(ServiceScope, EnteringAServersScopeMovesFoldersAndKeychainItem) {
    const QString name = QCoreApplication::applicationName();
    const auto locations = {QStandardPaths::AppDataLocation, QStandardPaths::AppConfigLocation,
                            QStandardPaths::CacheLocation};
    std::vector<QString> hosted;
    for (auto location : locations) hosted.push_back(QStandardPaths::writableLocation(location));
    const QString bundle = QString::fromStdString(Constants::bundleIdentifier());

    ServiceScope::enter(QUrl());
    EXPECT_EQ(ServiceScope::suffix(), QString());
    EXPECT_EQ(QCoreApplication::applicationName(), name);
    EXPECT_EQ(ServiceScope::keychainService(), bundle);

    ServiceScope::enter(QUrl(QStringLiteral("http://127.0.0.1:8080")));
    EXPECT_EQ(QCoreApplication::applicationName(), name + "-http-127.0.0.1-8080");
    EXPECT_EQ(ServiceScope::keychainService(), bundle + "-http-127.0.0.1-8080");
    size_t index = 0;
    for (auto location : locations) {
        const QString scoped = QStandardPaths::writableLocation(location);
        EXPECT_NE(scoped, hosted[index]);
        EXPECT_TRUE(scoped.endsWith("-http-127.0.0.1-8080")) << scoped.toStdString();
        ++index;
    }
    // Another server replaces the suffix rather than adding to it.
    ServiceScope::enter(QUrl(QStringLiteral("https://dev.example.com")));
    EXPECT_EQ(QCoreApplication::applicationName(), name + "-https-dev.example.com-443");

    QCoreApplication::setApplicationName(name);
}

// Design-time previews keep what they write under a scope of their own within the service's,
// which no real run's names: the service's suffix with "-previews" added (for the hosted
// service, "-previews" alone: the program's own test, service_scope, sees its folders).
TEST(ServiceScope, ThePreviewsHaveAScopeOfTheirOwn) {
    const QString name = QCoreApplication::applicationName();
    const QString bundle = QString::fromStdString(Constants::bundleIdentifier());
    ServiceScope::enter(QUrl(QStringLiteral("http://127.0.0.1:8080")));
    const QString server = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    ServiceScope::enterPreviews();
    ServiceScope::enterPreviews();  // once only
    EXPECT_EQ(ServiceScope::suffix(), QStringLiteral("-http-127.0.0.1-8080-previews"));
    EXPECT_EQ(QCoreApplication::applicationName(), name + "-http-127.0.0.1-8080-previews");
    EXPECT_EQ(ServiceScope::keychainService(), bundle + "-http-127.0.0.1-8080-previews");
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), server + "-previews");
    for (const char* origin : {"http://previews", "http://127.0.0.1:8080/-previews", "https://x-previews"})
        EXPECT_FALSE(ServiceScope::suffixFor(QUrl(QString::fromLatin1(origin))).endsWith("-previews")) << origin;

    QCoreApplication::setApplicationName(name);
}

}  // namespace
}  // namespace service_scope_tests
