#pragma once

// Plays short audio clips that live at remote addresses (learners' recorded answers, tutors'
// vocabulary notes), one at a time and each from its beginning. A clip is downloaded into the
// cache folder as "annotation-<md5 of its address>.<extension>" and decoded there, once, to
// the PCM the default output plays: a prepared clip then starts with no input or output. Bound
// to the main thread; downloads and decoding run beside it.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QAudioDevice>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <qcoro6/qcoro/qcorotask.h>

#include "Services/Audio/ClipDecoder.hpp"

class QAudioSink;
class QBuffer;
class QNetworkAccessManager;
class QNetworkReply;
struct TutorVocabAnnotation;

class AnnotationAudioPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QUrl currentUrl READ currentUrl NOTIFY currentUrlChanged)

public:
    static constexpr qint64 kMaxClipBytes = 64ll * 1024 * 1024;

    struct Options {
        QString cacheDirectory;  // empty: the application's cache folder
        // The output; none: the system's default output at the moment a clip starts.
        std::optional<QAudioDevice> output;
        int transferTimeoutMs = 30000;
        qint64 maxClipBytes = kMaxClipBytes;  // a larger download is abandoned
    };

    // The process-wide player; the screens make their own.
    static AnnotationAudioPlayer& shared();

    explicit AnnotationAudioPlayer(QObject* parent = nullptr);
    explicit AnnotationAudioPlayer(Options options, QObject* parent = nullptr);
    // Stops the clip and abandons every download still running.
    ~AnnotationAudioPlayer() override;

    bool isPlaying() const { return isPlaying_; }
    bool isLoading() const { return isLoading_; }
    QUrl currentUrl() const { return currentUrl_.value_or(QUrl()); }
    const std::optional<QUrl>& lastUrl() const { return currentUrl_; }

    // Stops the clip when it is the one playing, else plays it.
    Q_INVOKABLE void toggle(const QUrl& url);
    // Starts the clip from its beginning, at once when it is prepared; otherwise downloads it
    // first (loading). A clip whose output does not start leaves the player idle.
    Q_INVOKABLE void play(const QUrl& url);
    // The prepared clip's length in seconds; none while it is not prepared.
    std::optional<double> duration(const QUrl& url) const;
    bool isPrepared(const QUrl& url) const { return prepared_.count(url) != 0; }
    // Prepares each clip that is not prepared yet; the first clip stored for an address stays.
    void prefetch(const std::vector<QUrl>& urls);
    // Prepares the clip from a file of this machine (one the app recorded or downloaded
    // itself), unless one is prepared for url already.
    void preparePlayerIfNeeded(const QString& filePath, const QUrl& url);
    // Cancels the download it fell back to, stops the clip, and is idle; currentUrl stays.
    Q_INVOKABLE void stop();
    // stop, then forgets every prepared clip.
    void reset();
    // stop, and abandons every download still running (prefetches included): what closing the
    // screen that owns the player does.
    Q_INVOKABLE void close();
    // Toggles the note's clip and records "tutor_vocab_annotation_audio_played"; nothing when
    // it has no address that parses.
    void playAnnotation(const TutorVocabAnnotation& annotation, const QString& surface);

    // "annotation-" + md5Hex(url) + "." + the path's extension when it is 1 to 8 letters or
    // digits, else "audio"; in the cache folder.
    QString cacheFilePath(const QUrl& url) const;
    static QString md5Hex(const QUrl& url);
    static QString cacheExtension(const QUrl& url);

    // The outputs of this process that exist: playing, or stopped and not deleted yet. A stopped
    // output is deleted at the next turn of the event loop, and when the application quits.
    static std::size_t liveOutputs();
    // Deletes the stopped outputs now; never from inside an object's destructor.
    static void deleteStoppedOutputs();

signals:
    void isPlayingChanged();
    void isLoadingChanged();
    void currentUrlChanged();
    // A clip played to its end (before the player went idle).
    void finished(const QUrl& url);
    // A clip did not start: the output refused it, or its download or decoding failed.
    void failed(const QUrl& url, const QString& reason);

private:
    struct Prepared {
        std::shared_ptr<const DecodedClip> clip;
    };
    // Downloads, stores and decodes url; throws with a description on any failure.
    // handle, when given, holds the transfer while it runs (so stop can abandon it).
    QCoro::Task<std::shared_ptr<const DecodedClip>> downloadAndPrepare(QUrl url,
                                                                       QPointer<QNetworkReply>* handle = nullptr);
    QCoro::Task<QString> download(QUrl url, QPointer<QNetworkReply>* handle);
    QCoro::Task<void> prefetchOne(QUrl url);
    QCoro::Task<void> downloadAndPlay(QUrl url, int generation);
    bool start(const QUrl& url, const std::shared_ptr<const DecodedClip>& clip);
    void store(const QUrl& url, std::shared_ptr<const DecodedClip> clip);
    void releaseOutput();
    void onOutputState();
    void setPlaying(bool value);
    void setLoading(bool value);
    void setCurrentUrl(const QUrl& url);
    QAudioDevice output() const;

    Options options_;
    QNetworkAccessManager* session_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool isPlaying_ = false;
    bool isLoading_ = false;
    std::optional<QUrl> currentUrl_;
    std::map<QUrl, Prepared> prepared_;
    // The output of the clip playing, and the clip's bytes it reads.
    QAudioSink* sink_ = nullptr;
    QBuffer* source_ = nullptr;
    QUrl activeUrl_;
    // Each fallback download carries the generation it started in; stop moves on to the next,
    // so a download that ends after a stop changes nothing.
    int generation_ = 0;
    QPointer<QNetworkReply> fallbackReply_;
    std::set<QNetworkReply*> downloads_;
};
