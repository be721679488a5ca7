#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "Foundation/Console.hpp"
#include "Integrations/SingleInstance.hpp"
#include "Integrations/WebAuthSession.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/WaitUntil.hpp"

using testing_support::settle;
using testing_support::waitUntil;

namespace {

struct Outcome {
    int calls = 0;
    std::optional<QUrl> url;
    std::optional<WebAuthSessionError> error;
};

class WebAuthSessionTest : public ::testing::Test {
protected:
    std::unique_ptr<WebAuthSession> makeSession(bool browserOpens = true) {
        return std::make_unique<WebAuthSession>(
            QUrl("https://appleid.example/auth/authorize"), QStringLiteral("tavlio"),
            [](const QUrl& url) { return QUrlQuery(url).queryItemValue("state") == "S-1"; },
            [this](std::optional<QUrl> url, std::optional<WebAuthSessionError> error) {
                ++outcome.calls;
                outcome.url = url;
                outcome.error = error;
            },
            [this, browserOpens](const QUrl& url) {
                opened.push_back(url);
                return browserOpens;
            });
    }

    Outcome outcome;
    std::vector<QUrl> opened;
};

TEST_F(WebAuthSessionTest, TheWaitingSessionTakesItsOwnCallbackOnce) {
    auto session = makeSession();
    ASSERT_TRUE(session->start());
    EXPECT_EQ(opened.size(), 1u);
    const QUrl callback("tavlio://auth/apple/callback?state=S-1&id_token=aaaa.bbbb.cccc");
    EXPECT_TRUE(WebAuthSession::deliver(callback));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.url, callback);
    EXPECT_FALSE(outcome.error);
    EXPECT_FALSE(WebAuthSession::deliver(callback)) << "a second delivery is a replay";
    EXPECT_EQ(outcome.calls, 1);
}

TEST_F(WebAuthSessionTest, ForeignCallbacksChangeNothing) {
    ConsoleCapture console;
    const QUrl forged("tavlio://auth/apple/callback?state=S-1&id_token=forged.token.value");
    EXPECT_FALSE(WebAuthSession::deliver(forged)) << "nobody waits";

    auto session = makeSession();
    ASSERT_TRUE(session->start());
    for (const char* text : {"tavlio://auth/apple/callback?state=S-2&id_token=other.token.value",
                             "tavlio://auth/apple/callback?id_token=stateless.token.value",
                             "tavlio://auth/apple/callback?error=user_cancelled_authorize",
                             "other://auth/apple/callback?state=S-1&id_token=wrong.scheme.value"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(WebAuthSession::deliver(QUrl(text)));
        EXPECT_TRUE(session->isWaiting());
        EXPECT_EQ(outcome.calls, 0);
    }
    for (const auto& line : console.lines) EXPECT_EQ(line.find("token.value"), std::string::npos) << line;
}

TEST_F(WebAuthSessionTest, CancellingEndsWithCodeOne) {
    auto session = makeSession();
    ASSERT_TRUE(session->start());
    session->cancel();
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), WebAuthSessionError::canceledLogin);
    EXPECT_EQ(outcome.error->domain(), WebAuthSessionError::errorDomain);
    session->cancel();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(WebAuthSession::deliver(QUrl("tavlio://x?state=S-1")));
}

TEST_F(WebAuthSessionTest, APageThatCannotBeOpenedEndsTheSessionAtOnce) {
    auto session = makeSession(false);
    EXPECT_FALSE(session->start());
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), WebAuthSessionError::presentationContextNotProvided);
    EXPECT_FALSE(session->isWaiting());
}

TEST_F(WebAuthSessionTest, ADestroyedSessionNoLongerWaits) {
    {
        auto session = makeSession();
        ASSERT_TRUE(session->start());
    }
    EXPECT_FALSE(WebAuthSession::deliver(QUrl("tavlio://x?state=S-1")));
    EXPECT_EQ(outcome.calls, 0);
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path() const { return folder.filePath("tavlio-test.socket"); }
    QTemporaryDir folder;
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsCallbackToTheRunningInstance) {
    SingleInstance::Server server;
    ASSERT_TRUE(server.listen(path()));
    std::vector<QUrl> received;
    QObject::connect(&server, &SingleInstance::Server::received, [&](const QUrl& url) { received.push_back(url); });

    const QStringList arguments{"tavlio", "--flag", "tavlio://auth/apple/callback?state=S&id_token=a.b.c"};
    const auto callback = SingleInstance::callbackArgument(arguments);
    ASSERT_TRUE(callback);
    bool forwarded = false;
    QMetaObject::invokeMethod(
        &server, [&] { forwarded = SingleInstance::forward(*callback, path(), 500); }, Qt::QueuedConnection);
    // forward() blocks like the second process would; the server answers from the event loop.
    ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received[0], *callback);
    EXPECT_FALSE(SingleInstance::callbackArgument({"tavlio", "https://example.com"}));
}

TEST_F(SingleInstanceTest, TheServerTakesOnlyCallbacksOfItsScheme) {
    SingleInstance::Server server;
    ASSERT_TRUE(server.listen(path()));
    std::vector<QUrl> received;
    QObject::connect(&server, &SingleInstance::Server::received, [&](const QUrl& url) { received.push_back(url); });
    for (const QByteArray& message :
         {QByteArray("https://example.com/?state=S\n"), QByteArray("not a url at all\n"), QByteArray(70 * 1024, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(path());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(message);
        socket.flush();
        settle(100);
    }
    EXPECT_TRUE(received.empty());
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedInstanceIsReplacedButARunningOneIsNot) {
    {
        QFile stale(path());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));  // a leftover file nobody answers on
    }
    SingleInstance::Server first;
    EXPECT_TRUE(first.listen(path()));
    SingleInstance::Server second;
    EXPECT_FALSE(second.listen(path()));
}

TEST_F(SingleInstanceTest, TheSocketLivesInAPrivateRuntimeFolder) {
    const QString socket = SingleInstance::socketPath();
    ASSERT_FALSE(socket.isEmpty());
    const QFileInfo folder(QFileInfo(socket).path());
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
}

}  // namespace
