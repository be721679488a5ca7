/*
 * Turns a glyph and weight into an image name, and that name into pixels on request. The weight
 * functions go through weighted() to assetImage(), which only stores the name; url(), exists() and
 * render() then ask the main resource bundle on each call. A missing image therefore shows up only
 * at that point. recolored() works on any drawn image, such as the result of render().
 */
#include "Resources/IconImage.hpp"

#include <QPainter>
#include <QSvgRenderer>

#include "Resources/GeneratedAssetSymbols.hpp"

namespace Icons {

namespace {
IconImage weighted(PhosphorIcon icon, PhosphorIcons::Weight weight) {
    return assetImage(QString::fromStdString(PhosphorIcons::assetName(icon, weight)));
}
}  // namespace

IconImage assetImage(QString name) { return IconImage{std::move(name)}; }
IconImage image(PhosphorIcon icon) { return weighted(icon, PhosphorIcons::Weight::regular); }
IconImage fillImage(PhosphorIcon icon) { return weighted(icon, PhosphorIcons::Weight::fill); }
IconImage boldImage(PhosphorIcon icon) { return weighted(icon, PhosphorIcons::Weight::bold); }
IconImage duotoneImage(PhosphorIcon icon) { return weighted(icon, PhosphorIcons::Weight::duotone); }

QUrl IconImage::url() const { return ResourceBundle::main().imageUrl(assetName); }

bool IconImage::exists() const { return ResourceBundle::main().holdsImage(assetName); }

QImage IconImage::render(QSize size) const {
    // QSize counts as empty when either side is zero or negative, so 0 by 24 gives a null image
    // before any file is opened.
    if (size.isEmpty() || !exists()) return {};
    QSvgRenderer renderer(ResourceBundle::main().imagePath(assetName));
    if (!renderer.isValid()) return {};
    // Stretched to the whole frame: callers that want the glyph's proportions fit it themselves.
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the SVG covers only its own shapes.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return result;
}

QImage recolored(const QImage& image, const QColor& color) {
    if (image.isNull()) return image;
    // Premultiplied ARGB holds gamma-encoded values; the offscreen canvas starts transparent
    // and the blend never leaves the image's own pixels.
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Painting detaches result from any data it shares with the caller's image, which stays
    // unchanged.
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // Opaque red over a black pixel of alpha 128 leaves alpha 128 and a premultiplied red of 128.
    painter.fillRect(result.rect(), color);
    painter.end();
    return result;
}

}  // namespace Icons
