// What opening a completions sheet of long recorded answers costs in memory: twelve learners,
// each with a five-minute answer (AAC in M4A, as phones record them), served by the local double
// in a process of its own, so that only the player's memory is counted.
// The player prefetches them all, as the sheet's model does when the sheet opens, and then plays
// the first for a moment. Counters, in MB over the process's resident size before the sheet:
// the peak while the clips came in and played (peak_over_rest_MB) and what the open sheet holds
// once they are prepared (held_over_rest_MB); and how many requests the double saw.
//
// The argument is the number of distinct addresses among the twelve rows (12: every learner's
// own; 1: all share one). --clip-seconds=N makes shorter clips (the test run uses a few seconds).
//
//   build-rel/bench/bench_completions_memory

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "Foundation/Console.hpp"
#include "Services/Audio/AnnotationAudioPlayer.hpp"
#include "support/WaitUntil.hpp"

namespace {

int clipSeconds = 300;

// A line of /proc/self/status ("VmRSS", "VmHWM") in MB.
double statusMB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0 && line[std::strlen(key)] == ':')
            return std::stod(line.substr(std::strlen(key) + 1)) / 1024.0;
    }
    return 0;
}

// From here on VmHWM counts from the present resident size.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A tone of the given length, encoded as the demo's answers are.
QByteArray longClip(const QTemporaryDir& folder, int seconds) {
    const QString path = folder.filePath(QStringLiteral("long.m4a"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("aevalsrc=0.3*sin(330*2*PI*t):s=44100:d=%1").arg(seconds), "-ac", "1", "-c:a", "aac",
                  "-b:a", "64k", path});
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The double serving folder (its manifest.json) on a free port; its base URL once it says so.
std::optional<QString> startDouble(QProcess& process, const QString& folder) {
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(TAVLIO_SERVICE_DOUBLE), {QStringLiteral("--port"), QStringLiteral("0"), folder});
    if (!process.waitForStarted(10000)) return std::nullopt;
    static const QRegularExpression serving(QStringLiteral("on (http://127\\.0\\.0\\.1:\\d+)"));
    QByteArray output;
    for (int tries = 0; tries < 300 && process.state() == QProcess::Running; ++tries) {
        process.waitForReadyRead(100);
        output += process.readAll();
        const auto match = serving.match(QString::fromUtf8(output));
        if (match.hasMatch()) return match.captured(1);
    }
    return std::nullopt;
}

void BM_OpenSheetOfLongAnswers(benchmark::State& state) {
    const int distinct = int(state.range(0));
    QTemporaryDir folder;
    const QByteArray clip = longClip(folder, clipSeconds);
    if (clip.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    QJsonArray routes;
    for (int answer = 0; answer < distinct; ++answer)
        routes.append(QJsonObject{{"method", "GET"},
                                  {"path", QStringLiteral("/answers/%1.m4a").arg(answer)},
                                  {"file", "long.m4a"},
                                  {"contentType", "audio/mp4"}});
    QFile manifest(folder.filePath(QStringLiteral("manifest.json")));
    if (!manifest.open(QIODevice::WriteOnly) || manifest.write(QJsonDocument(QJsonObject{{"routes", routes}}).toJson()) < 0) {
        state.SkipWithError("the manifest cannot be written");
        return;
    }
    manifest.close();
    QProcess server;
    const std::optional<QString> base = startDouble(server, folder.path());
    if (!base) {
        state.SkipWithError("the double did not start");
        return;
    }
    std::vector<QUrl> rows;
    for (int row = 0; row < 12; ++row) rows.emplace_back(*base + QStringLiteral("/answers/%1.m4a").arg(row % distinct));
    Console::setSink([](std::string_view) {});

    double peak = 0;
    double held = 0;
    for (auto _ : state) {
        server.readAll();
        QTemporaryDir cache;
        AnnotationAudioPlayer::Options options;
        options.cacheDirectory = cache.path();
        testing_support::settle(50);
        const double rest = statusMB("VmRSS");
        resetPeak();
        {
            AnnotationAudioPlayer player(options);
            player.prefetch(rows);
            const bool prepared = testing_support::waitUntil(
                [&] {
                    return std::all_of(rows.begin(), rows.end(), [&](const QUrl& url) { return player.isPrepared(url); });
                },
                600000);
            if (!prepared) {
                state.SkipWithError("the clips were not prepared");
                break;
            }
            testing_support::settle(100);
            held = statusMB("VmRSS") - rest;
            player.play(rows.front());
            testing_support::settle(1000);
            player.stop();
            AnnotationAudioPlayer::deleteStoppedOutputs();
            peak = statusMB("VmHWM") - rest;
        }
    }
    Console::setSink(nullptr);
    testing_support::settle(100);
    const QByteArray log = server.readAll();
    server.terminate();
    server.waitForFinished(5000);
    state.counters["peak_over_rest_MB"] = peak;
    state.counters["held_over_rest_MB"] = held;
    state.counters["requests"] = double(log.count("GET /answers/"));
    state.counters["clip_seconds"] = clipSeconds;
}
BENCHMARK(BM_OpenSheetOfLongAnswers)->Arg(12)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--clip-seconds=", 0) == 0) {
            clipSeconds = std::max(1, std::stoi(argument.substr(15)));
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AnnotationAudioPlayer::deleteStoppedOutputs();
    return 0;
}
