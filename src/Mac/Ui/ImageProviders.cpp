/*
 * Serves catalogue icons to QML by reading the image id as a small URL: its path names the asset
 * and its query may carry a colour.
 */
#include "Mac/Ui/ImageProviders.hpp"

#include <QQmlEngine>
#include <QUrlQuery>

#include "Resources/IconImage.hpp"

IconImageProvider::IconImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, ForceAsynchronousImageLoading) {}

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    // The made-up scheme lets QUrl split the id: "star?color=%23FF0000" gives the path "star" and,
    // fully decoded, the colour "#FF0000".
    const QUrl parsed(QStringLiteral("icon:") + id);
    const QString name = parsed.path();
    // A request with a zero or negative side, such as 32 by 0, is drawn at 64 by 64.
    const QSize target = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(64, 64);
    QImage image = Icons::assetImage(name).render(target);
    const QString color = QUrlQuery(parsed).queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded);
    if (!color.isEmpty() && !image.isNull()) image = Icons::recolored(image, QColor::fromString(color));
    if (size) *size = image.size();
    return image;
}

void installImageProviders(QQmlEngine& engine) {
    // The engine takes ownership of the provider.
    engine.addImageProvider(QStringLiteral("icon"), new IconImageProvider());
}
