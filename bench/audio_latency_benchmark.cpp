// From toggle on a prepared recorded answer to its first audible sample, and from stop to its
// last: the player plays to a private sound server's null sink (scripts/sound-server.sh), and a
// recorder on the sink's monitor (parecord, 5 ms latency, raw PCM through a pipe read as it
// arrives) timestamps the first and the last samples above -26 dBFS. Each iteration's time is
// that span, on the monotonic clock; the recorder's own latency is included, so the figures err
// high.
//
//   bash scripts/sound-server.sh start /tmp/tavlio-sound
//   PULSE_SERVER=unix:/tmp/tavlio-sound/native build/bench/bench_audio_latency

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QTemporaryDir>

#include "Foundation/Console.hpp"
#include "Services/Audio/AnnotationAudioPlayer.hpp"
#include "service/ServiceDouble.hpp"
#include "support/EndProcess.hpp"
#include "support/WaitUntil.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// parecord on the null sink's monitor, its samples read the moment they arrive: the pipe wakes
// the main thread's event loop as soon as it has data.
class MonitorListener {
public:
    MonitorListener() {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_, [this] { read(); });
        process_.start(QStringLiteral("parecord"),
                       {QStringLiteral("--raw"), QStringLiteral("--latency-msec=5"), QStringLiteral("--format=s16le"),
                        QStringLiteral("--rate=48000"), QStringLiteral("--channels=2"),
                        QStringLiteral("--device=tavlio_null.monitor")});
        process_.waitForStarted(5000);
    }
    ~MonitorListener() {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
    }
    bool running() const { return process_.state() == QProcess::Running; }
    // Forgets what was heard; the next loud sample is timestamped.
    void arm() {
        heard_ = false;
        armed_ = true;
    }
    bool heard() const { return heard_; }
    Clock::time_point heardAt() const { return heardAt_; }
    // When the last loud sample arrived, armed or not.
    Clock::time_point lastHeardAt() const { return lastHeardAt_; }
    std::int64_t bytes() const { return bytes_; }

private:
    void read() {
        const auto now = Clock::now();
        const QByteArray chunk = process_.readAllStandardOutput();
        bytes_ += chunk.size();
        const auto* samples = reinterpret_cast<const std::int16_t*>(chunk.constData());
        const bool loud = std::any_of(samples, samples + chunk.size() / 2,
                                      [](std::int16_t sample) { return std::abs(int(sample)) > 1640; });  // -26 dBFS
        if (!loud) return;
        lastHeardAt_ = now;
        if (!armed_) return;
        heardAt_ = now;
        armed_ = false;
        heard_ = true;
    }

    QProcess process_;
    bool armed_ = false;
    bool heard_ = false;
    Clock::time_point heardAt_;
    Clock::time_point lastHeardAt_;
    std::int64_t bytes_ = 0;
};

// Turns the event loop until condition holds or the time is up, sleeping between events as the
// app's window thread does: the recorder's pipe wakes it the moment it has data. A thread that
// spun instead took a core from the player's audio thread, which the app's never does.
bool turnUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void recordSpans(benchmark::State& state, std::vector<double> spans) {
    if (spans.empty()) return;
    std::sort(spans.begin(), spans.end());
    state.counters["median_ms"] = spans[spans.size() / 2];
    state.counters["worst_ms"] = spans.back();
    state.counters["best_ms"] = spans.front();
}

enum class Span { toggleToFirstSample, stopToLastSample };

void measure(benchmark::State& state, Span span) {
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        state.SkipWithError("No sound server: start one with scripts/sound-server.sh and set PULSE_SERVER");
        return;
    }
    QFile tone(QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR "/clips/tone.m4a"));
    if (!tone.open(QIODevice::ReadOnly)) {
        state.SkipWithError("The generated clip tone.m4a is missing (build answer_clips_fixture)");
        return;
    }
    ServiceDouble server;
    server.listen();
    server.setRoute("GET", "/tone.m4a", ServiceDouble::Response::bytes(tone.readAll(), "audio/mp4"));
    QTemporaryDir cache;
    AnnotationAudioPlayer::Options options;
    options.cacheDirectory = cache.path();
    AnnotationAudioPlayer player(options);
    const QUrl url = server.url("/tone.m4a");
    player.prefetch({url});
    if (!testing_support::waitUntil([&] { return player.isPrepared(url); }, 15000)) {
        state.SkipWithError("The clip was not prepared");
        return;
    }
    MonitorListener listener;
    if (!listener.running() || !turnUntil([&] { return listener.bytes() > 0; }, 5000)) {
        state.SkipWithError("parecord does not record the null sink's monitor");
        return;
    }
    std::vector<double> spans;
    for (auto _ : state) {
        testing_support::settle(150);  // silence before each start
        listener.arm();
        const auto start = Clock::now();
        player.toggle(url);
        if (!turnUntil([&] { return listener.heard(); }, 3000)) {
            state.SkipWithError("The monitor heard nothing");
            break;
        }
        Clock::time_point from = start;
        Clock::time_point to = listener.heardAt();
        if (span == Span::stopToLastSample) {
            // Stopped while the tone (1 s) plays; what was queued ahead of the speaker, if it
            // played out, would be heard within the output's fifth of a second.
            from = Clock::now();
            player.stop();
            testing_support::settle(300);
            to = listener.lastHeardAt();
        } else {
            player.stop();
        }
        const double seconds = std::max(0.0, std::chrono::duration<double>(to - from).count());
        spans.push_back(seconds * 1000);
        state.SetIterationTime(seconds);
    }
    recordSpans(state, std::move(spans));
}

void BM_ToggleToFirstAudibleSample(benchmark::State& state) { measure(state, Span::toggleToFirstSample); }
void BM_StopToLastAudibleSample(benchmark::State& state) { measure(state, Span::stopToLastSample); }
BENCHMARK(BM_ToggleToFirstAudibleSample)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StopToLastAudibleSample)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Console::setSink([](std::string_view) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // It plays through Qt's audio backend: no teardown after it (see support/EndProcess.hpp).
    testing_support::endProcess(0);
}
