#include "Services/Audio/AnnotationAudioPlayer.hpp"

#include <filesystem>

#include <QAudioSink>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro6/qcoro/qcorofuture.h>
#include <qcoro6/qcoro/qcoronetworkreply.h>

#include "Config/Network.hpp"
#include "Foundation/Console.hpp"
#include "Services/Audio/ClipDecoder.hpp"
#include "Services/ImageService/ImageLoadError.hpp"
#include "Models/Vocabulary/VocabAnnotations.hpp"
#include "Tracking/Track.hpp"
#include "Tracking/TrackTemplate.hpp"

namespace {

constexpr const char* kPlayerDomain = "Tavlio.AnnotationAudioPlayer";
constexpr const char* kAbandoned = "tavlioAbandoned";
// Silence after a clip's last sample: the output reports the clip done when it has handed over
// its last bytes, and what the sound server still buffers then is this silence, not the clip.
constexpr int kTailMs = 250;
// What the output keeps queued ahead of the speaker.
constexpr int kOutputBufferMs = 100;

class ClipDownloadError : public Error {
public:
    explicit ClipDownloadError(std::string description, long code = 1)
        : Error(kPlayerDomain, code, std::move(description)) {}
};
// The download was abandoned on purpose (the screen closed, a newer play): nobody is told.
class ClipDownloadCancelled : public Error {
public:
    ClipDownloadCancelled() : Error(kPlayerDomain, -999, "The download was cancelled.") {}
};

// Ends a transfer on purpose: its download ends as cancelled, which nobody is told of.
void abandonTransfer(QNetworkReply* reply) {
    reply->setProperty(kAbandoned, true);
    reply->abort();
}

// The address as the image service prints one: a signed address's query never reaches the console.
void printFailure(const char* prefix, const QUrl& url, const std::string& description) {
    Console::print(std::string(prefix) + printableAddress(url) + ": " + description);
}

struct ProbeOutcome {
    std::optional<double> duration;
    std::string error;
};

ProbeOutcome probeFile(const QString& path) {
    try {
        return {ClipDecoder::probe(path), {}};
    } catch (const std::exception& error) {
        return {std::nullopt, describeError(error)};
    }
}

// The transfer's own buffer: the network thread stops reading the socket once this much waits
// for the main thread, so a fast server cannot pile up a body in memory ahead of the cap.
constexpr qint64 kReadBufferBytes = 256 * 1024;

qint64 bytesFor(const QAudioFormat& format, int milliseconds) {
    return qint64(format.bytesForDuration(qint64(milliseconds) * 1000));
}

// Outputs, each from its start until it is deleted; and those of them that were stopped and wait
// for deletion. Qt 6.4's sink turns the event loop in its destructor, so a sink is never deleted
// inside another object's teardown (a parent deleting it crashed there): a stopped sink is
// deleted by a queued call, which any turn of the event loop delivers (deleteLater does not
// outside a running loop: in tests, and once the application's loop has returned). None is left
// for the exit: the sound library's engine is torn down after main returns, and must find no
// stream of ours on its connection then.
std::set<QAudioSink*>& liveSinks() {
    static std::set<QAudioSink*> sinks;
    return sinks;
}
std::set<QAudioSink*>& stoppedSinks() {
    static std::set<QAudioSink*> sinks;
    return sinks;
}

void retire(QAudioSink* sink) {
    stoppedSinks().insert(sink);
    QMetaObject::invokeMethod(
        sink,
        [sink] {
            if (stoppedSinks().erase(sink) != 0) delete sink;
        },
        Qt::QueuedConnection);
}

// Two threads: a probe reads a few pieces of a clip, or counts one that states no length up to
// the cap; more at once would only take processors from the window.
struct ClipProbePool : QThreadPool {
    ClipProbePool() { setMaxThreadCount(2); }
};

}  // namespace

// What the output reads: the clip decoded from its file as the output asks, then kTailMs of
// silence. Owned by the output that reads it, read on the main thread.
//
// It never tells the output that it is at its end. Qt 6.4's PulseAudio output asks atEnd() from
// the sound library's own thread when its stream runs dry, and at the end it then starts a drain
// whose completion calls back into the output object from that thread, even once the output has
// been stopped, and so after it was deleted: a crash now and then under load, at the end of a
// clip. Without an end in sight the output only reports idle, and the player decides the clip is
// over from handedOver(), on its own thread.
class ClipSource : public QIODevice {
public:
    ClipSource(const QString& file, qint64 tailBytes, QObject* parent)
        : QIODevice(parent), stream_(file), tailLeft_(tailBytes) {}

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


std::size_t AnnotationAudioPlayer::liveOutputs() { return liveSinks().size(); }

void AnnotationAudioPlayer::deleteStoppedOutputs() {
    for (QAudioSink* sink : std::exchange(stoppedSinks(), {})) delete sink;
}

QThreadPool& AnnotationAudioPlayer::probePool() {
    static ClipProbePool pool;
    return pool;
}

AnnotationAudioPlayer& AnnotationAudioPlayer::shared() {
    static auto* player = new AnnotationAudioPlayer();
    return *player;
}

AnnotationAudioPlayer::AnnotationAudioPlayer(QObject* parent) : AnnotationAudioPlayer(Options(), parent) {}

AnnotationAudioPlayer::AnnotationAudioPlayer(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      session_(Network::makeSession(this, Network::Redirects::sameHostOnly)) {
    if (options_.cacheDirectory.isEmpty())
        options_.cacheDirectory = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // The application's loop ends with no clip playing and no output left, players that live on
    // (the shared one) included.
    if (auto* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            stop();
            deleteStoppedOutputs();
        });
    }
}

AnnotationAudioPlayer::~AnnotationAudioPlayer() {
    // From here on no download or probe that ends touches this object.
    *alive_ = false;
    releaseOutput();
    for (QNetworkReply* reply : std::exchange(downloads_, {})) abandonTransfer(reply);
}

// MARK: - Playback

void AnnotationAudioPlayer::toggle(const QUrl& url) {
    if (isPlaying_ && currentUrl_ == url) {
        stop();
        return;
    }
    play(url);
}

void AnnotationAudioPlayer::play(const QUrl& url) {
    stop();
    setCurrentUrl(url);
    const auto found = prepared_.find(url);
    if (found != prepared_.end()) {
        switch (start(url, found->second)) {
            case Start::started:
                setPlaying(true);
                setLoading(false);
                return;
            case Start::refused: return;
            case Start::unreadable:
                // Its file went (the cache's limit, a wipe) or broke: fetched again.
                QFile::remove(found->second.file);
                prepared_.erase(found);
                break;
        }
    }
    fallBack(url);
}

void AnnotationAudioPlayer::fallBack(const QUrl& url) {
    setLoading(true);
    waiting_ = url;
    // Joins the fetch already on its way, unless that one was abandoned.
    const auto flight = flights_.find(url);
    if (flight == flights_.end()) fly(url, false);
    else if (abandoned(flight->second)) fly(url, flight->second.forPrefetch);
}

bool AnnotationAudioPlayer::abandoned(const Flight& flight) {
    return flight.abandoned || (flight.reply && flight.reply->property(kAbandoned).toBool());
}

std::optional<double> AnnotationAudioPlayer::duration(const QUrl& url) const {
    const auto found = prepared_.find(url);
    if (found == prepared_.end()) return std::nullopt;
    return found->second.duration;
}

void AnnotationAudioPlayer::stop() {
    if (waiting_) {
        const QUrl url = *std::exchange(waiting_, std::nullopt);
        // A fetch that only this play wanted is abandoned, whether it is still downloading or
        // already reading its file back: a stopped play stores nothing. One a prefetch wants
        // goes on.
        const auto flight = flights_.find(url);
        if (flight != flights_.end() && !flight->second.forPrefetch) {
            flight->second.abandoned = true;
            if (QNetworkReply* reply = flight->second.reply.data()) abandonTransfer(reply);
        }
    }
    releaseOutput();
    setPlaying(false);
    setLoading(false);
}

void AnnotationAudioPlayer::reset() {
    stop();
    prepared_.clear();
}

void AnnotationAudioPlayer::close() {
    stop();
    // A copy: each transfer leaves the set as it ends.
    for (QNetworkReply* reply : std::set<QNetworkReply*>(downloads_)) abandonTransfer(reply);
}

void AnnotationAudioPlayer::playAnnotation(const TutorVocabAnnotation& annotation, const QString& surface) {
    if (!annotation.audioUrl) return;
    const QUrl url(QString::fromStdString(*annotation.audioUrl), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) return;
    toggle(url);
    Track::shared().track(Track::TrackObject::lesson, "tutor_vocab_annotation_audio_played",
                          {{"annotation_id", JSONValue(annotation.id)},
                           {"vocab_term_id", JSONValue(annotation.vocabTermId)},
                           {"surface", JSONValue(surface.toStdString())}});
}

QAudioDevice AnnotationAudioPlayer::output() const {
    return options_.output ? *options_.output : QMediaDevices::defaultAudioOutput();
}

AnnotationAudioPlayer::Start AnnotationAudioPlayer::start(const QUrl& url, const Prepared& prepared) {
    const QAudioDevice device = output();
    const QAudioFormat format = ClipDecoder::playbackFormat();
    auto refuse = [&](const QString& reason) {
        releaseOutput();
        printFailure("AnnotationAudioPlayer: playback did not start for ", url, reason.toStdString());
        emit failed(url, reason);
        return Start::refused;
    };
    if (device.isNull()) return refuse(QStringLiteral("there is no audio output"));
    if (!device.isFormatSupported(format)) return refuse(QStringLiteral("the output cannot play the clip's format"));

    std::unique_ptr<ClipSource> source;
    try {
        source = std::make_unique<ClipSource>(prepared.file, bytesFor(format, kTailMs), nullptr);
    } catch (const std::exception&) {
        return Start::unreadable;
    }
    // No parent: a sink is deleted on its own, once stopped (retire). It owns the device it reads.
    sink_ = new QAudioSink(device, format);
    liveSinks().insert(sink_);
    connect(sink_, &QObject::destroyed, [sink = sink_] { liveSinks().erase(sink); });
    source->setParent(sink_);
    source_ = source.release();
    source_->open(QIODevice::ReadOnly);
    sink_->setBufferSize(bytesFor(format, kOutputBufferMs));
    activeUrl_ = url;
    sink_->start(source_);
    if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState)
        return refuse(QStringLiteral("the audio output refused the clip"));
    // Queued, and for this output only: a change the sound library reports late, or from its own
    // thread, never reaches a later clip's output, nor one already released.
    connect(
        sink_, &QAudioSink::stateChanged, this,
        [this, sink = sink_] {
            if (sink == sink_) onOutputState();
        },
        Qt::QueuedConnection);
    return Start::started;
}

void AnnotationAudioPlayer::onOutputState() {
    if (!sink_) return;
    const QAudio::State state = sink_->state();
    if (state == QAudio::IdleState && source_ && source_->handedOver()) {
        const QUrl url = activeUrl_;
        releaseOutput();
        emit finished(url);
        setPlaying(false);
        return;
    }
    if (state == QAudio::StoppedState && sink_->error() != QAudio::NoError) {
        const QUrl url = activeUrl_;
        releaseOutput();
        printFailure("AnnotationAudioPlayer: playback stopped for ", url, "the audio output failed");
        emit failed(url, QStringLiteral("the audio output failed"));
        setPlaying(false);
    }
}

void AnnotationAudioPlayer::releaseOutput() {
    source_ = nullptr;  // the sink's child
    if (sink_) {
        QAudioSink* sink = std::exchange(sink_, nullptr);
        sink->disconnect(this);
        sink->stop();
        retire(sink);
    }
    activeUrl_.clear();
}

// MARK: - Preparing

void AnnotationAudioPlayer::prefetch(const std::vector<QUrl>& urls) {
    for (const QUrl& url : urls) {
        if (prepared_.count(url)) continue;
        const auto flight = flights_.find(url);
        if (flight != flights_.end() && !abandoned(flight->second)) {
            flight->second.forPrefetch = true;
            continue;
        }
        fly(url, true);
    }
}

void AnnotationAudioPlayer::preparePlayerIfNeeded(const QString& filePath, const QUrl& url) {
    if (prepared_.count(url)) return;
    const ProbeOutcome outcome = probeFile(filePath);
    if (!outcome.duration) {
        printFailure("AnnotationAudioPlayer: AVAudioPlayer init failed for ", url, outcome.error);
        return;
    }
    store(url, Prepared{filePath, *outcome.duration});
}

void AnnotationAudioPlayer::store(const QUrl& url, Prepared prepared) {
    prepared_.try_emplace(url, std::move(prepared));
}

void AnnotationAudioPlayer::fly(const QUrl& url, bool forPrefetch) {
    // A new flight in place of an abandoned one: what the old one returns no longer lands.
    Flight& flight = flights_[url] = Flight{.id = ++lastFlightId_, .forPrefetch = forPrefetch};
    auto running = prepareOne(url, flight.id);
}

QCoro::Task<void> AnnotationAudioPlayer::prepareOne(QUrl url, int flightId) {
    const std::shared_ptr<bool> alive = alive_;
    QString file = cacheFilePath(url);
    std::optional<double> duration;
    std::string error;
    bool cancelled = false;
    try {
        // A clip downloaded before (by this run or an earlier one) is read back, not fetched.
        if (QFileInfo::exists(file)) {
            const ProbeOutcome kept = co_await QtConcurrent::run(&probePool(), probeFile, file);
            if (!*alive) co_return;
            if (kept.duration) {
                duration = kept.duration;
                QFile(file).setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
            } else {
                QFile::remove(file);
            }
        }
        if (!duration) {
            const auto flight = flights_.find(url);
            QPointer<QNetworkReply>* handle =
                flight != flights_.end() && flight->second.id == flightId ? &flight->second.reply : nullptr;
            const QString downloaded = co_await download(url, handle);
            if (!*alive) co_return;
            file = cachedFileURL(downloaded, url);
            const ProbeOutcome fresh = co_await QtConcurrent::run(&probePool(), probeFile, file);
            if (!*alive) co_return;
            if (!fresh.duration) {
                // Not audio (a page, an empty or random body): nothing of it stays.
                QFile::remove(file);
                throw ClipDecodingError(fresh.error);
            }
            duration = fresh.duration;
            trimCache(file);
        }
    } catch (const ClipDownloadCancelled&) {
        cancelled = true;
    } catch (const std::exception& failure) {
        error = describeError(failure);
    }
    if (!*alive) co_return;
    landed(url, flightId, file, duration, error, cancelled);
}

void AnnotationAudioPlayer::landed(const QUrl& url, int flightId, const QString& file,
                                   std::optional<double> duration, const std::string& error, bool cancelled) {
    const auto flight = flights_.find(url);
    if (flight == flights_.end() || flight->second.id != flightId) return;
    const bool forPrefetch = flight->second.forPrefetch;
    const bool dropped = flight->second.abandoned;
    flights_.erase(flight);
    if (dropped) return;
    if (duration) store(url, Prepared{file, *duration});
    const bool awaited = waiting_ && *waiting_ == url;
    if (cancelled) return;
    if (!duration) {
        if (forPrefetch) printFailure("AnnotationAudioPlayer: prefetch failed for ", url, error);
        if (!awaited) return;
        waiting_.reset();
        printFailure("AnnotationAudioPlayer: download fallback failed for ", url, error);
        emit failed(url, QString::fromStdString(error));
        setLoading(false);
        return;
    }
    if (!awaited || currentUrl_ != url) return;
    waiting_.reset();
    const Start started = start(url, prepared_.at(url));
    if (started == Start::unreadable) {
        printFailure("AnnotationAudioPlayer: download fallback failed for ", url, "the clip file cannot be read");
        emit failed(url, QStringLiteral("the clip file cannot be read"));
    }
    setPlaying(started == Start::started);
    setLoading(false);
}

void AnnotationAudioPlayer::trimCache(const QString& keep) {
    const QDir folder(options_.cacheDirectory);
    QFileInfoList files =
        folder.entryInfoList({QStringLiteral("annotation-*")}, QDir::Files | QDir::NoSymLinks, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo& file : files) total += file.size();
    // Oldest first (least recently downloaded or read back); the file just stored stays.
    for (const QFileInfo& file : files) {
        if (total <= options_.maxCacheBytes) break;
        if (file.absoluteFilePath() == QFileInfo(keep).absoluteFilePath()) continue;
        if (QFile::remove(file.absoluteFilePath())) total -= file.size();
    }
}

QCoro::Task<QString> AnnotationAudioPlayer::download(QUrl url, QPointer<QNetworkReply>* handle) {
    if (!url.isValid() || !Network::isSafeServiceUrl(url))
        throw ClipDownloadError("Only https addresses, or http to this computer, are downloaded.");
    if (!QDir().mkpath(options_.cacheDirectory)) throw ClipDownloadError("The cache folder cannot be created.");
    // Written under a private name of the cache folder and moved into place whole
    // (cachedFileURL), so overlapping downloads never mix and nothing probes a half-written file.
    auto file = std::make_shared<QTemporaryFile>(QDir(options_.cacheDirectory).filePath("download-XXXXXX.part"));
    if (!file->open()) throw ClipDownloadError(file->errorString().toStdString());

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(options_.transferTimeoutMs);
    QNetworkReply* reply = session_->get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    downloads_.insert(reply);
    if (handle) *handle = reply;
    auto tooLarge = std::make_shared<bool>(false);
    auto writeFailed = std::make_shared<bool>(false);
    // Each hop judged from the address it leaves: https never hands over to plain http.
    auto hop = std::make_shared<QUrl>(url);
    connect(reply, &QNetworkReply::redirected, reply, [reply, hop](const QUrl& target) {
        if (!Network::isSafeRedirect(*hop, target)) {
            reply->abort();
            return;
        }
        *hop = target;
        emit reply->redirectAllowed();
    });
    auto statusIsSuccess = [reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return status >= 200 && status < 300;
    };
    const qint64 maxBytes = options_.maxClipBytes;
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLarge, maxBytes] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > maxBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    auto written = std::make_shared<qint64>(0);
    connect(reply, &QNetworkReply::readyRead, reply,
            [reply, file, tooLarge, writeFailed, statusIsSuccess, maxBytes, written] {
                // A bounded piece at a time, straight to the file.
                while (reply->bytesAvailable() > 0 && !*tooLarge && !*writeFailed) {
                    const QByteArray chunk = reply->read(kReadBufferBytes);
                    if (chunk.isEmpty()) break;
                    if (!statusIsSuccess()) continue;
                    if (*written + chunk.size() > maxBytes) {
                        *tooLarge = true;
                        reply->abort();
                        return;
                    }
                    if (file->write(chunk) != chunk.size()) {
                        *writeFailed = true;
                        reply->abort();
                        return;
                    }
                    *written += chunk.size();
                }
            });

    const std::shared_ptr<bool> alive = alive_;
    co_await reply;
    const bool abandoned = reply->property(kAbandoned).toBool();
    const QNetworkReply::NetworkError networkError = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString errorText = reply->errorString();
    if (!*alive) throw ClipDownloadCancelled();
    downloads_.erase(reply);
    reply->deleteLater();

    if (abandoned) throw ClipDownloadCancelled();
    if (*tooLarge) throw ClipDownloadError("The clip is larger than " + std::to_string(maxBytes / 1024) + " KiB.");
    if (*writeFailed) throw ClipDownloadError("The clip could not be written to the cache.");
    if (status != 0 && (status < 200 || status >= 300))
        throw ClipDownloadError("The server answered with status " + std::to_string(status) + ".", status);
    if (networkError != QNetworkReply::NoError) {
        // The transfer's own text may quote the whole address, query and all.
        QString shown = errorText;
        const QString printable = QString::fromStdString(printableAddress(url));
        for (const QString& spelling : {url.toString(), QString::fromLatin1(url.toEncoded()), url.toDisplayString()})
            shown.replace(spelling, printable);
        throw ClipDownloadError(shown.toStdString(), networkError);
    }
    if (status == 0) throw ClipDownloadError("The server sent no HTTP answer.");
    if (!file->flush()) throw ClipDownloadError("The clip could not be written to the cache.");
    // Only a whole 2xx body leaves the temporary name.
    file->setAutoRemove(false);
    const QString path = file->fileName();
    file->close();
    co_return path;
}

QString AnnotationAudioPlayer::cachedFileURL(const QString& downloadedFile, const QUrl& url) const {
    if (!QDir().mkpath(options_.cacheDirectory)) {
        QFile::remove(downloadedFile);
        throw ClipDownloadError("The cache folder cannot be created.");
    }
    const QString destination = cacheFilePath(url);
    std::error_code error;
    // rename replaces an existing file in one step.
    std::filesystem::rename(downloadedFile.toStdString(), destination.toStdString(), error);
    if (error) {
        QFile::remove(downloadedFile);
        throw ClipDownloadError("The clip could not be moved into the cache: " + error.message());
    }
    return destination;
}

// MARK: - Cache files

QString AnnotationAudioPlayer::md5Hex(const QUrl& url) {
    return QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Md5).toHex());
}

QString AnnotationAudioPlayer::cacheExtension(const QUrl& url) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString name = url.fileName(QUrl::FullyDecoded);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return QStringLiteral("audio");
    const QString extension = name.mid(dot + 1);
    return allowed.match(extension).hasMatch() ? extension : QStringLiteral("audio");
}

QString AnnotationAudioPlayer::cacheFilePath(const QUrl& url) const {
    return QDir(options_.cacheDirectory)
        .filePath(QStringLiteral("annotation-") + md5Hex(url) + QLatin1Char('.') + cacheExtension(url));
}

// MARK: - Observed state

void AnnotationAudioPlayer::setPlaying(bool value) {
    if (isPlaying_ == value) return;
    isPlaying_ = value;
    emit isPlayingChanged();
}

void AnnotationAudioPlayer::setLoading(bool value) {
    if (isLoading_ == value) return;
    isLoading_ = value;
    emit isLoadingChanged();
}

void AnnotationAudioPlayer::setCurrentUrl(const QUrl& url) {
    if (currentUrl_ == url) return;
    currentUrl_ = url;
    emit currentUrlChanged();
}

#include "moc_AnnotationAudioPlayer.cpp"
