#pragma once

// Loads an image through one cache: memory first, then disk, then the downloader, storing what
// it downloads in both. A disk entry that no longer decodes is dropped and fetched again.
// Main thread only.

#include <memory>

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QUrl>
#include <qcoro6/qcoro/qcorotask.h>

#include "Services/ImageService/ImageCache.hpp"

class ImageDownloader;

struct LoadedImage {
    QImage image;
    QByteArray data;                                  // the encoded bytes, when they came from disk or the network
    ImageCacheType cacheType = ImageCacheType::none;  // where it was found; none: downloaded
    QUrl url;
};

class ImageManager {
public:
    // The manager of the default cache, over the shared downloader.
    static ImageManager& shared();

    ImageManager(std::shared_ptr<ImageCache> cache, ImageDownloader& downloader);

    ImageCache& cache() { return *cache_; }
    ImageDownloader& downloader() { return downloader_; }

    // The cache key of an address: its fully encoded text; empty for an invalid address.
    static QString cacheKey(const QUrl& url);

    // Throws ImageLoadError.
    QCoro::Task<LoadedImage> load(QUrl url);

private:
    std::shared_ptr<ImageCache> cache_;
    ImageDownloader& downloader_;
};

// Decodes encoded image bytes on a worker thread; a null image when they are not one.
QFuture<QImage> decodeImage(QByteArray data);
