#include "Services/Audio/ClipOutput.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <QAudioSink>
#include <QCoreApplication>
#include <QThread>

#include "Services/Audio/ClipDecoder.hpp"

namespace {

qint64 clipOutputBytes(const QAudioFormat& format, int milliseconds) {
    return qint64(format.bytesForDuration(qint64(milliseconds) * 1000));
}

// The outputs that exist, and those of them released and not deleted yet; the player's thread
// waits on the second when the application quits.
struct ClipOutputCensus {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t live = 0;
    std::size_t released = 0;
};

ClipOutputCensus& census() {
    static ClipOutputCensus counts;
    return counts;
}

// The one thread every clip plays from, made when the first clip starts. It is never deleted: a
// thread still running at the very end (no application object was ever made) is left to the
// process's exit rather than aborting it.
QThread*& audioThreadObject() {
    static QThread* thread = nullptr;
    return thread;
}

// Ends the audio thread when the application object goes: every output was released when the
// application's loop ended (the players stop at aboutToQuit), and the thread's last turn deletes
// what was released. The sound library's engine is torn down after main returns and must find
// no stream of ours then.
void stopAudioThread() {
    if (QThread* thread = audioThreadObject()) {
        thread->quit();
        thread->wait(5000);
    }
}

QThread* audioThread() {
    QThread*& thread = audioThreadObject();
    if (!thread) {
        thread = new QThread();
        thread->setObjectName(QStringLiteral("Tavlio audio"));
        qAddPostRoutine(stopAudioThread);
    }
    if (!thread->isRunning()) thread->start();
    return thread;
}

}  // namespace

// What the output reads: the clip decoded from its file as the output asks, then tailMs of
// silence. Owned by the ClipOutput whose sink reads it, both on the audio thread.
//
// It never tells the output that it is at its end. Qt 6.4's PulseAudio output asks atEnd() from
// the sound library's own thread when its stream runs dry, and at the end it then starts a drain
// whose completion calls back into the output object from that thread, even once the output has
// been stopped, and so after it was deleted: a crash now and then under load, at the end of a
// clip. Without an end in sight the output only reports idle, and the clip is over when
// handedOver() says so.
class ClipSource : public QIODevice {
public:
    ClipSource(const QString& file, qint64 tailBytes) : stream_(file), tailLeft_(tailBytes) {}

    bool isSequential() const override { return true; }
    bool atEnd() const override { return false; }
    // Every sample and the silence after them went to the output.
    bool handedOver() const { return ended_ && tailLeft_ == 0; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 got = 0;
        if (!ended_) {
            try {
                got = stream_.read(data, maxSize);
                // Nothing read is not the end: the output also asks for less than a frame, or for
                // nothing at all, while the clip plays. Only the stream's own end ends the clip.
                if (got == 0 && stream_.atEnd()) ended_ = true;
            } catch (const std::exception&) {
                // A file that breaks off mid-clip ends the clip there.
                got = 0;
                ended_ = true;
            }
        }
        if (ended_ && got < maxSize && tailLeft_ > 0) {
            const qint64 silence = std::min(tailLeft_, maxSize - got);
            std::fill_n(data + got, silence, '\0');
            tailLeft_ -= silence;
            got += silence;
        }
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    ClipStream stream_;
    qint64 tailLeft_;
    bool ended_ = false;
};

ClipOutput::ClipOutput(QString file, QAudioDevice device, int bufferMs, int tailMs)
    : file_(std::move(file)), device_(std::move(device)), bufferMs_(bufferMs), tailMs_(tailMs) {
    {
        const std::lock_guard lock(census().mutex);
        ++census().live;
    }
    moveToThread(audioThread());
}

// Reached through release alone, which stopped and deleted the output first: a sink is never
// deleted inside another object's teardown.
ClipOutput::~ClipOutput() {
    const std::lock_guard lock(census().mutex);
    --census().live;
    --census().released;
    census().changed.notify_all();
}

void ClipOutput::start() {
    QMetaObject::invokeMethod(this, &ClipOutput::open, Qt::QueuedConnection);
}

void ClipOutput::release() {
    {
        const std::lock_guard lock(census().mutex);
        ++census().released;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            stopOutput();
            deleteLater();
        },
        Qt::QueuedConnection);
}

std::size_t ClipOutput::live() {
    const std::lock_guard lock(census().mutex);
    return census().live;
}

bool ClipOutput::waitForReleased(int timeoutMs) {
    std::unique_lock lock(census().mutex);
    return census().changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                     [] { return census().released == 0; });
}

void ClipOutput::open() {
    const QAudioFormat format = ClipDecoder::playbackFormat();
    try {
        source_ = new ClipSource(file_, clipOutputBytes(format, tailMs_));
    } catch (const std::exception&) {
        emit unreadable();
        return;
    }
    // No parent: the sink is deleted on its own, from a call of this thread's loop (stopOutput),
    // never inside another object's teardown: Qt 6.4's sink turns the event loop in its
    // destructor, and a parent deleting it crashed there.
    sink_ = new QAudioSink(device_, format);
    source_->open(QIODevice::ReadOnly);
    sink_->setBufferSize(clipOutputBytes(format, bufferMs_));
    sink_->start(source_);
    if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
        stopOutput();
        emit refused(QStringLiteral("the audio output refused the clip"));
        return;
    }
    // Queued, and for this sink only: the sound library may report a change late, or from its
    // own thread.
    connect(
        sink_, &QAudioSink::stateChanged, this,
        [this, sink = sink_] {
            if (sink == sink_) onState();
        },
        Qt::QueuedConnection);
}

void ClipOutput::onState() {
    const QAudio::State state = sink_->state();
    if (state == QAudio::IdleState && source_->handedOver()) {
        stopOutput();
        emit finished();
    } else if (state == QAudio::StoppedState && sink_->error() != QAudio::NoError) {
        stopOutput();
        emit failed(QStringLiteral("the audio output failed"));
    }
}

void ClipOutput::stopOutput() {
    // Taken out first: the sink's destructor turns this thread's loop, which may deliver a state
    // change that must find no sink.
    if (QAudioSink* sink = std::exchange(sink_, nullptr)) {
        sink->disconnect(this);
        sink->stop();
        delete sink;
    }
    delete std::exchange(source_, nullptr);
}

#include "moc_ClipOutput.cpp"
