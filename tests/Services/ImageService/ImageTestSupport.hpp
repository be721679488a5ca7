#pragma once

// What the image service's tests share: a double serving pictures, a service over temporary
// folders and a fresh downloader, and small encoded images.

#include <memory>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include "Config/Network.hpp"
#include "Services/ImageService/ImageDownloader.hpp"
#include "Services/ImageService/ImageService.hpp"
#include "service/ServiceDouble.hpp"

namespace testing_support {

inline QByteArray encodedImage(QSize size = QSize(8, 6), QColor color = Qt::red, const char* format = "PNG") {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline ServiceDouble::Response pictureResponse(QSize size = QSize(8, 6), QColor color = Qt::red) {
    return ServiceDouble::Response::bytes(encodedImage(size, color), "image/png");
}

// A service over its own folders and downloader, as a fresh launch would make it; another
// over the same folders is the same installation after a restart.
struct ImageServiceFixture {
    QTemporaryDir cacheRoot;
    QTemporaryDir dataDirectory;
    ServiceDouble server;
    std::unique_ptr<ImageDownloader> downloader = std::make_unique<ImageDownloader>(Network::sharedSession());

    ImageServiceFixture() { server.listen(); }

    std::unique_ptr<ImageService> makeService() {
        ImageServiceOptions options;
        options.cacheRoot = cacheRoot.path();
        options.dataDirectory = dataDirectory.path();
        options.downloader = downloader.get();
        return std::make_unique<ImageService>(options);
    }

    std::size_t requestsFor(const QString& path) const {
        std::size_t count = 0;
        for (const auto& request : server.requests()) count += request.path == path;
        return count;
    }
};

}  // namespace testing_support
