#pragma once

// Tests and benchmarks that play real audio: the default output must be a real sound server's
// (ctest starts a private PulseAudio server with a null sink for them, scripts/sound-server.sh),
// and what it played can be recorded from the null sink's monitor.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <vector>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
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

// A steady low tone (kHertz) played to a sink while it lives, from a thread of its own, through
// the same audio library as the player and with as much queued ahead of the speaker as it is
// given (as the player queues). Recorded on the same monitor as a clip, it goes through what the
// clip goes through on a busy machine, the player aside: the sound server or this process held
// up, both streams run dry at the same moment and are heard on later, nothing lost. A gap in the
// clip that the tone has at the same moment is the machine's; one the tone plays through is the
// player's.
class ControlTone {
public:
    static constexpr int kHertz = 250;
    // ffmpeg filter chains that part a recording: the tone's band, below 1 kHz, and what lies
    // above it, from 1.5 kHz (a clip of higher sound). Each leaves the other's sound at well under
    // 1 % of full scale, where Audible hears silence.
    static QString band() { return QStringLiteral("lowpass=f=600,lowpass=f=600"); }
    static QString above() { return QStringLiteral("highpass=f=1500,highpass=f=1500"); }

    ControlTone(const QAudioDevice& device, int bufferMs) {
        thread_.setObjectName(QStringLiteral("control tone"));
        thread_.start();
        context_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &context_,
            [this, device, bufferMs] {
                QAudioFormat format;
                format.setSampleRate(48000);
                format.setChannelCount(2);
                format.setSampleFormat(QAudioFormat::Int16);
                source_ = new Source(format);
                source_->open(QIODevice::ReadOnly);
                sink_ = new QAudioSink(device, format);
                sink_->setBufferSize(format.bytesForDuration(qint64(bufferMs) * 1000));
                sink_->start(source_);
                started_ = sink_->error() == QAudio::NoError && sink_->state() != QAudio::StoppedState;
            },
            Qt::BlockingQueuedConnection);
    }
    ~ControlTone() {
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                if (sink_) sink_->stop();
                delete sink_;
                delete source_;
                context_.moveToThread(QCoreApplication::instance()->thread());
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    ControlTone(const ControlTone&) = delete;
    ControlTone& operator=(const ControlTone&) = delete;

    // Whether the output took the tone.
    bool started() const { return started_; }

private:
    // The tone without an end, at a quarter of full scale, after a tenth of a second of silence
    // and faded in over the next: the sound server drops the first few milliseconds of a stream
    // that starts while the monitor is recorded (it mixes them into what it has already handed
    // the recorder), and a tone cut in at once would be heard as a click in every band.
    class Source : public QIODevice {
    public:
        explicit Source(const QAudioFormat& format) : format_(format) {}
        bool isSequential() const override { return true; }
        bool atEnd() const override { return false; }

    protected:
        qint64 readData(char* data, qint64 maxSize) override {
            const int channels = format_.channelCount();
            const qint64 frames = maxSize / (2 * channels);
            auto* out = reinterpret_cast<qint16*>(data);
            const double rate = format_.sampleRate();
            for (qint64 i = 0; i < frames; ++i, ++frame_) {
                const double t = double(frame_) / rate - kSilence;
                const double fade = t < 0 ? 0.0 : t < kFade ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / kFade) : 1.0;
                const auto sample = qint16(8000 * fade * std::sin(2 * std::numbers::pi * kHertz * t));
                for (int channel = 0; channel < channels; ++channel) *out++ = sample;
            }
            return frames * 2 * channels;
        }
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        static constexpr double kSilence = 0.1;
        static constexpr double kFade = 0.1;
        QAudioFormat format_;
        qint64 frame_ = 0;
    };

    QThread thread_;
    QObject context_;
    QAudioSink* sink_ = nullptr;
    Source* source_ = nullptr;
    bool started_ = false;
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
    // A stretch of silence within what was heard, in seconds from the file's start.
    struct Gap {
        double start = 0;
        double seconds = 0;
        double end() const { return start + seconds; }
    };
    double seconds = 0;
    double longestGap = 0;
    double start = 0;  // the first sample heard, from the file's start
    // The gaps of a millisecond and more, in order: shorter runs are also the quiet samples
    // around a wave's zero crossings (a 250 Hz sine's last a twentieth of that).
    std::vector<Gap> gaps;
    double gapsTotal() const {
        double total = 0;
        for (const Gap& gap : gaps) total += gap.seconds;
        return total;
    }
};

// None when ffmpeg cannot read the file. filter, when given, is an ffmpeg audio filter chain
// applied first: one band of a recording that holds several sounds.
inline std::optional<Audible> audible(const QString& path, const QString& filter = {}) {
    constexpr int kRate = 48000;
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                          QStringLiteral("-nostdin"), QStringLiteral("-i"), path};
    if (!filter.isEmpty()) arguments << QStringLiteral("-af") << filter;
    arguments << QStringLiteral("-f") << QStringLiteral("s16le") << QStringLiteral("-ac") << QStringLiteral("1")
              << QStringLiteral("-ar") << QString::number(kRate) << QStringLiteral("-");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return std::nullopt;
    const QByteArray pcm = ffmpeg.readAllStandardOutput();
    const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    constexpr int kThreshold = 32768 / 100;
    constexpr qsizetype kShortestGap = kRate / 1000;
    qsizetype first = -1, last = -1, longestGap = 0;
    std::vector<Audible::Gap> gaps;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(int(samples[i])) <= kThreshold) continue;
        if (first < 0) {
            first = i;
        } else {
            const qsizetype gap = i - last - 1;
            longestGap = std::max(longestGap, gap);
            if (gap >= kShortestGap) gaps.push_back({double(last + 1) / kRate, double(gap) / kRate});
        }
        last = i;
    }
    if (first < 0) return Audible{};
    return Audible{double(last - first + 1) / kRate, double(longestGap) / kRate, double(first) / kRate,
                   std::move(gaps)};
}

// How long a sound file is heard (Audible::seconds); none when ffmpeg cannot read it.
inline std::optional<double> audibleSeconds(const QString& path) {
    const auto heard = audible(path);
    if (!heard) return std::nullopt;
    return heard->seconds;
}

}  // namespace testing_support
