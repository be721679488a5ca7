#pragma once

// Tests and benchmarks that play real audio: the default output must be a real sound server's
// (ctest starts a private PulseAudio server with a null sink for them, scripts/sound-server.sh),
// and what it played can be recorded from the null sink's monitor.

#include <cmath>
#include <cstdlib>
#include <optional>

#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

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

// Records the null sink's monitor into a WAV file while it lives (parecord, 20 ms latency).
class MonitorRecording {
public:
    explicit MonitorRecording(QString path) : path_(std::move(path)) {
        process_.start(QStringLiteral("parecord"),
                       {QStringLiteral("--latency-msec=20"), QStringLiteral("--device=tavlio_null.monitor"),
                        QStringLiteral("--file-format=wav"), path_});
    }
    ~MonitorRecording() { stop(); }
    bool started() { return process_.waitForStarted(5000); }
    // Ends the recording; the file is complete afterwards.
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(1000);
    }
    const QString& path() const { return path_; }

private:
    QString path_;
    QProcess process_;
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

// How long a sound file is heard: from its first sample above 1 % of full scale to its last, in
// seconds (ffmpeg decodes it, so a recorded answer and a recording of the monitor are measured
// alike); none when ffmpeg cannot read it. Silence before and after does not count, nor does a
// clip's own trailing silence, so what was played is compared with what the clip holds.
inline std::optional<double> audibleSeconds(const QString& path) {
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
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(int(samples[i])) <= kThreshold) continue;
        if (first < 0) first = i;
        last = i;
    }
    if (first < 0) return 0.0;
    return double(last - first + 1) / kRate;
}

}  // namespace testing_support
