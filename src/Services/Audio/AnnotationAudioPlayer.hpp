#pragma once

// Plays short audio clips that live at remote addresses (learners' recorded answers, tutors'
// vocabulary notes), one at a time and each from its beginning. A clip is downloaded once per
// address into the cache folder as "annotation-<md5 of its address>.<extension>" (a file
// already there is read back instead) and probed for its length: it is then prepared. Playing
// decodes it from that file a few pieces ahead of the output, so however many long clips a
// sheet prepares, memory holds none of them whole. The clip files stay within a size limit,
// oldest first. Bound to the main thread; downloads and probing run beside it, and the clip
// playing is read and fed to the output on the audio thread (ClipOutput), which the window's
// thread never holds up.
//
// It emits its signals in the middle of its own work and goes on using itself after them (play,
// toggle, stop, reset and close; a download landing; a clip ending, failing or found unreadable):
// a slot connected to them must never delete the player, though it may deleteLater it.

#include <atomic>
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


class ClipOutput;
class QNetworkAccessManager;
class QNetworkReply;
class QThreadPool;
struct TutorVocabAnnotation;

class AnnotationAudioPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QUrl currentUrl READ currentUrl NOTIFY currentUrlChanged)

public:
    static constexpr qint64 kMaxClipBytes = 64ll * 1024 * 1024;
    static constexpr qint64 kMaxCacheBytes = 512ll * 1024 * 1024;

    struct Options {
        QString cacheDirectory;  // empty: the application's cache folder
        // The output; none: the system's default output at the moment a clip starts.
        std::optional<QAudioDevice> output;
        int transferTimeoutMs = 30000;
        qint64 maxClipBytes = kMaxClipBytes;  // a larger download is abandoned
        // The clip files of the cache folder together; past it the oldest go.
        qint64 maxCacheBytes = kMaxCacheBytes;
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
    // Prepares each clip that is not prepared yet; an address already on its way (for a
    // prefetch or a play) is not fetched again, however often it is given.
    void prefetch(const std::vector<QUrl>& urls);
    // The addresses being fetched or probed now.
    std::size_t preparing() const { return flights_.size(); }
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
    // Moves a finished download into url's cache file, replacing what was there in one step
    // (a reader sees the old file or the new one, never a mix); creates the cache folder.
    // Returns the cache file's path; throws with a description when the folder or the move fails.
    QString cachedFileURL(const QString& downloadedFile, const QUrl& url) const;
    static QString md5Hex(const QUrl& url);
    static QString cacheExtension(const QUrl& url);

    // The outputs of this process that exist: starting, playing, or stopped and not deleted yet.
    // Clips play from the audio thread, which deletes a stopped output on its own, at once.
    static std::size_t liveOutputs();
    // Waits until the audio thread has deleted every stopped output (what quitting does).
    static void deleteStoppedOutputs();
    // The threads that probe clips, a pool of the players' own: the global pool decodes the
    // window's pictures and the service's answers, and a sheet of long clips held all of it.
    // A probe nobody wants any more (its play stopped, its player closed or gone) ends before it
    // starts, or at its next piece; the process never waits for the pool when it exits.
    static QThreadPool& probePool();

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
        QString file;
        double duration = 0;
    };
    // One address on its way: fetched (or read back) and probed, once for everyone who wants it.
    struct Flight {
        int id = 0;
        bool forPrefetch = false;  // a prefetch wants it; else only a play waits for it
        QPointer<QNetworkReply> reply;
        // The play it was for stopped and nobody else wants it, or the player closed or went:
        // whatever it returns is dropped, and its probe, on a thread of the pool, ends at its
        // next piece.
        std::shared_ptr<std::atomic<bool>> unwanted = std::make_shared<std::atomic<bool>>(false);
    };
    enum class Start { started, refused, unreadable };

    void fly(const QUrl& url, bool forPrefetch);
    static bool abandoned(const Flight& flight);
    static void abandon(Flight& flight);
    // Every flight is unwanted and every transfer abandoned, prefetches included.
    void abandonAll();
    QCoro::Task<void> prepareOne(QUrl url, int flightId, std::shared_ptr<const std::atomic<bool>> unwanted);
    void landed(const QUrl& url, int flightId, const QString& file, std::optional<double> duration,
                const std::string& error, bool cancelled);
    // Downloads url into a temporary file of the cache folder, 2xx only, within the size cap;
    // returns its path. The flight flightId holds the transfer while it runs (so stop can abandon
    // it). Each try goes out, is read and is sent again as every transfer of the application's
    // (Network::sendOnce, Network::readTry); redirects are followed here, hop by hop.
    QCoro::Task<QString> download(QUrl url, int flightId);
    void fallBack(const QUrl& url);
    // Hands the clip to the audio thread, which reports back whether it played (finished,
    // failed), could not start (refused) or found no clip in its file (unreadable). A clip just
    // fetched that turns out unreadable fails; one prepared earlier is fetched again.
    Start start(const QUrl& url, const Prepared& prepared, bool justFetched = false);
    void store(const QUrl& url, Prepared prepared);
    void trimCache(const QString& keep);
    void releaseOutput();
    void onOutputFinished();
    void onOutputRefused(const QString& reason);
    void onOutputUnreadable();
    void onOutputFailed(const QString& reason);
    // The output ended, or did not start, without the clip's end: printed, told, idle.
    void endOutput(QUrl url, const char* printedAs, const QString& reason);
    // url's prepared file holds no clip any more: forgotten, and fetched again; one just fetched
    // fails instead.
    void unreadable(QUrl url, bool justFetched);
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
    std::map<QUrl, Flight> flights_;
    int lastFlightId_ = 0;
    // The address a play waits for (not prepared when it was played); stop forgets it.
    std::optional<QUrl> waiting_;
    // The clip playing on the audio thread; ticket_ tells its reports from those of clips
    // released before it, which may still be on their way.
    ClipOutput* output_ = nullptr;
    int ticket_ = 0;
    int lastTicket_ = 0;
    bool outputJustFetched_ = false;
    QUrl activeUrl_;
    std::set<QNetworkReply*> downloads_;
};
