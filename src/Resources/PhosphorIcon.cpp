/*
 * Names the images of glyphs and draws them from the main resource bundle. The four weight
 * functions differ only in the suffix they give weighted(), which appends it to the glyph's raw
 * value and wraps the result through assetImage(). Nothing is checked while naming; exists() and
 * render() consult the bundle when called. recolored() takes finished pixels and needs no bundle.
 */
#include "Resources/PhosphorIcon.hpp"

#include <QPainter>
#include <QSvgRenderer>

#include "Resources/GeneratedAssetSymbols.hpp"

namespace Icons {

std::optional<PhosphorIcon> fromRawValue(std::string_view text) { return codec::enumFromRawValue<PhosphorIcon>(text); }

std::string_view rawValue(PhosphorIcon icon) { return codec::rawValue(icon); }

namespace {
IconImage weighted(PhosphorIcon icon, const char* suffix) {
    const std::string_view raw = rawValue(icon);
    // The length is passed because a string_view need not end in a null character.
    return assetImage(QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size())) + QLatin1String(suffix));
}
}  // namespace

IconImage assetImage(QString name) { return IconImage{std::move(name)}; }
// The empty suffix leaves the raw value as the name, so "play" is the regular image and
// "play-bold" the bold one.
IconImage image(PhosphorIcon icon) { return weighted(icon, ""); }
IconImage fillImage(PhosphorIcon icon) { return weighted(icon, "-fill"); }
IconImage boldImage(PhosphorIcon icon) { return weighted(icon, "-bold"); }
IconImage duotoneImage(PhosphorIcon icon) { return weighted(icon, "-duotone"); }

QUrl IconImage::url() const { return ResourceBundle::main().imageUrl(assetName); }

bool IconImage::exists() const { return ResourceBundle::main().holdsImage(assetName); }

QImage IconImage::render(QSize size) const {
    // Checking the size and the name first avoids parsing an SVG that cannot be drawn.
    if (size.isEmpty() || !exists()) return {};
    QSvgRenderer renderer(ResourceBundle::main().imagePath(assetName));
    // A file that is present but does not parse as SVG also ends in a null image.
    if (!renderer.isValid()) return {};
    // Stretched to the whole frame: callers that want the glyph's proportions fit it themselves.
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return result;
}

QImage recolored(const QImage& image, const QColor& color) {
    // A null image has no pixels to paint on, so it is handed back as it came.
    if (image.isNull()) return image;
    // Premultiplied ARGB holds gamma-encoded values; the offscreen canvas starts transparent
    // and the blend never leaves the image's own pixels.
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    // Source-atop keeps the alpha of the pixels below; plain source-over would fill the whole
    // rectangle with color.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(result.rect(), color);
    painter.end();
    return result;
}

}  // namespace Icons
