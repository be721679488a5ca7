#pragma once

// One clip on its way to the speaker, played from a thread of its own: the audio thread, one for
// the whole process. The output reads the clip a few pieces at a time from a timer of the thread
// it lives on, and any stretch in which that thread does something else is heard as silence; the
// window's thread paints, lays out and decodes answers, and a busy machine made whole seconds of
// it. On the audio thread nothing else runs, so nothing the window does can starve a clip.
//
// The player makes a ClipOutput on its own thread, hands it to the audio thread (start), and
// hears back by queued signals; it ends it with release, after which the output stops and is
// deleted on the audio thread and emits nothing more. A report it queued before the release may
// still be delivered to the player afterwards: the player tells such a late report by the ticket
// it gave the clip, and drops it. Opening the clip's file, which reads and probes the container,
// happens on the audio thread too, so a clip slow to open never holds the window.
//
// The audio thread is scheduled as the window's: under the ordinary scheduling policy a Qt thread
// priority changes nothing, and a real-time one is not granted to an ordinary process. What keeps
// the sound whole when that thread misses its turn on a busy machine is the output's queue: the
// bufferMs of sound handed to the sound server ahead of what is heard.

#include <cstddef>

#include <QAudioDevice>
#include <QObject>
#include <QString>

class ClipSource;
class QAudioSink;

class ClipOutput : public QObject {
    Q_OBJECT

public:
    // Made on any thread, with no parent; moved to the audio thread here.
    ClipOutput(QString file, QAudioDevice device, int bufferMs, int tailMs);
    ~ClipOutput() override;

    // From the player's thread: opens the file and starts the output, on the audio thread.
    void start();
    // From the player's thread, once: stops the clip; the output and this object are deleted on
    // the audio thread and emit nothing afterwards (reports queued before still arrive).
    void release();

    // The outputs of this process that exist: started or not, playing, or released and not
    // deleted yet.
    static std::size_t live();
    // Waits (up to timeoutMs) until every released output has been deleted; false if one has not.
    static bool waitForReleased(int timeoutMs);

signals:
    // The file cannot be opened or is not a clip (it went, or broke): not the output's fault.
    void unreadable();
    // The output did not start.
    void refused(const QString& reason);
    // Every sample and the silence after them were handed to the sound server.
    void finished();
    // The output failed while the clip played.
    void failed(const QString& reason);

private:
    void open();
    void stopOutput();
    void onState();

    QString file_;
    QAudioDevice device_;
    int bufferMs_;
    int tailMs_;
    QAudioSink* sink_ = nullptr;
    ClipSource* source_ = nullptr;  // owned here, read by sink_
};
