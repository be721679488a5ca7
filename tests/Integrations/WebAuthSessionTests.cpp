#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "Foundation/Console.hpp"
#include "Integrations/SingleInstance.hpp"
#include "Integrations/WebAuthSession.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/WaitUntil.hpp"

namespace web_auth_session_tests {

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
    std::unique_ptr<WebAuthSession> makeSession(bool browserOpens = true,
                                                QUrl page = QUrl("https://appleid.example/auth/authorize")) {
        return std::make_unique<WebAuthSession>(std::move(page), QStringLiteral("tavlio"),
                                                [this, browserOpens](const QUrl& url) {
                                                    opened.push_back(url);
                                                    return browserOpens;
                                                });
    }
    // Starts the session and records its answer when it comes.
    void start(WebAuthSession& session) {
        running.push_back([](WebAuthSession& s, Outcome& out) -> QCoro::Task<void> {
            const WebAuthSession::Answer answer = co_await s.start();
            ++out.calls;
            out.url = answer.callbackUrl;
            out.error = answer.error;
        }(session, outcome));
    }
    bool answered(int calls = 1) {
        return waitUntil([&] { return outcome.calls >= calls; }) && outcome.calls == calls;
    }

    Outcome outcome;
    std::vector<QUrl> opened;
    std::vector<QCoro::Task<void>> running;
};

TEST_F(WebAuthSessionTest, TheWaitingSessionTakesACallbackOnce) {
    auto session = makeSession();
    start(*session);
    EXPECT_TRUE(session->isWaiting());
    EXPECT_EQ(opened.size(), 1u);
    const QUrl callback("tavlio://auth/apple/callback?state=S-1&id_token=aaaa.bbbb.cccc");
    EXPECT_TRUE(WebAuthSession::deliver(callback));
    ASSERT_TRUE(answered());
    EXPECT_EQ(outcome.url, callback);
    EXPECT_FALSE(outcome.error);
    EXPECT_FALSE(WebAuthSession::deliver(callback)) << "a second delivery is a replay";
    settle(50);
    EXPECT_EQ(outcome.calls, 1);
}

// Offered to whichever session waits (as a launch does once no sign-in claimed it as its own), the
// session does not judge a callback's state: the sign-in does, so that a callback that is not its
// own ends the attempt as a mismatch instead of leaving it waiting.
TEST_F(WebAuthSessionTest, AnyCallbackOfItsSchemeEndsTheWaitingSessionOnce) {
    ConsoleCapture console;
    const QUrl forged("tavlio://auth/apple/callback?state=S-1&id_token=forged.token.value");
    EXPECT_FALSE(WebAuthSession::deliver(forged)) << "nobody waits";

    auto session = makeSession();
    start(*session);
    EXPECT_FALSE(WebAuthSession::deliver(QUrl("other://auth/apple/callback?state=S-1&id_token=wrong.scheme.value")));
    EXPECT_TRUE(session->isWaiting());

    const QUrl stateless("tavlio://auth/apple/callback?error=user_cancelled_authorize");
    EXPECT_TRUE(WebAuthSession::deliver(stateless));
    EXPECT_FALSE(session->isWaiting());
    ASSERT_TRUE(answered());
    EXPECT_EQ(outcome.url, stateless);
    EXPECT_FALSE(WebAuthSession::deliver(QUrl("tavlio://auth/apple/callback?state=S-2&id_token=other.token.value")));
    for (const auto& line : console.lines) EXPECT_EQ(line.find("token.value"), std::string::npos) << line;
}

// Asked whether a callback is its own, a waiting session takes it only when it carries the state
// its page sent, read as the sign-in reads it (the first item with a value); any other it leaves
// without a word, still waiting, for the launch to offer it to whichever session waits.
TEST_F(WebAuthSessionTest, AskedForItsOwnAnswerASessionTakesOnlyTheCallbackOfItsPagesState) {
    using Claim = WebAuthSession::Claim;
    struct Case {
        const char* name;
        QString page;
        QString callback;
        bool own;
    };
    const QString page = "https://appleid.example/auth/authorize?client_id=c&state=S-1";
    const Case cases[] = {
        {"its state", page, "tavlio://auth/apple/callback?state=S-1&id_token=own.token.value", true},
        {"its state, first of two", page, "tavlio://cb?state=S-1&state=S-2&id_token=own.token.value", true},
        {"its state after one without a value", page, "tavlio://cb?state&state=S-1", true},
        {"its state encoded", page, "tavlio://cb?st%61te=S%2D1", true},
        {"another state", page, "tavlio://auth/apple/callback?state=S-2&id_token=other.token.value", false},
        {"another state first", page, "tavlio://cb?state=S-2&state=S-1&id_token=other.token.value", false},
        {"its state in other letters", page, "tavlio://cb?state=s-1&id_token=other.token.value", false},
        {"its state as a prefix", page, "tavlio://cb?state=S-10&id_token=other.token.value", false},
        {"no state", page, "tavlio://auth/apple/callback?id_token=other.token.value", false},
        {"an empty state", page, "tavlio://cb?state=&id_token=other.token.value", false},
        {"its state in the fragment", page, "tavlio://cb#state=S-1", false},
        {"a page without a state", "https://appleid.example/auth/authorize", "tavlio://cb?state=", false},
        {"a page with an empty state", "https://appleid.example/auth/authorize?state=", "tavlio://cb?state=", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcome = {};
        ConsoleCapture console;
        auto session = makeSession(true, QUrl(c.page));
        start(*session);
        const QUrl callback(c.callback);
        EXPECT_EQ(WebAuthSession::deliver(callback, Claim::ifOwnState), c.own);
        if (!c.own) {
            EXPECT_TRUE(session->isWaiting());
            EXPECT_TRUE(console.lines.empty()) << console.lines.front();
            EXPECT_TRUE(WebAuthSession::deliver(callback, Claim::ifWaiting)) << "taken as any waiting session's";
        }
        ASSERT_TRUE(answered());
        EXPECT_EQ(outcome.url, callback);
    }
    // With no session waiting, the question is answered without a word too.
    ConsoleCapture console;
    EXPECT_FALSE(WebAuthSession::deliver(QUrl("tavlio://cb?state=S-1"), Claim::ifOwnState));
    EXPECT_TRUE(console.lines.empty()) << console.lines.front();
}

// Only the callback a waiting sign-in takes holds secrets: links that nobody takes register
// nothing, however many come, so the lines after them stay as written; the taken callback's
// tokens are masked in every later line, and a bare "tavlio:" taken masks no word.
TEST_F(WebAuthSessionTest, OnlyTheTakenCallbacksTokensAreMaskedInLaterLines) {
    ConsoleCapture console;
    const std::string ordinary = "Refused a tavlio: link with ordinary words";
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(WebAuthSession::deliver(
            QUrl(QStringLiteral("tavlio://cb?id_token=Refused&code=ordinary&user=words&n%1_token=link").arg(i))));
    EXPECT_FALSE(WebAuthSession::deliver(QUrl(QStringLiteral("tavlio:"))));
    Console::print(ordinary);
    EXPECT_EQ(console.lines.back(), ordinary);

    auto session = makeSession();
    start(*session);
    EXPECT_TRUE(WebAuthSession::deliver(
        QUrl("tavlio://auth/apple/callback?state=S-1&id_token=taken.id.token&code=taken-code&refresh_token=")));
    ASSERT_TRUE(answered());
    Console::print("id taken.id.token, code taken-code; " + ordinary);
    EXPECT_EQ(console.lines.back(), "id <redacted>, code <redacted>; " + ordinary);

    auto bare = makeSession();
    start(*bare);
    EXPECT_TRUE(WebAuthSession::deliver(QUrl(QStringLiteral("tavlio:"))));
    ASSERT_TRUE(answered(2));
    Console::print(ordinary);
    EXPECT_EQ(console.lines.back(), ordinary);
}

// A taken callback holds a fixed few of the console's slots, whatever its query holds besides: a
// link of thousands of token-named items, each name given again and again, registers as many
// secrets as one with the sign-in's own items alone, and the values the sign-in reads (the first
// of each name) are masked. The next callback taken takes the slots over, and they are emptied
// once no answer of theirs is left.
TEST_F(WebAuthSessionTest, ACallbackHoldsAFixedFewSecretsWhileItsAnswerLives) {
    ConsoleCapture console;
    const std::size_t before = Console::registeredSecrets();
    const QString plain =
        "tavlio://auth/apple/callback?state=S-1&id_token=plain.id.token&code=plain-code&user=plain-user";
    QString crowded = "tavlio://auth/apple/callback?state=S-1&id_token=read.id.token&code=read-code&user=read-user";
    for (int i = 0; crowded.size() < 60 * 1024; ++i)
        crowded +=
            QStringLiteral("&n%1_token=item-%1&id_token=later-id-%1&code=later-code-%1&user=later-user-%1").arg(i);

    auto first = makeSession();
    start(*first);
    ASSERT_TRUE(WebAuthSession::deliver(QUrl(plain)));
    ASSERT_TRUE(answered());
    const std::size_t taken = Console::registeredSecrets();
    EXPECT_GT(taken, before);
    EXPECT_LE(taken, before + 5);

    auto second = makeSession();
    start(*second);
    ASSERT_TRUE(WebAuthSession::deliver(QUrl(crowded)));
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(Console::registeredSecrets(), taken);
    const auto read = WebAuthSession::queryItems(QUrl(crowded));
    EXPECT_EQ(read.at("id_token"), "read.id.token");
    EXPECT_EQ(read.at("user"), "read-user");
    Console::print("id read.id.token, code read-code, user read-user");
    EXPECT_EQ(console.lines.back(), "id <redacted>, code <redacted>, user <redacted>");

    first.reset();  // its callback's slots were taken over: they stay the second's
    EXPECT_EQ(Console::registeredSecrets(), taken);
    Console::print("id read.id.token");
    EXPECT_EQ(console.lines.back(), "id <redacted>");
    second.reset();  // the last of its answers
    EXPECT_EQ(Console::registeredSecrets(), before);
}

TEST_F(WebAuthSessionTest, CancellingEndsWithCodeOne) {
    auto session = makeSession();
    start(*session);
    session->cancel();
    ASSERT_TRUE(answered());
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), WebAuthSessionError::canceledLogin);
    EXPECT_EQ(outcome.error->domain(), WebAuthSessionError::errorDomain);
    session->cancel();
    EXPECT_FALSE(WebAuthSession::deliver(QUrl("tavlio://x?state=S-1")));
    settle(50);
    EXPECT_EQ(outcome.calls, 1);
}

TEST_F(WebAuthSessionTest, APageThatCannotBeOpenedEndsTheSessionAtOnce) {
    auto session = makeSession(false);
    start(*session);
    EXPECT_EQ(outcome.calls, 1) << "answered without waiting";
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), WebAuthSessionError::presentationContextNotProvided);
    EXPECT_TRUE(outcome.error->isNoBrowser());
    EXPECT_FALSE(session->isWaiting());
}

TEST_F(WebAuthSessionTest, ASecondSessionWhileOneWaitsEndsAtOnceAndASessionStartsOnce) {
    auto first = makeSession();
    start(*first);
    auto second = makeSession();
    start(*second);
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), WebAuthSessionError::presentationContextNotProvided);
    EXPECT_FALSE(outcome.error->isNoBrowser());
    EXPECT_TRUE(first->isWaiting());
    EXPECT_EQ(opened.size(), 1u);
    start(*first);
    EXPECT_EQ(outcome.calls, 2) << "a session starts once";
    first->cancel();
    ASSERT_TRUE(answered(3));
}

TEST_F(WebAuthSessionTest, ADestroyedSessionNoLongerWaits) {
    {
        auto session = makeSession();
        // What waited for the destroyed session is never answered: its coroutine stays suspended
        // for good, and so is never freed (the app destroys a waiting session only as it exits).
        // The leak check at the test process's exit is told so, whoever starts it.
#if defined(__SANITIZE_ADDRESS__)
        const __lsan::ScopedDisabler leftWaiting;
#endif
        start(*session);
    }
    EXPECT_FALSE(WebAuthSession::deliver(QUrl("tavlio://x?state=S-1")));
    settle(50);
    EXPECT_EQ(outcome.calls, 0);
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path() const { return folder.filePath("tavlio-test.socket"); }
    // An instance whose sign-in waits for every link it is given; they are kept in received.
    SingleInstance::Server::Taker takingInto(std::vector<QUrl>& received) {
        return [&received](const QUrl& url, WebAuthSession::Claim) {
            received.push_back(url);
            return true;
        };
    }
    QTemporaryDir folder;
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsCallbackToTheRunningInstance) {
    std::vector<QUrl> received;
    SingleInstance::Server server(QStringLiteral("tavlio"), takingInto(received));
    ASSERT_TRUE(server.listen(path()));

    const QStringList arguments{"tavlio", "--flag", "tavlio://auth/apple/callback?state=S&id_token=a.b.c"};
    const auto link = SingleInstance::linkArgument(arguments);
    ASSERT_TRUE(link);
    bool forwarded = false;
    QMetaObject::invokeMethod(
        &server, [&] { forwarded = SingleInstance::forward(QUrl(*link), path(), 500); }, Qt::QueuedConnection);
    // forward() blocks like the second process would; the server answers from the event loop.
    ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received[0], QUrl(*link));
    EXPECT_FALSE(SingleInstance::linkArgument({"tavlio", "https://example.com"}));
}

// A second launch runs apart from the running apps: here a thread of its own, whose blocking
// hand-over the servers answer from this thread's event loop.
SingleInstance::Handover fromAnotherLaunch(const std::function<SingleInstance::Handover()>& launch) {
    SingleInstance::Handover handover;
    std::atomic<bool> done = false;
    std::thread thread([&] {
        handover = launch();
        done = true;
    });
    waitUntil([&] { return done.load(); }, 20000);
    thread.join();
    return handover;
}

SingleInstance::Handover handOverFromAnotherLaunch(const QString& link, const QString& path) {
    return fromAnotherLaunch([&] { return SingleInstance::handOver(link, path, 2000); });
}

// Whatever follows "tavlio:" on the command line is a link, and it reaches the running app, which
// refuses what it cannot use and says so, without the link's query, and answers that it did not
// take it; only a link the app could never take (over the socket's 64 KiB) stays with the second
// launch, which then fails saying why.
TEST_F(SingleInstanceTest, EveryLinkReachesTheRunningAppWhichRefusesWhatItCannotUse) {
    using Outcome = SingleInstance::Handover::Outcome;
    struct Case {
        const char* name;
        QString link;
        Outcome outcome;
        bool usable;
    };
    const QString query = "?state=S-7&id_token=hidden-token-value";
    const Case cases[] = {
        {"a callback", "tavlio://auth/apple/callback" + query, Outcome::taken, true},
        {"the scheme in capitals", "TAVLIO://auth/apple/callback" + query, Outcome::taken, true},
        {"a bad escape", "tavlio://auth/apple/callback" + query + "%zz", Outcome::refused, false},
        {"a space", "tavlio://auth/apple/callback" + query + " more", Outcome::refused, false},
        {"a raw line break", "tavlio://auth/apple/callback" + query + "\nmore", Outcome::refused, false},
        {"a backslash", "tavlio://auth/apple\\callback" + query, Outcome::refused, false},
        {"over 64 KiB", "tavlio://auth/apple/callback" + query + QString(70 * 1024, 'a'), Outcome::failed, false},
    };
    std::vector<QUrl> received;
    SingleInstance::Server server(QStringLiteral("tavlio"), takingInto(received));
    ASSERT_TRUE(server.listen(path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto link = SingleInstance::linkArgument({"tavlio", c.link});
        ASSERT_TRUE(link);
        EXPECT_EQ(*link, c.link);
        received.clear();
        ConsoleCapture console;
        const SingleInstance::Handover handover = handOverFromAnotherLaunch(*link, path());
        EXPECT_EQ(handover.outcome, c.outcome) << handover.problem;
        settle(50);
        if (c.usable) {
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received[0].toString(QUrl::FullyEncoded).toLower(), c.link.toLower());
            continue;
        }
        EXPECT_TRUE(received.empty());
        if (c.outcome == Outcome::failed) {
            EXPECT_NE(handover.problem.find("64 KiB"), std::string::npos) << handover.problem;
            EXPECT_EQ(handover.problem.find("hidden-token"), std::string::npos) << handover.problem;
        } else {
            EXPECT_TRUE(console.printedStartingWith("⚠️ Refused a tavlio: link"));
        }
        for (const auto& line : console.lines) {
            EXPECT_EQ(line.find("hidden-token"), std::string::npos) << line;
            EXPECT_EQ(line.find("S-7"), std::string::npos) << line;
        }
    }
}

// The installed app and the demo run at once, each at the socket of its own service: a link
// offered to every running instance is taken by the one whose sign-in waits for it, whichever
// socket comes first; the other answers that it did not take it.
TEST_F(WebAuthSessionTest, ALinkIsTakenByTheRunningInstanceWhoseSignInWaitsWhicheverComesFirst) {
    using Outcome = SingleInstance::Handover::Outcome;
    const QString callback = "tavlio://auth/apple/callback?state=S-9&id_token=a.b.c";
    const QStringList names{"tavlio.socket", "tavlio-http-127.0.0.1-8080.socket"};
    int idleOffers = 0;
    for (const QString& waiting : names) {
        SCOPED_TRACE(waiting.toStdString());
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        outcome = {};
        auto session = makeSession();
        start(*session);
        std::vector<std::unique_ptr<SingleInstance::Server>> servers;
        for (const QString& name : names) {
            // Unset, the taker is this process's waiting sign-in; the other stands for an app in
            // which no sign-in waits, and counts the offers to whichever sign-in waits.
            SingleInstance::Server::Taker taker;
            if (name != waiting)
                taker = [&idleOffers](const QUrl&, WebAuthSession::Claim claim) {
                    if (claim == WebAuthSession::Claim::ifWaiting) ++idleOffers;
                    return false;
                };
            servers.push_back(std::make_unique<SingleInstance::Server>(QStringLiteral("tavlio"), taker));
            ASSERT_TRUE(servers.back()->listen(runtime.filePath(name)));
        }
        ASSERT_TRUE(QFile(runtime.filePath("tavliox.socket")).open(QIODevice::WriteOnly));  // no instance's name
        const QStringList sockets = SingleInstance::instanceSockets(runtime.path());
        ASSERT_EQ(sockets.size(), 2) << sockets.join(' ').toStdString();
        const SingleInstance::Handover handover =
            fromAnotherLaunch([&] { return SingleInstance::offer(callback, sockets, 2000); });
        EXPECT_EQ(handover.outcome, Outcome::taken) << handover.problem;
        ASSERT_TRUE(answered());
        EXPECT_EQ(outcome.url, QUrl(callback));
    }
    EXPECT_EQ(idleOffers, 1) << "offered first to the instance where nothing waits in one of the two orders";
}

// The page of a sign-in that waits for the link carrying state.
QUrl pageOfState(const QString& state) { return QUrl("https://appleid.example/auth/authorize?state=" + state); }
QString linkOfState(const QString& state) { return "tavlio://auth/apple/callback?state=" + state + "&id_token=a.b.c"; }

// Another service's running app for the test below: this executable started again, whose sign-in
// waits at the socket it is given for the link of its state; it says the state of the link it took.
class WebAuthSessionChildProcess : public WebAuthSessionTest {};

TEST_F(WebAuthSessionChildProcess, WaitsForTheLinkOfItsState) {
    const QString socket = qEnvironmentVariable("TAVLIO_WAITING_CHILD_SOCKET");
    if (socket.isEmpty()) GTEST_SKIP() << "runs as a child of TwoServicesWaitingAtOnceEachTakeTheLinkOfTheirOwnSignIn";
    auto session = makeSession(true, pageOfState(qEnvironmentVariable("TAVLIO_WAITING_CHILD_STATE")));
    start(*session);
    SingleInstance::Server server;
    ASSERT_TRUE(server.listen(socket));
    std::printf("waiting\n");
    std::fflush(stdout);
    ASSERT_TRUE(waitUntil([&] { return outcome.calls > 0; }, 30000));
    ASSERT_TRUE(outcome.url);
    std::printf("took state %s\n", qPrintable(QUrlQuery(*outcome.url).queryItemValue("state")));
    std::fflush(stdout);
}

// The installed app and the demo each wait for Apple at once (this process and another): each
// link goes to the sign-in whose page it answers, whichever link arrives first and whichever
// socket comes first by name; a link whose state neither knows goes to the first that waits,
// whose sign-in then judges it.
TEST_F(WebAuthSessionTest, TwoServicesWaitingAtOnceEachTakeTheLinkOfTheirOwnSignIn) {
    using Outcome = SingleInstance::Handover::Outcome;
    const QString hosted = "tavlio.socket";
    const QString demo = "tavlio-http-127.0.0.1-8080.socket";  // first by name
    const QString here = "HERE-STATE", there = "THERE-STATE", nobodys = "NOBODYS-STATE";
    struct Case {
        const char* name;
        QString socketHere;
        std::vector<QString> arriving;  // the links' states, in the order they arrive
        QString tookHere;
        QString tookThere;
    };
    const Case cases[] = {
        {"this app's link first, its socket last", hosted, {here, there}, here, there},
        {"the other's link first, its socket first", hosted, {there, here}, here, there},
        {"this app's link first, its socket first", demo, {here, there}, here, there},
        {"the other's link first, its socket last", demo, {there, here}, here, there},
        {"a link nobody's, the other's socket first", hosted, {nobodys, here}, here, nobodys},
        {"a link nobody's, this app's socket first", demo, {nobodys, there}, nobodys, there},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        QProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TAVLIO_WAITING_CHILD_SOCKET", runtime.filePath(c.socketHere == hosted ? demo : hosted));
        environment.insert("TAVLIO_WAITING_CHILD_STATE", there);
        environment.remove("GTEST_TOTAL_SHARDS");
        environment.remove("GTEST_SHARD_INDEX");
        other.setProcessEnvironment(environment);
        QByteArray said;
        QObject::connect(&other, &QProcess::readyReadStandardOutput, [&] { said += other.readAllStandardOutput(); });
        other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=WebAuthSessionChildProcess.*"});
        ASSERT_TRUE(waitUntil([&] { return said.contains("waiting\n") || other.state() == QProcess::NotRunning; },
                              20000));
        ASSERT_TRUE(said.contains("waiting\n")) << said.toStdString();

        ConsoleCapture console;
        outcome = {};
        auto session = makeSession(true, pageOfState(here));
        start(*session);
        SingleInstance::Server server;
        ASSERT_TRUE(server.listen(runtime.filePath(c.socketHere)));
        const QStringList sockets = SingleInstance::instanceSockets(runtime.path());
        ASSERT_EQ(sockets.size(), 2) << sockets.join(' ').toStdString();
        for (const QString& state : c.arriving) {
            const SingleInstance::Handover handover =
                fromAnotherLaunch([&] { return SingleInstance::offer(linkOfState(state), sockets, 2000); });
            EXPECT_EQ(handover.outcome, Outcome::taken) << handover.problem;
        }
        ASSERT_TRUE(answered());
        ASSERT_TRUE(outcome.url);
        EXPECT_EQ(QUrlQuery(*outcome.url).queryItemValue("state").toStdString(), c.tookHere.toStdString());
        // The child may well have ended while this test turned the loop above: its end is judged by
        // its state, not by a wait that answers false for a process already gone.
        EXPECT_TRUE(waitUntil([&] { return other.state() == QProcess::NotRunning; }, 20000))
            << "the other app never took its link";
        said += other.readAllStandardOutput();
        EXPECT_TRUE(said.contains("took state " + c.tookThere.toUtf8() + "\n")) << said.toStdString();
        EXPECT_EQ(other.exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(other.exitCode(), 0) << said.toStdString();
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished();
        }
        for (const auto& line : console.lines) EXPECT_EQ(line.find("tavlio://"), std::string::npos) << line;
    }
}

// With the apps running and no sign-in waiting in any of them, the link is offered to each and
// refused by each; the launch is told so in words, without the link.
TEST_F(SingleInstanceTest, ALinkNoRunningInstanceWaitsForIsRefusedByEach) {
    int idleOffers = 0;
    SingleInstance::Server hosted;  // this process: no sign-in waits
    SingleInstance::Server demo(QStringLiteral("tavlio"), [&idleOffers](const QUrl&, WebAuthSession::Claim claim) {
        if (claim == WebAuthSession::Claim::ifWaiting) ++idleOffers;
        return false;
    });
    ASSERT_TRUE(hosted.listen(folder.filePath("tavlio.socket")));
    ASSERT_TRUE(demo.listen(folder.filePath("tavlio-http-127.0.0.1-8080.socket")));
    ConsoleCapture console;
    const QString link = "tavlio://auth/apple/callback?state=S-3&id_token=hidden-token-value";
    const SingleInstance::Handover handover = fromAnotherLaunch(
        [&] { return SingleInstance::offer(link, SingleInstance::instanceSockets(folder.path()), 2000); });
    EXPECT_EQ(handover.outcome, SingleInstance::Handover::Outcome::refused) << handover.problem;
    EXPECT_NE(handover.problem.find("No running Tavlio took the link"), std::string::npos) << handover.problem;
    EXPECT_EQ(handover.problem.find("hidden-token"), std::string::npos) << handover.problem;
    EXPECT_EQ(idleOffers, 1);
    EXPECT_TRUE(console.printed("Ignored a sign-in callback: no sign-in is waiting for one"));
}

TEST_F(SingleInstanceTest, WithNoRunningAppNobodyTakesTheLink) {
    EXPECT_EQ(SingleInstance::handOver("tavlio://auth/apple/callback?state=S", path(), 500).outcome,
              SingleInstance::Handover::Outcome::noRunningApp);
    EXPECT_EQ(SingleInstance::handOver("tavlio://auth/apple/callback?state=S", QString(), 500).outcome,
              SingleInstance::Handover::Outcome::noRunningApp);
    {
        QFile stale(folder.filePath("tavlio.socket"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));  // left by an instance that crashed
    }
    const SingleInstance::Handover handover =
        SingleInstance::offer("tavlio://auth/apple/callback?state=S", SingleInstance::instanceSockets(folder.path()), 500);
    EXPECT_EQ(handover.outcome, SingleInstance::Handover::Outcome::noRunningApp);
    EXPECT_NE(handover.problem.find("No Tavlio is running"), std::string::npos) << handover.problem;
    // The first argument that starts with the scheme, in any case, is the link.
    EXPECT_EQ(SingleInstance::linkArgument({"tavlio", "--local-server", "http://127.0.0.1", "TaVlIo:x y", "tavlio:z"}),
              QString("TaVlIo:x y"));
    EXPECT_FALSE(SingleInstance::linkArgument({"tavlio:first-is-the-program", "tavlioX:", "xtavlio:"}));
}

TEST_F(SingleInstanceTest, TheServerTakesOnlyCallbacksOfItsScheme) {
    std::vector<QUrl> received;
    SingleInstance::Server server(QStringLiteral("tavlio"), takingInto(received));
    ASSERT_TRUE(server.listen(path()));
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

}  // namespace web_auth_session_tests
