#include "Services/ImageService/ImageManager.hpp"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro6/qcoro/qcorofuture.h>

#include "Config/Network.hpp"
#include "Foundation/Console.hpp"
#include "Services/ImageService/ImageDownloader.hpp"
#include "Services/ImageService/ImageLoadError.hpp"

QCoro::Task<QImage> decodeImage(QByteArray data) {
    co_return co_await QtConcurrent::run([data = std::move(data)] {
        QImage image;
        image.loadFromData(data);
        return image;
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

    if (auto image = cache->imageFromMemory(key)) co_return LoadedImage{*image, {}, ImageCacheType::memory, url};

    if (auto data = cache->diskImageData(key)) {
        QImage image = co_await decodeImage(*data);
        if (!image.isNull()) {
            cache->storeInMemory(key, image);
            co_return LoadedImage{image, *data, ImageCacheType::disk, url};
        }
        Console::print("Image cache \"" + cache->name().toStdString() + "\": dropping an unreadable entry");
        cache->removeFromDisk(key);
    }

    QByteArray data = co_await downloader_.download(url);
    QImage image = co_await decodeImage(data);
    if (image.isNull()) throw ImageLoadError::undecodable(url);
    cache->storeInMemory(key, image);
    cache->storeOnDisk(key, data);
    co_return LoadedImage{image, data, ImageCacheType::none, url};
}
