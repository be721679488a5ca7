// The shelves with the demo feed (2,500 lessons, or those of --fixtures DIR), offscreen: launch
// to the first frame that shows the shelves (a signed-in person's window: the account check, the
// feed, the cards), the process's peak and settled resident memory and how much of it the decoded
// feed is, and the frame times of scrolling the shelves end to end. The service double runs in a
// process of its own (the demo backend), so its copy of the feed is not counted here.
//
//   build-rel/bench/bench_shelves [--double PATH-TO-tavlio-service] [--fixtures DIR]

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <vector>

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include "API/APIClient.hpp"
#include "API/AuthHooks.hpp"
#include "API/ClientEnvironment.hpp"
#include "API/Lessons.hpp"
#include "Config/Process.hpp"
#include "Mac/App/TavlioMacApp.hpp"
#include "Mac/Session/MacSessionStore.hpp"
#include "support/Await.hpp"
#include "support/WaitUntil.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

struct DemoToken : IdTokenSource {
    QCoro::Task<std::optional<QString>> getIdToken() override { co_return QStringLiteral("bench-id-token"); }
};

QQuickItem* find(QQuickItem* under, const QString& name) {
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == name) return child;
        if (QQuickItem* found = find(child, name)) return found;
    }
    return nullptr;
}

bool showsCards(QQuickWindow& window) {
    QQuickItem* shelf = find(window.contentItem(), QStringLiteral("forYouShelf"));
    if (!shelf) return false;
    for (QQuickItem* at = shelf; at; at = at->parentItem())
        if (!at->isVisible()) return false;
    return find(shelf, QStringLiteral("lessonCard")) != nullptr;
}

// The demo backend on a free port; its base URL once it says it serves.
std::optional<QString> startDouble(QProcess& process, const QString& program, const QString& fixtures) {
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quiet"), fixtures});
    if (!process.waitForStarted(10000)) return std::nullopt;
    QByteArray output;
    const auto until = Clock::now() + std::chrono::seconds(120);
    static const QRegularExpression serving(QStringLiteral("on (http://127\\.0\\.0\\.1:\\d+)"));
    while (Clock::now() < until && process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        output += process.readAll();
        const auto match = serving.match(QString::fromUtf8(output));
        if (match.hasMatch()) return match.captured(1);
    }
    std::fprintf(stderr, "bench_shelves: the demo backend did not start: %s\n", output.constData());
    return std::nullopt;
}

// Scrolls a flickable end to end along one axis, a step per frame; each frame's time from the
// change to the frame being out.
void scroll(QQuickWindow& window, QQuickItem* flickable, const char* position, const char* extent, const char* size,
            double step, std::vector<double>& frames) {
    const double end = flickable->property(extent).toDouble() - flickable->property(size).toDouble();
    bool swapped = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    for (double at = 0; at <= end + step; at += step) {
        swapped = false;
        const auto start = Clock::now();
        flickable->setProperty(position, std::min(at, end));
        window.update();
        testing_support::waitUntil([&] { return swapped; }, 2000);
        frames.push_back(milliseconds(Clock::now() - start));
    }
    QObject::disconnect(connection);
    flickable->setProperty(position, 0);
}

// The phases of the launch: the moments the app's timing lines ("tavlio.timing") and the
// session's states were seen, in order.
struct Phase {
    Clock::time_point at;
    QString what;
};
QMutex phasesMutex;
std::vector<Phase> phases;
QtMessageHandler forward = nullptr;

void note(QString what) {
    const auto at = Clock::now();
    QMutexLocker lock(&phasesMutex);
    phases.push_back({at, std::move(what)});
}

void timingLines(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && QByteArray(context.category) == "tavlio.timing") {
        note(message);
        return;
    }
    if (forward) forward(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    const auto launched = Clock::now();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TAVLIO_SECRET_STORE", "memory");
    // A home of its own: nothing of a person's sign-in or defaults is read or written.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());

    QString doublePath = QStringLiteral(TAVLIO_SERVICE_DOUBLE);
    QString fixtures = QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR);
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--double") doublePath = QString::fromLocal8Bit(argv[++i]);
        else if (QByteArray(argv[i]) == "--fixtures") fixtures = QString::fromLocal8Bit(argv[++i]);
    }
    QProcess backend;
    const auto stopBackend = qScopeGuard([&] {
        backend.terminate();
        backend.waitForFinished(5000);
    });
    // The backend is the service: its start is not the app's launch.
    const auto backendStart = Clock::now();
    const std::optional<QString> base = startDouble(backend, doublePath, fixtures);
    if (!base) return 1;
    const auto backendTime = Clock::now() - backendStart;

    // The app's own timing lines, for the launch's phases.
    forward = qInstallMessageHandler(timingLines);
    QLoggingCategory::setFilterRules(QStringLiteral("tavlio.timing.debug=true"));
    note(QStringLiteral("app start"));
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tavlio"));
    QGuiApplication::setApplicationName(QStringLiteral("TavlioBench"));
    Process::setRuntime(Process::Runtime::local);
    APIClient::setShouldUseLocalServer(true);
    APIClient::setLocalServerUrl(*base);
    // A returning, signed-in person: the start-up runs the account check against the demo. The
    // store's first use makes the authentication service the token source; the demo's token
    // replaces it.
    MacSessionStore& store = MacSessionStore::shared();
    DemoToken token;
    APIClient::setIdTokenSource(&token);
    SessionStoreEnvironment session;
    session.isAuthenticated = [] { return true; };
    session.holdsSignIn = [] { return true; };
    session.signOut = []() -> QCoro::Task<void> { co_return; };
    session.fetchAccountUser = &SessionStoreEnvironment::accountUser;
    store.setEnvironment(session);
    QObject::connect(&store, &MacSessionStore::stateChanged, [&] { note("session " + store.stateName()); });

    TavlioMacApp::prepareInterface();
    QQmlApplicationEngine engine;
    TavlioMacApp::prepareEngine(engine);
    std::optional<Clock::time_point> shelvesShown;
    QQuickWindow* window = nullptr;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, [&](QObject* object) {
        window = qobject_cast<QQuickWindow*>(object);
        if (!window) return;
        QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
            if (!shelvesShown && showsCards(*window)) shelvesShown = Clock::now();
        });
    });
    // How long the window could not answer: the longest gap between turns of its event loop
    // from the end of the QML's load to the first frame with shelves.
    QTimer heartbeat;
    double longestStall = 0;
    std::optional<Clock::time_point> lastBeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        if (lastBeat && !shelvesShown) longestStall = std::max(longestStall, milliseconds(now - *lastBeat));
        lastBeat = now;
    });
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavlio/App/Main.qml")));
    note(QStringLiteral("QML loaded"));
    heartbeat.start(5);
    if (!window) return 1;
    if (!testing_support::waitUntil([&] { return shelvesShown.has_value(); }, 120000)) {
        std::fprintf(stderr, "bench_shelves: the shelves never showed (state %s)\n",
                     MacSessionStore::shared().stateName().toUtf8().constData());
        return 1;
    }
    // From the process's start, less the backend's own start.
    const double launchMs = milliseconds(*shelvesShown - launched - backendTime);
    heartbeat.stop();
    const double atFirstFrame = residentMegabytes();
    // Settled: the thumbnails in view have arrived and nothing else is loading.
    testing_support::settle(3000);
    const double settled = residentMegabytes();

    // Scrolling: the screen top to bottom, then the For You shelf left to right.
    std::vector<double> frames;
    QQuickItem* content = find(window->contentItem(), QStringLiteral("shelvesContent"));
    QQuickItem* forYou = find(window->contentItem(), QStringLiteral("forYouShelf"));
    if (!content || !forYou) return 1;
    QQuickItem* seeMore = find(window->contentItem(), QStringLiteral("seeMoreButton"));
    // All of New Releases revealed, so the scroll goes over every row.
    for (int i = 0; i < 10 && seeMore && seeMore->isVisible(); ++i) QMetaObject::invokeMethod(seeMore, "clicked");
    testing_support::settle(200);
    scroll(*window, content, "contentY", "contentHeight", "height", 24, frames);
    scroll(*window, forYou, "contentX", "contentWidth", "width", 24, frames);
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    const double worst = sorted.empty() ? 0 : sorted.back();

    // The feed's share: the resident growth of decoding the same feed once more and holding it.
    const double beforeFeed = residentMegabytes();
    double feedMegabytes = 0;
    {
        const API::Lessons::LessonsFeedResponse feed = testing_support::await(API::Lessons::feed(), 120000);
        feedMegabytes = residentMegabytes() - beforeFeed;
        if (feed.lessons.empty()) {
            std::fprintf(stderr, "bench_shelves: the feed decoded again holds no lessons\n");
            return 1;
        }
    }

    std::printf("launch_to_shelves_ms %.1f\n", launchMs);
    {
        // Every phase from the app's start (the backend's own start left out).
        QMutexLocker lock(&phasesMutex);
        for (const Phase& phase : phases) {
            if (phase.at > *shelvesShown) break;
            std::printf("phase_ms %8.1f  %s\n", milliseconds(phase.at - launched - backendTime),
                        phase.what.toUtf8().constData());
        }
        std::printf("phase_ms %8.1f  first frame with shelves\n", launchMs);
    }
    std::printf("longest_event_loop_stall_ms %.1f\n", longestStall);
    std::printf("rss_at_first_frame_mb %.1f\n", atFirstFrame);
    std::printf("rss_settled_mb %.1f\n", settled);
    std::printf("rss_peak_mb %.1f\n", peakResidentMegabytes());
    std::printf("feed_decoded_mb %.1f\n", feedMegabytes);
    std::printf("scroll_frames %zu\n", frames.size());
    std::printf("scroll_frame_median_ms %.2f\n", median);
    std::printf("scroll_frame_worst_ms %.2f\n", worst);
    window->close();
    return 0;
}
