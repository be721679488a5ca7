#pragma once

// The QR code that leads a person without an account to the phone client.

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>

namespace QrCode {

// Pixels per module: the code stays sharp when drawn larger than its modules.
inline constexpr int scale = 12;

// message encoded at correction level M, each module scale x scale pixels, dark modules in
// color on a fully transparent ground; a null image when the message cannot be encoded.
QImage make(const QString& message, const QColor& color);

// The address the sign-in screen's code holds: the product's web site, path "/app".
QString appAddress();

// The sign-in screen's code in the amber of the palette: built on first use, once per process,
// and kept, a failure included.
const QImage& signInImage();

}  // namespace QrCode

// image://qrcode/app  the sign-in screen's code (an empty image when it could not be built)
class QrCodeImageProvider : public QQuickImageProvider {
public:
    QrCodeImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
