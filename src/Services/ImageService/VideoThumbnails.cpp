// ImageService: first-frame thumbnails of videos and their sizes, by the video's address text.

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro6/qcoro/qcorofuture.h>

#include "Services/ImageService/ImageService.hpp"
#include "Services/ImageService/VideoFrames.hpp"

std::optional<QImage> ImageService::cachedVideoThumbnail(const QString& url) const {
    if (const QImage* image = videoThumbnailCache_.object(url)) return *image;
    return std::nullopt;
}

std::optional<QSizeF> ImageService::cachedMediaSize(const QString& url) const {
    if (const QSizeF* size = mediaSizeCache_.object(url)) return *size;
    return std::nullopt;
}

std::shared_ptr<VideoAsset> ImageService::cachedVideoAsset(const QString& url) {
    std::lock_guard lock(videoAssetLock_);
    auto found = videoAssetCache_.find(url);
    return found == videoAssetCache_.end() ? nullptr : found->second;
}

std::shared_ptr<VideoAsset> ImageService::openVideoAsset(const QString& text, const QUrl& url) {
    std::lock_guard lock(videoAssetLock_);
    auto& asset = videoAssetCache_[text];
    if (!asset) asset = std::make_shared<VideoAsset>(VideoAsset{url});
    return asset;
}

namespace {
// Not inside the coroutine's co_await: GCC 12 destroys a lambda made there twice.
QFuture<std::optional<QImage>> readFirstFrame(const QUrl& url) {
    return QtConcurrent::run([url] { return VideoFrames::firstFrame(url, VideoFrames::kMaxThumbnailSize); });
}
}  // namespace

QCoro::Task<void> ImageService::generateThumbnail(std::shared_ptr<VideoAsset> asset, QString key) {
    QPointer<ImageService> self(this);
    const std::optional<QImage> frame = co_await readFirstFrame(asset->url);
    // A frame that could not be read leaves nothing behind; the next request tries again.
    if (!self || !frame) co_return;
    // The thumbnail first, so whoever finds a size also finds its picture.
    videoThumbnailCache_.insert(key, new QImage(*frame), std::max<qsizetype>(1, frame->sizeInBytes()));
    mediaSizeCache_.insert(key, new QSizeF(frame->size()), 1);
}

void ImageService::prefetchVideoThumbnails(const std::vector<QString>& urls) {
    for (const QString& text : urls) {
        if (videoThumbnailCache_.contains(text)) continue;
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty()) continue;
        auto running = generateThumbnail(openVideoAsset(text, url), text);  // goes on by itself
    }
}

QCoro::Task<void> ImageService::prefetchVideoThumbnailsAsync(std::vector<QString> urls) {
    std::vector<QCoro::Task<void>> generations;
    for (const QString& text : urls) {
        if (videoThumbnailCache_.contains(text)) continue;
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty()) continue;
        generations.push_back(generateThumbnail(openVideoAsset(text, url), text));
    }
    for (auto& generation : generations) co_await generation;
}
