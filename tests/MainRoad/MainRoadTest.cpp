// The main road, walked through the built program as a person walks it: the program started
// offscreen against the demo backend (tavlio-service over the generated fixtures), driven
// through its test automation socket (src/Mac/Automation.hpp) by the names of the items a
// person sees, with clicks and keys as events; the browser is the sign-in tests' stand-in,
// which receives every address the program opens. A picture of each step is kept.
//
//   main_road_tests --app PROGRAM --service PROGRAM --fixtures DIR

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <set>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "service/DemoData.hpp"
#include "service/TestBrowser.hpp"
#include "support/SoundServer.hpp"
#include "support/WaitUntil.hpp"

namespace main_road_test {
namespace {

struct Options {
    QString app, service, fixtures;
} options;

// The program under test, the demo backend, the browser and what they said.
class World {
public:
    QTemporaryDir home;  // the program's data, settings, caches and runtime folder
    QProcess service, app;
    QLocalSocket driver;
    TestBrowser browser;
    QUrl double_;
    QStringList served;  // the backend's request lines ("GET /lessons/feed?page=1")
    std::deque<QByteArray> replies;
    std::set<QString> feedIds;
    QString pictures;
    int step = 0;
    QString openedLesson;

    ~World() {
        for (QProcess* process : {&app, &service}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->terminate();
            if (!process->waitForFinished(10000)) process->kill();
            process->waitForFinished(2000);
        }
    }

    // Asks the program; its answer, or "" when it gave none in time.
    QByteArray ask(const QString& line, int timeoutMs = 15000) {
        driver.write(line.toUtf8() + "\n");
        if (!testing_support::waitUntil([&] { return !replies.empty(); }, timeoutMs)) return {};
        QByteArray reply = replies.front();
        replies.pop_front();
        return reply;
    }
    bool shows(const QString& path) { return ask("find " + path).startsWith("yes"); }
    bool showsSoon(const QString& path, int timeoutMs = 15000) {
        return testing_support::waitUntil([&] { return shows(path); }, timeoutMs);
    }
    bool goneSoon(const QString& path, int timeoutMs = 15000) {
        return testing_support::waitUntil([&] { return !shows(path); }, timeoutMs);
    }
    std::optional<QString> property(const QString& path, const QString& name) {
        const QByteArray reply = ask("property " + path + " " + name);
        if (!reply.startsWith("yes")) return std::nullopt;
        return QString::fromUtf8(reply.mid(4));
    }
    int count(const QString& name) { return ask("count " + name).toInt(); }
    ::testing::AssertionResult click(const QString& path) {
        if (ask("click " + path) == "yes") return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "nothing named " << path.toStdString() << " shows to click";
    }
    void picture(const QString& name) {
        const QString file = pictures + QStringLiteral("/%1-%2.png").arg(++step, 2, 10, QLatin1Char('0')).arg(name);
        EXPECT_EQ(ask("grab " + file), "yes") << file.toStdString();
        std::printf("picture: %s\n", qPrintable(file));
    }
    // Whether the backend received this request ("GET /path", the query left out).
    bool wasServed(const QString& request) {
        return testing_support::waitUntil(
            [&] {
                return std::any_of(served.begin(), served.end(),
                                   [&](const QString& line) { return line.section(QLatin1Char('?'), 0, 0) == request; });
            },
            5000);
    }

    void startService() {
        QObject::connect(&service, &QProcess::readyReadStandardOutput, [this] {
            while (service.canReadLine()) {
                const QString line = QString::fromUtf8(service.readLine()).trimmed();
                static const QRegularExpression serving(QStringLiteral("^tavlio-service: serving .* on (\\S+)$"));
                if (const auto match = serving.match(line); match.hasMatch()) double_ = QUrl(match.captured(1));
                else served << line;
            }
        });
        service.setProcessChannelMode(QProcess::SeparateChannels);
        service.setReadChannel(QProcess::StandardOutput);
        QElapsedTimer clock;
        clock.start();
        service.start(options.service, {QStringLiteral("--port"), QStringLiteral("0"), options.fixtures});
        // Generous: a sanitized backend lays out the completions of 2,500 lessons before it listens.
        ASSERT_TRUE(testing_support::waitUntil([&] { return !double_.isEmpty() || service.state() == QProcess::NotRunning; }, 180000));
        ASSERT_FALSE(double_.isEmpty()) << service.readAllStandardError().toStdString();
        std::printf("the demo backend answered on %s after %lld ms\n", qPrintable(double_.toString()),
                    static_cast<long long>(clock.elapsed()));
    }

    void startApp() {
        ASSERT_TRUE(home.isValid());
        QDir(home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                         QFileDevice::ExeOwner);
        const QString socket = home.filePath(QStringLiteral("run/automation"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString base = double_.toString(QUrl::StripTrailingSlash);
        const QList<QPair<QString, QString>> settings = {
            {"QT_QPA_PLATFORM", "offscreen"},
            {"TAVLIO_AUTOMATION_SOCKET", socket},
            {"TAVLIO_SECRET_STORE", "memory"},
            {"TAVLIO_UPDATE_FEED_URL", ""},
            {"XDG_RUNTIME_DIR", home.filePath(QStringLiteral("run"))},
            {"XDG_DATA_HOME", home.filePath(QStringLiteral("data"))},
            {"XDG_CONFIG_HOME", home.filePath(QStringLiteral("config"))},
            {"XDG_CACHE_HOME", home.filePath(QStringLiteral("cache"))},
            // Sign-in goes to the double's identity side, as the demo sends it (scripts/run.sh).
            {"TAVLIO_IDENTITY_API_KEY", "identity-test-key"},
            {"TAVLIO_IDENTITY_URL", base + "/identity/v1"},
            {"TAVLIO_IDENTITY_TOKEN_URL", base + "/identity/v1/token"},
            {"TAVLIO_GOOGLE_CLIENT_ID", "google-client.apps.example"},
            {"TAVLIO_GOOGLE_AUTHORIZE_URL", base + "/google/o/oauth2/auth"},
            {"TAVLIO_GOOGLE_TOKEN_URL", base + "/google/token"},
            {"TAVLIO_APPLE_AUTHORIZE_URL", base + "/apple/auth/authorize"},
            {"TAVLIO_APPLE_CALLBACK_URL", base + "/auth/apple/callback"}};
        for (const auto& [name, value] : settings) environment.insert(name, value);
        app.setProcessEnvironment(environment);
        // Its console and any QML error go to this test's output, where ctest looks for them.
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(options.app, {QStringLiteral("--local-server"), base});
        ASSERT_TRUE(app.waitForStarted(10000)) << app.errorString().toStdString();

        QObject::connect(&driver, &QLocalSocket::readyRead, [this] {
            while (driver.canReadLine()) {
                const QByteArray line = driver.readLine().trimmed();
                if (line.startsWith("open ")) browser.open(QUrl::fromEncoded(line.mid(5)));
                else replies.push_back(line);
            }
        });
        ASSERT_TRUE(testing_support::waitUntil(
            [&] {
                if (app.state() == QProcess::NotRunning) return true;
                driver.connectToServer(socket);
                return driver.waitForConnected(100);
            },
            60000));
        ASSERT_EQ(driver.state(), QLocalSocket::ConnectedState)
            << "the program did not open its automation socket (built without TAVLIO_TEST_AUTOMATION?)";
    }
};

// One step of the road: what a person does and what they then see.
struct Step {
    const char* name;
    void (*walk)(World&);
};

void signInScreenShows(World& w) {
    ASSERT_TRUE(w.showsSoon(QStringLiteral("signInScreen"), 60000));
    EXPECT_TRUE(w.showsSoon(QStringLiteral("googleButton")));
    EXPECT_TRUE(w.shows(QStringLiteral("appleButton")));
    EXPECT_FALSE(w.shows(QStringLiteral("signInProgress")));
}

void signInWithGoogle(World& w) {
    ASSERT_TRUE(w.click(QStringLiteral("googleButton")));
    // The browser got Google's page at the double, followed it back to the program's loopback
    // listener, and the program finished the sign-in: the sign-in screen gives way.
    ASSERT_TRUE(w.goneSoon(QStringLiteral("signInScreen"), 60000));
    ASSERT_EQ(w.browser.opened.size(), 1u);
    EXPECT_EQ(w.browser.opened.front().path(), QStringLiteral("/google/o/oauth2/auth"));
    EXPECT_TRUE(w.wasServed(QStringLiteral("POST /google/token")));
    EXPECT_TRUE(w.wasServed(QStringLiteral("POST /identity/v1/accounts:signInWithIdp")));
}


void shelvesShowTheFeed(World& w) {
    ASSERT_TRUE(w.showsSoon(QStringLiteral("shelvesScreen"), 30000));
    ASSERT_TRUE(w.goneSoon(QStringLiteral("shelvesLoading"), testing_support::kWholeFeedMs));
    EXPECT_FALSE(w.shows(QStringLiteral("shelvesError")));
    EXPECT_FALSE(w.shows(QStringLiteral("shelvesEmpty")));
    EXPECT_TRUE(w.wasServed(QStringLiteral("GET /lessons/feed")));
    EXPECT_TRUE(w.shows(QStringLiteral("forYouShelf")));
    EXPECT_TRUE(w.shows(QStringLiteral("newReleasesShelf")));
    EXPECT_GT(w.count(QStringLiteral("lessonCard")), 0);
    // The cards are the feed's lessons, not samples.
    const auto lessonId = w.property(QStringLiteral("lessonCard"), QStringLiteral("lessonId"));
    ASSERT_TRUE(lessonId.has_value());
    EXPECT_TRUE(w.feedIds.count(*lessonId)) << lessonId->toStdString() << " is not a lesson of the feed";
}

void openCompletions(World& w) {
    // The first completers a person sees (a lesson nobody has completed shows none).
    ASSERT_TRUE(w.click(QStringLiteral("completersButton")));
    ASSERT_TRUE(w.showsSoon(QStringLiteral("completionsPopup")));
    ASSERT_TRUE(w.showsSoon(QStringLiteral("completionsList")));
    ASSERT_TRUE(w.showsSoon(QStringLiteral("completionRow0"), 30000));
    // The sheet is the lesson's own: its completions come with the feed's record of it.
    w.openedLesson = w.property(QStringLiteral("completionsSheet"), QStringLiteral("lessonId")).value_or("");
    EXPECT_TRUE(w.feedIds.count(w.openedLesson)) << w.openedLesson.toStdString() << " is not a lesson of the feed";
}

// The clip at an address of the demo backend, saved into the program's home; "" when it cannot be had.
QString fetchClip(World& w, const QUrl& url) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    testing_support::waitUntil([&] { return reply->isFinished(); }, 15000);
    const QByteArray body =
        reply->isFinished() && reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    delete reply;
    const QString path = w.home.filePath(QStringLiteral("answer.m4a"));
    QFile file(path);
    if (body.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(body) != body.size()) return {};
    return path;
}

void playARecordedAnswer(World& w) {
    QString row;
    for (int i = 0; i < 20 && row.isEmpty(); ++i)
        if (w.shows(QStringLiteral("completionRow%1/playControl").arg(i))) row = QStringLiteral("completionRow%1").arg(i);
    ASSERT_FALSE(row.isEmpty()) << "no recorded answer among the first rows of " << w.openedLesson.toStdString();
    const QString indicator = row + "/playControl/playIndicator";
    testing_support::MonitorRecording recording(w.home.filePath(QStringLiteral("monitor.wav")));
    ASSERT_TRUE(recording.started()) << "parecord (pulseaudio-utils) is needed to listen to the monitor";
    ASSERT_TRUE(recording.recording()) << "the monitor's recording never began";
    ASSERT_TRUE(w.click(row + "/playControl"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return w.property(indicator, QStringLiteral("playing")) == QStringLiteral("true"); },
                        30000))
        << "the answer did not start";
    QElapsedTimer playing;
    playing.start();
    w.picture(QStringLiteral("playing"));
    // Heard to its end: nobody stops it, and the control returns to rest by itself.
    ASSERT_TRUE(testing_support::waitUntil([&] { return w.property(indicator, QStringLiteral("playing")) == QStringLiteral("false"); },
                        60000))
        << "the answer did not finish";
    const qint64 playedMs = playing.elapsed();
    recording.stop();
    EXPECT_TRUE(testing_support::waitUntil([&] { return w.served.filter(QStringLiteral("GET /demo/answers/")).size() > 0; }, 1000));
    const auto peak = testing_support::peakLevel(recording.path());
    ASSERT_TRUE(peak.has_value()) << "sox could not read the monitor's recording";
    std::printf("the sound server's monitor heard a peak of %.3f\n", *peak);
    EXPECT_GT(*peak, 0.05) << "the monitor heard nothing of the answer";
    // The whole answer: the monitor heard as much of it as the clip holds, and the control came
    // back to rest no sooner.
    const QUrl address(w.property(indicator, QStringLiteral("url")).value_or(QString()));
    ASSERT_TRUE(address.isValid() && !address.isEmpty()) << "the play control names no answer";
    const QString clip = fetchClip(w, address);
    ASSERT_FALSE(clip.isEmpty()) << "the answer at " << address.toString().toStdString() << " cannot be had";
    const auto answer = testing_support::audible(clip);
    const auto monitor = testing_support::audible(recording.path());
    ASSERT_TRUE(answer.has_value() && monitor.has_value()) << "ffmpeg could not read the answer or the recording";
    const double length = answer->seconds;
    const double heard = monitor->seconds;
    // The gaps are only told, not judged: other tests play to the same sink meanwhile.
    std::printf("the answer is heard for %.2f s; the monitor heard %.2f s; it played for %lld ms; the longest "
                "silence heard %.0f ms, in the answer itself %.0f ms\n",
                length, heard, static_cast<long long>(playedMs), monitor->longestGap * 1000, answer->longestGap * 1000);
    EXPECT_GE(heard, 0.9 * length) << "the monitor heard the answer cut short";
    EXPECT_GE(double(playedMs), 900 * length) << "the answer was over before it could have been heard";
}

void closeCompletions(World& w) {
    ASSERT_EQ(w.ask(QStringLiteral("key Escape")), "yes");
    ASSERT_TRUE(w.goneSoon(QStringLiteral("completionsPopup")));
    EXPECT_TRUE(w.shows(QStringLiteral("shelvesScreen")));
}

void signOutFromAccountMenu(World& w) {
    ASSERT_TRUE(w.click(QStringLiteral("accountMenuButton")));
    ASSERT_TRUE(w.showsSoon(QStringLiteral("signOutMenuItem")));
    EXPECT_FALSE(w.property(QStringLiteral("accountName"), QStringLiteral("text")).value_or("").isEmpty());
    EXPECT_FALSE(w.property(QStringLiteral("accountEmail"), QStringLiteral("text")).value_or("").isEmpty());
    w.picture(QStringLiteral("account-menu"));
    ASSERT_TRUE(w.click(QStringLiteral("signOutMenuItem")));
}

void backAtSignIn(World& w) {
    ASSERT_TRUE(w.showsSoon(QStringLiteral("signInScreen"), 30000));
    EXPECT_TRUE(w.showsSoon(QStringLiteral("googleButton")));
    EXPECT_FALSE(w.shows(QStringLiteral("shelvesScreen")));
}

// The road, in order.
const Step kRoad[] = {
    {"sign-in-screen", signInScreenShows},
    {"google-sign-in", signInWithGoogle},
    {"shelves", shelvesShowTheFeed},
    {"completions", openCompletions},
    {"recorded-answer", playARecordedAnswer},
    {"completions-closed", closeCompletions},
    {"signed-out-from-account-menu", signOutFromAccountMenu},
    {"back-at-sign-in", backAtSignIn},
};

TEST(MainRoadTest, APersonWalksTheMainRoadInTheBuiltProgram) {
    World w;
    const auto ids = DemoData::feedLessonIds(options.fixtures + "/lessons_feed.json");
    w.feedIds = std::set<QString>(ids.begin(), ids.end());
    ASSERT_EQ(w.feedIds.size(), 2500u) << "the demo's feed is the 2,500-lesson fixture";
    w.pictures = QStringLiteral(TAVLIO_ARTIFACTS_DIR "/main-road/") + "whole";
    QDir(w.pictures).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(w.pictures));
    ASSERT_NO_FATAL_FAILURE(w.startService());
    ASSERT_NO_FATAL_FAILURE(w.startApp());
    for (const Step& step : kRoad) {
        SCOPED_TRACE(step.name);
        std::printf("step: %s\n", step.name);
        step.walk(w);
        // What the person saw at the end of the step, or where it went wrong.
        w.picture(QString::fromUtf8(step.name) + (HasFailure() ? "-failed" : ""));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace main_road_test

int main(int argc, char** argv) {
    auto& options = main_road_test::options;
    QCoreApplication application(argc, argv);
    // Line by line, so this test's lines and the program's (forwarded) stay in order.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const QString next = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        for (auto [flag, value] : {std::pair{"--app", &options.app}, {"--service", &options.service},
                                   {"--fixtures", &options.fixtures}})
            if (argument == QLatin1String(flag)) *value = next;
    }
    if (options.app.isEmpty() || options.service.isEmpty() || options.fixtures.isEmpty()) {
        std::fprintf(stderr, "usage: %s --app PROGRAM --service PROGRAM --fixtures DIR\n", argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
