/*
 * Finds colours and images in a resource folder and gives each catalogue entry its typed symbol
 * and accessor. The catalogue is included three times here, each time with the two macros defined
 * anew: first to define the symbols, then the colour accessors, then the image accessors. An
 * accessor passes its symbol to makeColor or makeImage, which asks the symbol's bundle for the
 * asset. Apart from the symbols and the main bundle nothing is kept, so each call reads the
 * resource again.
 */
#include "Resources/GeneratedAssetSymbols.hpp"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSvgRenderer>

ResourceBundle::ResourceBundle(QString root) : root_(std::move(root)) {}

const ResourceBundle& ResourceBundle::main() {
    // Lives until the program ends, so the pointers the catalogue symbols hold to it stay valid
    // while they are in use.
    static const ResourceBundle bundle(QStringLiteral(":/Tavlio/Assets"));
    return bundle;
}

QString ResourceBundle::imagePath(const QString& name) const { return root_ + '/' + name + QStringLiteral(".svg"); }

QUrl ResourceBundle::imageUrl(const QString& name) const {
    // ":/x" is the resource "qrc:/x"; the name travels as one path segment, dots and all.
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    // Dropping the first character removes the colon, so the root must start with one: "logo" in
    // the main bundle becomes "qrc:/Tavlio/Assets/logo.svg".
    url.setPath(imagePath(name).mid(1));
    return url;
}

bool ResourceBundle::holdsImage(const QString& name) const { return !name.isEmpty() && QFile::exists(imagePath(name)); }

// Opens and parses the colour file on every call. A missing file, malformed JSON, an absent name,
// a value that is not a string and a string Qt cannot read as a colour all give nullopt.
std::optional<QColor> ResourceBundle::color(const QString& name) const {
    QFile file(root_ + QStringLiteral("/colors.json"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonValue value = QJsonDocument::fromJson(file.readAll()).object().value(name);
    if (!value.isString()) return std::nullopt;
    QColor color = QColor::fromString(value.toString());
    if (!color.isValid()) return std::nullopt;
    return color;
}

// Both macros must exist at each include, since the catalogue lists colours and images together.
#define TAVLIO_COLOR_ASSET(identifier, assetName)                                                \
    const ColorResource& ColorResource::identifier() {                                           \
        static const ColorResource resource{QStringLiteral(assetName), &ResourceBundle::main()}; \
        return resource;                                                                         \
    }
#define TAVLIO_IMAGE_ASSET(identifier, assetName)                                                \
    const ImageResource& ImageResource::identifier() {                                           \
        static const ImageResource resource{QStringLiteral(assetName), &ResourceBundle::main()}; \
        return resource;                                                                         \
    }
#include "Resources/AssetCatalogue.inc"
#undef TAVLIO_COLOR_ASSET
#undef TAVLIO_IMAGE_ASSET

// The result keeps the address of the bundle, so the bundle must outlive it.
std::optional<ColorResource> ColorResource::verified(const QString& name, const ResourceBundle& bundle) {
    if (!bundle.color(name)) return std::nullopt;
    return ColorResource{name, &bundle};
}

std::optional<ImageResource> ImageResource::verified(const QString& name, const ResourceBundle& bundle) {
    if (!bundle.holdsImage(name)) return std::nullopt;
    return ImageResource{name, &bundle};
}

QColor makeColor(const ColorResource& resource) {
    if (!resource.bundle) return {};
    return resource.bundle->color(resource.name).value_or(QColor());
}

QImage makeImage(const ImageResource& resource) {
    if (!resource.bundle || !resource.bundle->holdsImage(resource.name)) return {};
    QSvgRenderer renderer(resource.bundle->imagePath(resource.name));
    if (!renderer.isValid()) return {};
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    // An empty default size or a failed allocation gives a null image, which cannot be painted on.
    if (image.isNull()) return {};
    // A new QImage has uninitialised pixels, which would show wherever the artwork draws nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// Only an absent resource gives nullopt; a present one whose colour is missing gives an optional
// holding an invalid QColor.
std::optional<QColor> makeColor(const std::optional<ColorResource>& resource) {
    if (!resource) return std::nullopt;
    return makeColor(*resource);
}

std::optional<QImage> makeImage(const std::optional<ImageResource>& resource) {
    if (!resource) return std::nullopt;
    return makeImage(*resource);
}

namespace AssetColor {
#define TAVLIO_COLOR_ASSET(identifier, assetName) \
    QColor identifier() { return makeColor(ColorResource::identifier()); }
// Expands to nothing, so the catalogue's images are skipped in this pass.
#define TAVLIO_IMAGE_ASSET(identifier, assetName)
#include "Resources/AssetCatalogue.inc"
#undef TAVLIO_COLOR_ASSET
#undef TAVLIO_IMAGE_ASSET
}  // namespace AssetColor

namespace AssetImage {
#define TAVLIO_COLOR_ASSET(identifier, assetName)
#define TAVLIO_IMAGE_ASSET(identifier, assetName) \
    QImage identifier() { return makeImage(ImageResource::identifier()); }
#include "Resources/AssetCatalogue.inc"
#undef TAVLIO_COLOR_ASSET
#undef TAVLIO_IMAGE_ASSET
}  // namespace AssetImage
