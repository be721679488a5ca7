/*
 * Checks that a post through DarwinCenter reaches the observers of that name later, from the event
 * loop and not inside post(). Centres built with nullopt work within the process, so their tests
 * drain the queue by hand with runQueuedJobs(). Where a session bus may be involved the tests wait
 * with qWaitFor, since the signal has to come back from outside. An observation lasts as long as
 * the token that observe() returns, though a job already queued still runs.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <thread>

#include "Platform/DarwinNotifier.hpp"

namespace darwin_notifier_tests {
namespace {

// Delivers what is already queued for the calling thread and returns without waiting, so it suits
// only posts made within the process.
void runQueuedJobs() { QCoreApplication::sendPostedEvents(); }

TEST(DarwinNotifierTest, DeliversEachPostAsAQueuedJob) {
    DarwinCenter center(std::nullopt);
    EXPECT_FALSE(center.isOnBus());
    int first = 0;
    int second = 0;
    int other = 0;
    auto a = center.observe("app.tavlio.test.ping", [&] { ++first; });
    auto b = center.observe("app.tavlio.test.ping", [&] { ++second; });
    auto c = center.observe("app.tavlio.test.other", [&] { ++other; });
    EXPECT_EQ(a->name(), "app.tavlio.test.ping");
    center.post("app.tavlio.test.ping");
    center.post("app.tavlio.test.ping");
    EXPECT_EQ(first, 0) << "never inside post()";
    runQueuedJobs();
    // Two posts give two calls for each observer; equal posts that are still queued are not
    // merged.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(other, 0);
    center.post("app.tavlio.test.nobody");
    runQueuedJobs();
}

TEST(DarwinNotifierTest, ATokenEndsItsObservationButAQueuedJobStillRuns) {
    DarwinCenter center(std::nullopt);
    int calls = 0;
    auto captured = std::make_shared<int>(7);
    std::weak_ptr<int> watch = captured;
    auto token = center.observe("app.tavlio.test.pending", [&calls, captured] { calls += *captured > 0; });
    // Drops the test's own reference, so the weak pointer now tells whether the callback's copy is
    // still alive.
    captured.reset();
    center.post("app.tavlio.test.pending");
    token.reset();
    EXPECT_FALSE(watch.expired()) << "the queued job keeps the callback";
    // Posted after the token is gone, so it queues nothing: of the two posts only the first is
    // counted.
    center.post("app.tavlio.test.pending");
    runQueuedJobs();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(watch.expired()) << "released once the job has run";
    center.post("app.tavlio.test.pending");
    runQueuedJobs();
    EXPECT_EQ(calls, 1);
}

TEST(DarwinNotifierTest, ACallbackReleasedOnAnotherThreadIsReleasedOnTheMainThread) {
    DarwinCenter center(std::nullopt);
    struct Witness {
        Qt::HANDLE* thread;
        // Records the thread on which the last owner lets go. make_shared builds the object in
        // place, so no temporary's destructor writes here first.
        ~Witness() { *thread = QThread::currentThreadId(); }
    };
    Qt::HANDLE releasedOn = nullptr;
    auto witness = std::make_shared<Witness>(&releasedOn);
    auto token = center.observe("app.tavlio.test.thread", [witness] {});
    witness.reset();
    // The token is moved in so that its release happens on the other thread, and join() makes it
    // safe to read releasedOn afterwards. It is still null then, because the callback waits for
    // the main thread's queue.
    std::thread([token = std::move(token)]() mutable { token.reset(); }).join();
    EXPECT_EQ(releasedOn, nullptr);
    runQueuedJobs();
    EXPECT_EQ(releasedOn, QThread::currentThreadId());
}

TEST(DarwinNotifierTest, NamesCarryTheMakersPrefix) {
    EXPECT_TRUE(DarwinNotifier::shieldStarted().ends_with(".shieldStarted"));
    EXPECT_TRUE(DarwinNotifier::shieldStopped().ends_with(".shieldStopped"));
    EXPECT_FALSE(DarwinNotifier::shieldStarted().starts_with("group."));
    // Both endings, "shieldStarted" and "shieldStopped", are 13 characters long, so cutting 13
    // leaves the prefix with its dot to compare.
    EXPECT_EQ(DarwinNotifier::shieldStarted().substr(0, DarwinNotifier::shieldStarted().size() - 13),
              DarwinNotifier::shieldStopped().substr(0, DarwinNotifier::shieldStopped().size() - 13));
}

// Through the process's centre, on the session bus where there is one and in
// process where not; the environment of the run may say which it must be.
TEST(DarwinNotifierTest, TheProcessCentreDeliversItsOwnPosts) {
    const QByteArray expected = qgetenv("TAVLIO_EXPECT_SESSION_BUS");
    // Unset or empty accepts either way of delivery; "1" demands the bus and any other value
    // demands its absence.
    if (!expected.isEmpty()) {
        EXPECT_EQ(DarwinCenter::shared().isOnBus(), expected == "1");
    }
    int calls = 0;
    auto token = DarwinNotifier::observe(DarwinNotifier::shieldStarted(), [&] { ++calls; });
    DarwinNotifier::post(DarwinNotifier::shieldStarted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 10000));
}

// Another process of the session: a second connection to the bus, and
// dbus-send.
class DarwinNotifierBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp() also keeps the test body from running.
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
    }
};

TEST_F(DarwinNotifierBusTest, ReachesObserversOfOtherConnectionsOncePerPost) {
    // Connections opened under different names are separate clients of the bus, so the two centres
    // meet as two processes would.
    DarwinCenter listener(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "darwin-listener"));
    DarwinCenter poster(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "darwin-poster"));
    ASSERT_TRUE(listener.isOnBus());
    ASSERT_TRUE(poster.isOnBus());
    int heard = 0;
    int heardByPoster = 0;
    int markers = 0;
    auto token = listener.observe("app.tavlio.test.bus", [&] { ++heard; });
    auto own = poster.observe("app.tavlio.test.bus", [&] { ++heardByPoster; });
    auto marker = poster.observe("app.tavlio.test.marker", [&] { ++markers; });
    poster.post("app.tavlio.test.bus");
    poster.post("app.tavlio.test.bus");
    EXPECT_EQ(heard, 0);
    // Signals of one sender arrive in order: once the marker is in, so is
    // everything before it.
    poster.post("app.tavlio.test.marker");
    // The order holds for each receiving connection. The marker comes in on the poster's, so the
    // listener's count has to be waited for as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return markers == 1 && heard == 2; }, 10000));
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(heardByPoster, 2) << "the poster hears its post once, from the bus";
    token.reset();
    poster.post("app.tavlio.test.bus");
    poster.post("app.tavlio.test.marker");
    ASSERT_TRUE(QTest::qWaitFor([&] { return markers == 2; }, 10000));
    EXPECT_EQ(heard, 2);
}

TEST_F(DarwinNotifierBusTest, HearsASignalSentByAnotherProgram) {
    DarwinCenter listener(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "darwin-external"));
    int heard = 0;
    auto token = listener.observe("app.tavlio.test.external", [&] { ++heard; });
    QProcess send;
    // The signal's path, interface and member are the same for every name; the notification's own
    // name travels as the string argument.
    send.start("dbus-send", {"--session", "--type=signal", DarwinCenter::objectPath,
                             QString(DarwinCenter::interfaceName) + "." + DarwinCenter::signalName,
                             "string:app.tavlio.test.external"});
    // Also false when the program could not be started.
    ASSERT_TRUE(send.waitForFinished(10000));
    ASSERT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard == 1; }, 10000));
}

}  // namespace
}  // namespace darwin_notifier_tests
