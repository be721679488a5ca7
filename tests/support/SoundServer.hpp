#pragma once

// Tests and benchmarks that play real audio: the default output must be a real sound server's
// (ctest starts a private PulseAudio server with a null sink for them, scripts/sound-server.sh),
// and what it played can be recorded from the null sink's monitor.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

namespace testing_support {

// Whether the system has a default audio output; the failure says how to get one.
inline ::testing::AssertionResult hasSoundServer() {
    if (!QMediaDevices::defaultAudioOutput().isNull()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "No sound server: this test plays real audio to the default output, and there is none. ctest "
              "starts one (the sound_server fixture); by hand: bash scripts/sound-server.sh start build-test/sound "
              "&& export PULSE_SERVER=unix:$PWD/build-test/sound/native";
}

// Records a sink's monitor (the default null sink's unless told) into a WAV file while it lives
// (parecord, 20 ms latency).
class MonitorRecording {
public:
    explicit MonitorRecording(QString path, const QString& sink = QStringLiteral("tavlio_null")) : path_(std::move(path)) {
        process_.start(QStringLiteral("parecord"),
                       {QStringLiteral("--latency-msec=20"), QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
                        QStringLiteral("--file-format=wav"), path_});
    }
    ~MonitorRecording() { stop(); }
    bool started() { return process_.waitForStarted(5000); }
    // Waits until the file holds sound (silence counts): the recorder connects to the server and
    // its stream starts a while after the process does, a few tenths of a second on an idle
    // machine. Sound played before then is not in the recording. False if it never comes.
    bool recording(int timeoutMs = 10000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (QFileInfo(path_).size() <= kWavHeaderBytes) {
            if (std::chrono::steady_clock::now() > until || process_.state() == QProcess::NotRunning) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
        return true;
    }
    // Ends the recording; the file is complete afterwards.
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(1000);
    }
    const QString& path() const { return path_; }

private:
    static constexpr qint64 kWavHeaderBytes = 44;  // what parecord writes before the first sound
    QString path_;
    QProcess process_;
};

// A null sink of the sound server for one test alone, while it lives: what its monitor hears is
// that test's sound, not that of the other tests playing to the default sink at the same time.
class PrivateSink {
public:
    PrivateSink() {
        static int made = 0;
        name_ = QStringLiteral("tavlio_private_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                              QStringLiteral("sink_name=") + name_,
                                              QStringLiteral("rate=48000"), QStringLiteral("channels=2")});
        if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0) return;
        module_ = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
        // The audio backend learns of the sink from the server's events.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (device_.isNull() && std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            for (const QAudioDevice& output : QMediaDevices::audioOutputs())
                if (output.id() == name_.toUtf8()) device_ = output;
        }
    }
    ~PrivateSink() {
        if (module_.isEmpty()) return;
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module_});
        pactl.waitForFinished(10000);
    }
    PrivateSink(const PrivateSink&) = delete;
    PrivateSink& operator=(const PrivateSink&) = delete;

    // Null when the sink could not be made or the backend never saw it.
    const QAudioDevice& device() const { return device_; }
    const QString& name() const { return name_; }

private:
    QString name_;
    QString module_;
    QAudioDevice device_;
};

// The peak level of a sound file (0 to 1), as sox measures it; none when sox cannot read it.
inline std::optional<double> peakLevel(const QString& path) {
    QProcess sox;
    sox.start(QStringLiteral("sox"), {path, QStringLiteral("-n"), QStringLiteral("stat")});
    if (!sox.waitForFinished(10000)) return std::nullopt;
    const QString report = QString::fromUtf8(sox.readAllStandardError());
    const auto match = QRegularExpression(QStringLiteral("Maximum amplitude:\\s+(-?[0-9.]+)")).match(report);
    if (!match.hasMatch()) return std::nullopt;
    return std::abs(match.captured(1).toDouble());
}

// What a sound file holds of sound: from its first sample above 1 % of full scale to its last,
// and the longest run of samples at or below that level in between (a gap in what was played),
// both in seconds. ffmpeg decodes it, so a recorded answer and a recording of the monitor are
// measured alike. Silence before and after does not count, nor does a clip's own trailing
// silence, so what was played is compared with what the clip holds.
struct Audible {
    double seconds = 0;
    double longestGap = 0;
};

// None when ffmpeg cannot read the file.
inline std::optional<Audible> audible(const QString& path) {
    constexpr int kRate = 48000;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-nostdin"), QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("s16le"),
                  QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"), QString::number(kRate),
                  QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return std::nullopt;
    const QByteArray pcm = ffmpeg.readAllStandardOutput();
    const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    constexpr int kThreshold = 32768 / 100;
    qsizetype first = -1, last = -1, longestGap = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(int(samples[i])) <= kThreshold) continue;
        if (first < 0) first = i;
        else longestGap = std::max(longestGap, i - last - 1);
        last = i;
    }
    if (first < 0) return Audible{};
    return Audible{double(last - first + 1) / kRate, double(longestGap) / kRate};
}

// How long a sound file is heard (Audible::seconds); none when ffmpeg cannot read it.
inline std::optional<double> audibleSeconds(const QString& path) {
    const auto heard = audible(path);
    if (!heard) return std::nullopt;
    return heard->seconds;
}

}  // namespace testing_support
