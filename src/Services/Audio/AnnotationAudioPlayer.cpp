#include "Services/Audio/AnnotationAudioPlayer.hpp"

#include <filesystem>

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

#include "API/Exchange.hpp"
#include "Config/Network.hpp"
#include "Foundation/Console.hpp"
#include "Services/Audio/ClipDecoder.hpp"
#include "Services/Audio/ClipOutput.hpp"
#include "Services/ImageService/ImageLoadError.hpp"
#include "Models/Vocabulary/VocabAnnotations.hpp"
#include "Tracking/Track.hpp"
#include "Tracking/TrackTemplate.hpp"

namespace {

constexpr const char* kPlayerDomain = "Tavlio.AnnotationAudioPlayer";
constexpr const char* kAbandoned = "tavlioAbandoned";
constexpr const char* kDidNotStart = "AnnotationAudioPlayer: playback did not start for ";
// What the output keeps queued ahead of the speaker: the audio thread may miss its turn this
// long on a busy machine before a gap is heard (with a tenth of a second queued, gaps of up to
// 60 ms were heard at a load of twice the cores). Starting waits for nothing more (the clip
// decodes far faster than it plays) and stopping drops what is queued, so neither is slower.
constexpr int kOutputBufferMs = 200;
// Silence after a clip's last sample: the output reports the clip done when it has handed over
// its last bytes, and what the sound server still buffers then is this silence, not the clip.
constexpr int kTailMs = 250;
static_assert(kTailMs > kOutputBufferMs, "the end is reported once the clip itself has been heard");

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
    bool cancelled = false;  // nobody wanted it any more: no verdict on the file
};

ProbeOutcome probeFile(const QString& path, const ClipDecoder::Cancelled& cancelled = {}) {
    try {
        return {ClipDecoder::probe(path, cancelled), {}};
    } catch (const ClipReadingCancelled&) {
        return {std::nullopt, {}, true};
    } catch (const std::exception& error) {
        return {std::nullopt, describeError(error)};
    }
}

// The transfer's own buffer: the network thread stops reading the socket once this much waits
// for the main thread, so a fast server cannot pile up a body in memory ahead of the cap.
constexpr qint64 kReadBufferBytes = 256 * 1024;
static_assert(kReadBufferBytes >= Network::kUnreadBodyBytes, "an unread body that ends by itself fits");

// Two threads: a probe reads a few pieces of a clip, or counts one that states no length up to
// the cap; more at once would only take processors from the window.
struct ClipProbePool : QThreadPool {
    ClipProbePool() { setMaxThreadCount(2); }
};

}  // namespace

std::size_t AnnotationAudioPlayer::liveOutputs() { return ClipOutput::live(); }

void AnnotationAudioPlayer::deleteStoppedOutputs() {
    if (!ClipOutput::waitForReleased(5000))
        Console::print("AnnotationAudioPlayer: the audio thread did not delete a stopped output in time");
}

QThreadPool& AnnotationAudioPlayer::probePool() {
    // Never deleted: a pool's destructor waits for every probe queued or running, and the process
    // must not wait for clips nobody will hear. By then every player has cancelled its probes.
    static auto* pool = new ClipProbePool();
    return *pool;
}

AnnotationAudioPlayer& AnnotationAudioPlayer::shared() {
    static auto* player = new AnnotationAudioPlayer();
    return *player;
}

AnnotationAudioPlayer::AnnotationAudioPlayer(QObject* parent) : AnnotationAudioPlayer(Options(), parent) {}

AnnotationAudioPlayer::AnnotationAudioPlayer(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      session_(Network::makeSession(this)) {
    if (options_.cacheDirectory.isEmpty())
        options_.cacheDirectory = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // The application's loop ends with no clip playing, no output left and no probe wanted,
    // players that live on (the shared one) included.
    if (auto* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            close();
            deleteStoppedOutputs();
        });
    }
}

AnnotationAudioPlayer::~AnnotationAudioPlayer() {
    // From here on no download or probe that ends touches this object.
    *alive_ = false;
    releaseOutput();
    abandonAll();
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
            case Start::unreadable: unreadable(url, false); return;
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
    return flight.unwanted->load() || (flight.reply && flight.reply->property(kAbandoned).toBool());
}

void AnnotationAudioPlayer::abandon(Flight& flight) {
    flight.unwanted->store(true);
    // The abort ends the download inside it, and the flight lands and is erased there: nothing of
    // it is read after.
    if (QNetworkReply* reply = flight.reply.data()) abandonTransfer(reply);
}

void AnnotationAudioPlayer::abandonAll() {
    for (auto& [url, flight] : flights_) flight.unwanted->store(true);
    // An abort ends its download inside it: the download leaves downloads_ and its flight lands
    // and leaves flights_ before abort returns. So the transfers are taken first, each one
    // watched, and only then abandoned.
    const std::vector<QPointer<QNetworkReply>> transfers(downloads_.begin(), downloads_.end());
    for (const QPointer<QNetworkReply>& reply : transfers)
        if (reply) abandonTransfer(reply);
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
        if (flight != flights_.end() && !flight->second.forPrefetch) abandon(flight->second);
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
    // Whatever is on its way, read back, downloading or being probed, is nobody's any more.
    abandonAll();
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

AnnotationAudioPlayer::Start AnnotationAudioPlayer::start(const QUrl& url, const Prepared& prepared,
                                                         bool justFetched) {
    const QAudioDevice device = output();
    auto refuse = [&](const QString& reason) {
        endOutput(url, kDidNotStart, reason);
        return Start::refused;
    };
    if (device.isNull()) return refuse(QStringLiteral("there is no audio output"));
    if (!device.isFormatSupported(ClipDecoder::playbackFormat()))
        return refuse(QStringLiteral("the output cannot play the clip's format"));
    // A file that went (the cache's limit, a wipe) is known at once; one that broke, once the
    // audio thread has tried it.
    if (!QFileInfo::exists(prepared.file)) return Start::unreadable;

    releaseOutput();
    output_ = new ClipOutput(prepared.file, device, kOutputBufferMs, kTailMs);
    ticket_ = ++lastTicket_;
    outputJustFetched_ = justFetched;
    activeUrl_ = url;
    const auto current = [this, ticket = ticket_](auto report) {
        return [this, ticket, report](auto... arguments) {
            if (ticket == ticket_) (this->*report)(arguments...);
        };
    };
    connect(output_, &ClipOutput::finished, this, current(&AnnotationAudioPlayer::onOutputFinished),
            Qt::QueuedConnection);
    connect(output_, &ClipOutput::refused, this, current(&AnnotationAudioPlayer::onOutputRefused),
            Qt::QueuedConnection);
    connect(output_, &ClipOutput::unreadable, this, current(&AnnotationAudioPlayer::onOutputUnreadable),
            Qt::QueuedConnection);
    connect(output_, &ClipOutput::failed, this, current(&AnnotationAudioPlayer::onOutputFailed),
            Qt::QueuedConnection);
    output_->start();
    return Start::started;
}

void AnnotationAudioPlayer::onOutputFinished() {
    const QUrl url = activeUrl_;
    releaseOutput();
    emit finished(url);
    setPlaying(false);
}

void AnnotationAudioPlayer::onOutputRefused(const QString& reason) { endOutput(activeUrl_, kDidNotStart, reason); }

void AnnotationAudioPlayer::onOutputUnreadable() { unreadable(activeUrl_, outputJustFetched_); }

void AnnotationAudioPlayer::onOutputFailed(const QString& reason) {
    endOutput(activeUrl_, "AnnotationAudioPlayer: playback stopped for ", reason);
}

void AnnotationAudioPlayer::endOutput(QUrl url, const char* printedAs, const QString& reason) {
    releaseOutput();
    printFailure(printedAs, url, reason.toStdString());
    emit failed(url, reason);
    setPlaying(false);
}

void AnnotationAudioPlayer::unreadable(QUrl url, bool justFetched) {
    releaseOutput();
    const auto found = prepared_.find(url);
    if (found != prepared_.end()) {
        QFile::remove(found->second.file);
        prepared_.erase(found);
    }
    if (justFetched) {
        printFailure("AnnotationAudioPlayer: download fallback failed for ", url, "the clip file cannot be read");
        emit failed(url, QStringLiteral("the clip file cannot be read"));
        setPlaying(false);
        setLoading(false);
    } else {
        // Its file went (the cache's limit, a wipe) or broke since it was prepared: fetched again.
        fallBack(url);
        setPlaying(false);
    }
}

void AnnotationAudioPlayer::releaseOutput() {
    if (ClipOutput* output = std::exchange(output_, nullptr)) {
        output->disconnect(this);
        output->release();
    }
    ticket_ = 0;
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
    auto running = prepareOne(url, flight.id, flight.unwanted);
}

QCoro::Task<void> AnnotationAudioPlayer::prepareOne(QUrl url, int flightId,
                                                    std::shared_ptr<const std::atomic<bool>> unwanted) {
    const std::shared_ptr<bool> alive = alive_;
    const ClipDecoder::Cancelled notWanted = [unwanted] { return unwanted->load(); };
    QString file = cacheFilePath(url);
    std::optional<double> duration;
    std::string error;
    bool cancelled = false;
    try {
        // A clip downloaded before (by this run or an earlier one) is read back, not fetched.
        if (QFileInfo::exists(file)) {
            const ProbeOutcome kept = co_await QtConcurrent::run(&probePool(), probeFile, file, notWanted);
            if (!*alive) co_return;
            if (kept.cancelled) throw ClipDownloadCancelled();
            if (kept.duration) {
                duration = kept.duration;
                QFile(file).setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
            } else {
                QFile::remove(file);
            }
        }
        if (!duration) {
            const QString downloaded = co_await download(url, flightId);
            if (!*alive) co_return;
            file = cachedFileURL(downloaded, url);
            const ProbeOutcome fresh = co_await QtConcurrent::run(&probePool(), probeFile, file, notWanted);
            if (!*alive) co_return;
            // Whole and in its place: a later play probes it again.
            if (fresh.cancelled) throw ClipDownloadCancelled();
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
    const bool dropped = flight->second.unwanted->load();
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
    const Start started = start(url, prepared_.at(url), true);
    if (started == Start::unreadable) return unreadable(url, true);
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

QCoro::Task<QString> AnnotationAudioPlayer::download(QUrl url, int flightId) {
    if (!url.isValid() || !Network::isSafeServiceUrl(url))
        throw ClipDownloadError("Only https addresses, or http to this computer, are downloaded.");
    if (!QDir().mkpath(options_.cacheDirectory)) throw ClipDownloadError("The cache folder cannot be created.");
    // Written under a private name of the cache folder and moved into place whole
    // (cachedFileURL), so overlapping downloads never mix and nothing probes a half-written file.
    auto file = std::make_shared<QTemporaryFile>(QDir(options_.cacheDirectory).filePath("download-XXXXXX.part"));
    if (!file->open()) throw ClipDownloadError(file->errorString().toStdString());

    const qint64 maxBytes = options_.maxClipBytes;
    const int maxRedirects = APIClient::Limits{}.maxRedirects;
    const std::shared_ptr<bool> alive = alive_;
    // Redirects are followed here, hop by hop, each judged from the address it leaves: https never
    // hands over to plain http. Only a 2xx body is read, and written, so the file is empty until
    // the last hop; any other answer ends at its headers, its status and Location all the
    // download reads of it.
    QUrl hop = url;
    int redirects = 0;
    // A failure on a later hop names where it happened; the line that prints it names the clip's
    // own address.
    const auto onHop = [&](std::string text) {
        if (hop != url) text += " (after a redirect to " + printableAddress(hop) + ")";
        return text + ".";
    };
    for (int attempt = 1;; ++attempt) {
        QNetworkRequest request(hop);
        request.setTransferTimeout(options_.transferTimeoutMs);
        QNetworkReply* reply = Network::sendOnce(*session_, request, "GET", {}, kReadBufferBytes);
        downloads_.insert(reply);
        // The flight holds the transfer while it runs, so that stop can abandon it.
        const auto flight = flights_.find(url);
        if (flight != flights_.end() && flight->second.id == flightId) flight->second.reply = reply;
        auto tooLarge = std::make_shared<bool>(false);
        auto writeFailed = std::make_shared<bool>(false);
        auto atItsHeaders = std::make_shared<bool>(false);  // ended there: not a 2xx answer
        auto received = std::make_shared<qint64>(0);         // bytes of a 2xx body
        // Ended from the event loop, so the download never goes on (to its next hop) on a stack
        // the reply is still using.
        auto end = [reply](bool& why) {
            why = true;
            Network::abortLater(reply);
        };
        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLarge, atItsHeaders, maxBytes, end] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status != 0 && (status < 200 || status >= 300)) {
                if (!Network::endsByItself(*reply, "GET")) return end(*atItsHeaders);
                *atItsHeaders = true;
                return;
            }
            if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes) end(*tooLarge);
        });
        auto written = std::make_shared<qint64>(0);
        connect(reply, &QNetworkReply::readyRead, reply,
                [reply, file, tooLarge, writeFailed, atItsHeaders, maxBytes, written, received, end] {
                    // A bounded piece at a time, straight to the file.
                    while (reply->bytesAvailable() > 0 && !*tooLarge && !*writeFailed && !*atItsHeaders) {
                        const QByteArray chunk = reply->read(kReadBufferBytes);
                        if (chunk.isEmpty()) break;
                        *received += chunk.size();
                        if (*written + chunk.size() > maxBytes) return end(*tooLarge);
                        if (file->write(chunk) != chunk.size()) return end(*writeFailed);
                        *written += chunk.size();
                    }
                });

        co_await reply;
        const bool abandoned = reply->property(kAbandoned).toBool();
        const Network::Try t = Network::readTry(*reply, "GET", attempt, *received);
        if (!*alive) throw ClipDownloadCancelled();
        downloads_.erase(reply);
        reply->deleteLater();

        if (abandoned) throw ClipDownloadCancelled();
        if (*tooLarge) throw ClipDownloadError("The clip is larger than " + std::to_string(maxBytes / 1024) + " KiB.");
        if (*writeFailed) throw ClipDownloadError("The clip could not be written to the cache.");
        const int status = t.status.value_or(0);
        if (*atItsHeaders && Network::isRedirect(status)) {
            if (!t.redirect || !Network::isSafeRedirect(hop, *t.redirect))
                throw ClipDownloadError(onHop(Network::unfollowedRedirectText(status, t.location, t.redirect)), status);
            if (redirects == maxRedirects)
                throw ClipDownloadError("The clip was redirected more than " + std::to_string(maxRedirects) + " times.");
            ++redirects;
            hop = *t.redirect;
            attempt = 0;  // the next hop's first try
            continue;
        }
        if (*atItsHeaders)
            throw ClipDownloadError(onHop("The server answered with status " + std::to_string(status)), status);
        if (t.again) continue;
        // Every abort of ours is told above; the one left is the transfer's own time-out, which Qt
        // ends as an abort too (a transfer queued behind slow ones of the same host times out too).
        if (t.error == QNetworkReply::OperationCanceledError || t.error == QNetworkReply::TimeoutError)
            throw ClipDownloadError(
                onHop("The transfer timed out: nothing arrived for " +
                      Network::secondsText(std::chrono::milliseconds(options_.transferTimeoutMs))),
                QNetworkReply::TimeoutError);
        if (t.failed()) {
            // The network layer's own words may quote the whole address, query and all.
            QString shown = QString::fromStdString(t.failure);
            for (const QUrl& address : {hop, url}) {
                const QString printable = QString::fromStdString(printableAddress(address));
                for (const QString& spelling :
                     {address.toString(), QString::fromLatin1(address.toEncoded()), address.toDisplayString()})
                    shown.replace(spelling, printable);
            }
            throw ClipDownloadError(onHop(shown.toStdString()), t.error);
        }
        if (status == 0) throw ClipDownloadError(onHop("The server sent no HTTP answer"));
        if (!file->flush()) throw ClipDownloadError("The clip could not be written to the cache.");
        // Only a whole 2xx body leaves the temporary name.
        file->setAutoRemove(false);
        const QString path = file->fileName();
        file->close();
        co_return path;
    }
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
