/*
 * Builds a QR code picture from text and serves it to QML as an image. A request with the id "app"
 * goes through signInImage(), which has make() encode appAddress() on the first call and returns
 * the same picture afterwards; another id gets a null image.
 */
#include "Mac/SignIn/QrCode.hpp"

#include <memory>

#include <qrencode.h>

#include "Mac/Ui/Colors.hpp"

namespace QrCode {

QImage make(const QString& message, const QColor& color) {
    const QByteArray bytes = message.toUtf8();
    if (bytes.isEmpty()) return {};
    // Eight-bit mode takes the UTF-8 bytes as they are, whatever characters they hold.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    // The encoder returns null when it fails, for instance on text too long for the largest
    // symbol.
    if (!code || code->width <= 0) return {};
    const int modules = code->width;
    // The picture holds the modules alone, with no margin: 25 modules at scale 12 give 300 x 300
    // pixels.
    QImage image(modules * scale, modules * scale, QImage::Format_ARGB32);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    const QRgb ink = color.rgba();
    for (int row = 0; row < modules; ++row) {
        for (int column = 0; column < modules; ++column) {
            if (!(code->data[row * modules + column] & 1)) continue;  // the low bit marks a dark module
            for (int y = row * scale; y < (row + 1) * scale; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = column * scale; x < (column + 1) * scale; ++x) line[x] = ink;
            }
        }
    }
    return image;
}

QString appAddress() { return QStringLiteral("https://tavlio.app/app"); }

const QImage& signInImage() {
    // If two threads arrive together, one builds the picture and the other waits for it.
    static const QImage image = make(appAddress(), Palette::macAmber());
    return image;
}

}  // namespace QrCode

QrCodeImageProvider::QrCodeImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage QrCodeImageProvider::requestImage(const QString& id, QSize* size, const QSize&) {
    // Delivered at its own pixels; the screen draws it without smoothing.
    const QImage image = id == QLatin1String("app") ? QrCode::signInImage() : QImage();
    if (size) *size = image.size();
    return image;
}
