#pragma once

// The icon set as the shell draws it: a glyph's image of a weight is the catalogue image named by
// its raw value plus the weight's suffix ("play", "play-fill", "play-bold", "play-duotone"); the
// catalogue holds only some of them, and a name it lacks draws nothing. The glyphs and their raw
// values live in Resources/Names, beneath the records, which name icons without a graphics library.

#include <optional>
#include <string_view>

#include <QColor>
#include <QImage>
#include <QString>
#include <QUrl>

#include "Resources/Names/PhosphorIcon.hpp"

namespace Icons {

// The glyph whose raw value is exactly text (case-sensitive, untrimmed); weight suffixes are
// not raw values.
using PhosphorIcons::fromRawValue;
using PhosphorIcons::rawValue;

// One image of the set: the catalogue image it names. Building one never fails and never checks
// that the catalogue holds it.
struct IconImage {
    QString assetName;

    QUrl url() const;     // the catalogue image's address, for QML
    bool exists() const;  // whether the catalogue holds it
    // The glyph drawn into size (stretched, no fixed borders); null when the catalogue lacks it.
    QImage render(QSize size) const;

    bool operator==(const IconImage&) const = default;
};

IconImage image(PhosphorIcon icon);         // regular weight
IconImage fillImage(PhosphorIcon icon);     // "-fill"
IconImage boldImage(PhosphorIcon icon);     // "-bold"
IconImage duotoneImage(PhosphorIcon icon);  // "-duotone"
IconImage assetImage(QString name);

// The drawn pixels of image painted in color by source-atop on gamma-encoded values: alpha stays
// the image's own, colour becomes color weighted by its alpha plus the image's colour weighted by
// one minus it. Transparent pixels stay transparent.
QImage recolored(const QImage& image, const QColor& color);

}  // namespace Icons
