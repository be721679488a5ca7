#include "Services/Audio/AnnotationAudioPlayer.hpp"

#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro6/qcoro/qcorofuture.h>
#include <qcoro6/qcoro/qcoronetworkreply.h>

#include "Config/Network.hpp"
#include "Foundation/Console.hpp"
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

void printFailure(const char* prefix, const QUrl& url, const std::string& description) {
    Console::print(std::string(prefix) + url.toString().toStdString() + ": " + description);
}

struct DecodeOutcome {
    std::shared_ptr<const DecodedClip> clip;
    std::string error;
};

DecodeOutcome decodeFile(const QString& path) {
    try {
        return {std::make_shared<const DecodedClip>(ClipDecoder::decode(path)), {}};
    } catch (const std::exception& error) {
        return {nullptr, describeError(error)};
    }
}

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

}  // namespace

std::size_t AnnotationAudioPlayer::liveOutputs() { return liveSinks().size(); }

void AnnotationAudioPlayer::deleteStoppedOutputs() {
    for (QAudioSink* sink : std::exchange(stoppedSinks(), {})) delete sink;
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
    // From here on no download or decoding that ends touches this object.
    *alive_ = false;
    releaseOutput();
    const std::set<QNetworkReply*> running = std::exchange(downloads_, {});
    for (QNetworkReply* reply : running) {
        reply->setProperty(kAbandoned, true);
        reply->abort();
    }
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
    if (found == prepared_.end()) {
        auto running = downloadAndPlay(url, generation_);
        return;
    }
    if (start(url, found->second.clip)) {
        setPlaying(true);
        setLoading(false);
    }
}

std::optional<double> AnnotationAudioPlayer::duration(const QUrl& url) const {
    const auto found = prepared_.find(url);
    if (found == prepared_.end()) return std::nullopt;
    return found->second.clip->duration;
}

void AnnotationAudioPlayer::stop() {
    ++generation_;
    if (QNetworkReply* reply = fallbackReply_.data()) {
        fallbackReply_.clear();
        reply->setProperty(kAbandoned, true);
        reply->abort();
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
    const std::set<QNetworkReply*> running = downloads_;
    for (QNetworkReply* reply : running) {
        reply->setProperty(kAbandoned, true);
        reply->abort();
    }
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

bool AnnotationAudioPlayer::start(const QUrl& url, const std::shared_ptr<const DecodedClip>& clip) {
    const QAudioDevice device = output();
    auto refuse = [&](const QString& reason) {
        releaseOutput();
        printFailure("AnnotationAudioPlayer: playback did not start for ", url, reason.toStdString());
        emit failed(url, reason);
        return false;
    };
    if (device.isNull()) return refuse(QStringLiteral("there is no audio output"));
    if (!device.isFormatSupported(clip->format))
        return refuse(QStringLiteral("the output cannot play the clip's format"));

    // No parent: a sink is deleted on its own, once stopped (retire). It owns the buffer it reads.
    sink_ = new QAudioSink(device, clip->format);
    liveSinks().insert(sink_);
    connect(sink_, &QObject::destroyed, [sink = sink_] { liveSinks().erase(sink); });
    source_ = new QBuffer(sink_);
    QByteArray bytes = clip->pcm;
    bytes.append(QByteArray(bytesFor(clip->format, kTailMs), '\0'));
    source_->setData(bytes);
    source_->open(QIODevice::ReadOnly);
    sink_->setBufferSize(bytesFor(clip->format, kOutputBufferMs));
    activeUrl_ = url;
    sink_->start(source_);
    if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState)
        return refuse(QStringLiteral("the audio output refused the clip"));
    connect(sink_, &QAudioSink::stateChanged, this, &AnnotationAudioPlayer::onOutputState);
    return true;
}

void AnnotationAudioPlayer::onOutputState() {
    if (!sink_) return;
    const QAudio::State state = sink_->state();
    if (state == QAudio::IdleState && source_ && source_->atEnd()) {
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
        auto running = prefetchOne(url);
    }
}

void AnnotationAudioPlayer::preparePlayerIfNeeded(const QString& filePath, const QUrl& url) {
    if (prepared_.count(url)) return;
    const DecodeOutcome outcome = decodeFile(filePath);
    if (!outcome.clip) {
        printFailure("AnnotationAudioPlayer: AVAudioPlayer init failed for ", url, outcome.error);
        return;
    }
    store(url, outcome.clip);
}

void AnnotationAudioPlayer::store(const QUrl& url, std::shared_ptr<const DecodedClip> clip) {
    prepared_.try_emplace(url, Prepared{std::move(clip)});
}

QCoro::Task<void> AnnotationAudioPlayer::prefetchOne(QUrl url) {
    const std::shared_ptr<bool> alive = alive_;
    try {
        auto clip = co_await downloadAndPrepare(url);
        if (!*alive) co_return;
        store(url, std::move(clip));
    } catch (const ClipDownloadCancelled&) {
    } catch (const std::exception& error) {
        if (!*alive) co_return;
        printFailure("AnnotationAudioPlayer: prefetch failed for ", url, describeError(error));
    }
}

QCoro::Task<void> AnnotationAudioPlayer::downloadAndPlay(QUrl url, int generation) {
    const std::shared_ptr<bool> alive = alive_;
    setLoading(true);
    std::shared_ptr<const DecodedClip> clip;
    try {
        clip = co_await downloadAndPrepare(url, &fallbackReply_);
    } catch (const std::exception& error) {
        if (!*alive || generation != generation_) co_return;
        printFailure("AnnotationAudioPlayer: download fallback failed for ", url, describeError(error));
        emit failed(url, QString::fromStdString(describeError(error)));
        setLoading(false);
        co_return;
    }
    if (!*alive || generation != generation_ || currentUrl_ != url) co_return;
    store(url, std::move(clip));
    const bool started = start(url, prepared_.at(url).clip);
    setPlaying(started);
    setLoading(false);
}

QCoro::Task<std::shared_ptr<const DecodedClip>> AnnotationAudioPlayer::downloadAndPrepare(
    QUrl url, QPointer<QNetworkReply>* handle) {
    const std::shared_ptr<bool> alive = alive_;
    const QString path = co_await download(url, handle);
    if (!*alive) throw ClipDownloadCancelled();
    const DecodeOutcome outcome = co_await QtConcurrent::run(decodeFile, path);
    if (!*alive) throw ClipDownloadCancelled();
    if (!outcome.clip) throw ClipDecodingError(outcome.error);
    co_return outcome.clip;
}

QCoro::Task<QString> AnnotationAudioPlayer::download(QUrl url, QPointer<QNetworkReply>* handle) {
    if (!url.isValid() || !Network::isSafeServiceUrl(url))
        throw ClipDownloadError("Only https addresses, or http to this computer, are downloaded.");
    const QString destination = cacheFilePath(url);
    if (!QDir().mkpath(QFileInfo(destination).absolutePath()))
        throw ClipDownloadError("The cache folder cannot be created.");
    // Written under a private name and moved into place whole, so overlapping downloads of one
    // clip never mix and nothing decodes a half-written file.
    auto file = std::make_shared<QSaveFile>(destination);
    if (!file->open(QIODevice::WriteOnly)) throw ClipDownloadError(file->errorString().toStdString());

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(options_.transferTimeoutMs);
    QNetworkReply* reply = session_->get(request);
    downloads_.insert(reply);
    if (handle) *handle = reply;
    auto tooLarge = std::make_shared<bool>(false);
    auto writeFailed = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (Network::isSafeServiceUrl(target)) emit reply->redirectAllowed();
        else reply->abort();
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
    connect(reply, &QNetworkReply::readyRead, reply, [reply, file, tooLarge, writeFailed, statusIsSuccess, maxBytes] {
        const QByteArray chunk = reply->readAll();
        if (!statusIsSuccess()) return;
        if (file->size() + chunk.size() > maxBytes) {
            *tooLarge = true;
            reply->abort();
            return;
        }
        if (file->write(chunk) != chunk.size()) {
            *writeFailed = true;
            reply->abort();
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
    if (networkError != QNetworkReply::NoError) throw ClipDownloadError(errorText.toStdString(), networkError);
    if (status == 0) throw ClipDownloadError("The server sent no HTTP answer.");
    if (!file->commit()) throw ClipDownloadError("The clip could not be written to the cache.");
    co_return destination;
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
