#pragma once

// Tests and benchmarks that play real audio: the default output must be a real sound server's
// (ctest starts a private PulseAudio server with a null sink for them, scripts/sound-server.sh),
// and what it played can be recorded from the null sink's monitor.

#include <cmath>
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

}  // namespace testing_support
