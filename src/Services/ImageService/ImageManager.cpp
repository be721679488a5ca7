#include "Services/ImageService/ImageManager.hpp"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro6/qcoro/qcorofuture.h>

#include "Config/Network.hpp"
#include "Foundation/Console.hpp"
#include "Services/ImageService/ImageDownloader.hpp"
#include "Services/ImageService/ImageLoadError.hpp"

QFuture<QImage> decodeImage(QByteArray data) {
    // A plain function, not a coroutine: GCC 12 destroys a lambda made inside a co_await
    // expression twice, and with it what the lambda holds.
    return QtConcurrent::run([data = std::move(data)] {
        QImage decoded;
        decoded.loadFromData(data);
        return decoded;
    });
}

ImageManager& ImageManager::shared() {
    static ImageManager manager(std::make_shared<ImageCache>(QStringLiteral("default")), ImageDownloader::shared());
    return manager;
}

ImageManager::ImageManager(std::shared_ptr<ImageCache> cache, ImageDownloader& downloader)
    : cache_(std::move(cache)), downloader_(downloader) {}

QString ImageManager::cacheKey(const QUrl& url) {
    if (!url.isValid()) return {};
    return url.toString(QUrl::FullyEncoded);
}

QCoro::Task<LoadedImage> ImageManager::load(QUrl url) {
    if (!Network::isSafeServiceUrl(url)) throw ImageLoadError::unsafeUrl(url);
    const QString key = cacheKey(url);
    // The cache outlives this load even if the manager is replaced meanwhile.
    const std::shared_ptr<ImageCache> cache = cache_;

    // (No declarations in conditions around a co_await: GCC 12 destroys those twice.)
    const std::optional<QImage> inMemory = cache->imageFromMemory(key);
    if (inMemory) {
        LoadedImage found{*inMemory, {}, ImageCacheType::memory, url};
        co_return found;
    }

    const std::optional<QByteArray> stored = cache->diskImageData(key);
    if (stored) {
        const QImage fromDisk = co_await decodeImage(*stored);
        if (!fromDisk.isNull()) {
            cache->storeInMemory(key, fromDisk);
            LoadedImage found{fromDisk, *stored, ImageCacheType::disk, url};
            co_return found;
        }
        Console::print("Image cache \"" + cache->name().toStdString() + "\": dropping an unreadable entry");
        cache->removeFromDisk(key);
    }

    const QByteArray downloaded = co_await downloader_.download(url);
    const QImage image = co_await decodeImage(downloaded);
    if (image.isNull()) throw ImageLoadError::undecodable(url);
    cache->storeInMemory(key, image);
    cache->storeOnDisk(key, downloaded);
    LoadedImage fetched{image, downloaded, ImageCacheType::none, url};
    co_return fetched;
}
