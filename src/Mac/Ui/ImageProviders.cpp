#include "Mac/Ui/ImageProviders.hpp"

#include <mutex>

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextureFactory>
#include <QUrlQuery>

#include "Foundation/Error.hpp"
#include "Resources/IconImage.hpp"
#include "Services/ImageService/ImageManager.hpp"

namespace {

QImage fitted(const QImage& image, const QSize& requestedSize) {
    if (image.isNull() || !requestedSize.isValid() || requestedSize.isEmpty()) return image;
    if (image.width() <= requestedSize.width() && image.height() <= requestedSize.height()) return image;
    return image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

// Lives on the main thread, where the image manager runs; the image reader's thread only reads
// the finished result.
class RemoteImageResponse : public QQuickImageResponse {
public:
    void finish(QImage image, QString error) {
        {
            std::lock_guard lock(mutex_);
            image_ = std::move(image);
            error_ = std::move(error);
        }
        emit finished();
    }
    QQuickTextureFactory* textureFactory() const override {
        std::lock_guard lock(mutex_);
        return QQuickTextureFactory::textureFactoryForImage(image_);
    }
    QString errorString() const override {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    mutable std::mutex mutex_;
    QImage image_;
    QString error_;
};

QCoro::Task<void> loadInto(QPointer<RemoteImageResponse> response, QUrl url, QSize requestedSize) {
    QImage image;
    QString error;
    try {
        LoadedImage loaded = co_await ImageManager::shared().load(url);
        image = fitted(loaded.image, requestedSize);
    } catch (const std::exception& failure) {
        error = QString::fromStdString(describeError(failure));
    }
    if (response) response->finish(std::move(image), std::move(error));
}

}  // namespace

QQuickImageResponse* RemoteImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize) {
    auto* response = new RemoteImageResponse();
    response->moveToThread(QCoreApplication::instance()->thread());
    const QUrl url(QUrl::fromPercentEncoding(id.toUtf8()), QUrl::StrictMode);
    QPointer<RemoteImageResponse> guarded(response);
    QMetaObject::invokeMethod(
        response, [guarded, url, requestedSize] { auto running = loadInto(guarded, url, requestedSize); },
        Qt::QueuedConnection);
    return response;
}

IconImageProvider::IconImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, ForceAsynchronousImageLoading) {}

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const QUrl parsed(QStringLiteral("icon:") + id);
    const QString name = parsed.path();
    const QSize target = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(64, 64);
    QImage image = Icons::assetImage(name).render(target);
    const QString color = QUrlQuery(parsed).queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded);
    if (!color.isEmpty() && !image.isNull()) image = Icons::recolored(image, QColor::fromString(color));
    if (size) *size = image.size();
    return image;
}

void installImageProviders(QQmlEngine& engine) {
    engine.addImageProvider(QStringLiteral("remote"), new RemoteImageProvider());
    engine.addImageProvider(QStringLiteral("icon"), new IconImageProvider());
}
