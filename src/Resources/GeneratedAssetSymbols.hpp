#pragma once

// Typed symbols of the application's asset catalogue (AssetCatalogue.inc): one colour resource
// per colour and one image resource per image, each pairing the asset name with the bundle that
// holds the catalogue, and the accessors that turn them into Qt colours and images. Symbols are
// made lazily, each once, on first read.

#include <optional>

#include <QColor>
#include <QImage>
#include <QString>
#include <QUrl>

// A folder of the application's resources that holds an asset catalogue: images as
// "<root>/<name>.svg", colours in "<root>/colors.json" ({"AccentColor": "#E0A23C", ...}).
class ResourceBundle {
public:
    explicit ResourceBundle(QString root);

    // The bundle of the application itself, found once.
    static const ResourceBundle& main();

    const QString& root() const { return root_; }
    QString imagePath(const QString& name) const;
    QUrl imageUrl(const QString& name) const;
    bool holdsImage(const QString& name) const;
    std::optional<QColor> color(const QString& name) const;

private:
    QString root_;
};

struct ColorResource {
    QString name;
    const ResourceBundle* bundle = nullptr;

#define TAVLIO_COLOR_ASSET(identifier, assetName) static const ColorResource& identifier();
#define TAVLIO_IMAGE_ASSET(identifier, assetName)
#include "Resources/AssetCatalogue.inc"
#undef TAVLIO_COLOR_ASSET
#undef TAVLIO_IMAGE_ASSET

    // A resource only when the bundle holds a colour of that name.
    static std::optional<ColorResource> verified(const QString& name, const ResourceBundle& bundle);

    bool operator==(const ColorResource&) const = default;
};

struct ImageResource {
    QString name;
    const ResourceBundle* bundle = nullptr;

#define TAVLIO_COLOR_ASSET(identifier, assetName)
#define TAVLIO_IMAGE_ASSET(identifier, assetName) static const ImageResource& identifier();
#include "Resources/AssetCatalogue.inc"
#undef TAVLIO_COLOR_ASSET
#undef TAVLIO_IMAGE_ASSET

    // A resource only when the bundle holds an image of that name.
    static std::optional<ImageResource> verified(const QString& name, const ResourceBundle& bundle);

    bool operator==(const ImageResource&) const = default;
};

// Platform accessors: a Qt object made anew from the resource on every call. Nothing is checked:
// a colour the catalogue lacks is an invalid QColor, an image it lacks a null QImage.
namespace AssetColor {
#define TAVLIO_COLOR_ASSET(identifier, assetName) QColor identifier();
#define TAVLIO_IMAGE_ASSET(identifier, assetName)
#include "Resources/AssetCatalogue.inc"
#undef TAVLIO_COLOR_ASSET
#undef TAVLIO_IMAGE_ASSET
}  // namespace AssetColor

namespace AssetImage {
#define TAVLIO_COLOR_ASSET(identifier, assetName)
#define TAVLIO_IMAGE_ASSET(identifier, assetName) QImage identifier();
#include "Resources/AssetCatalogue.inc"
#undef TAVLIO_COLOR_ASSET
#undef TAVLIO_IMAGE_ASSET
}  // namespace AssetImage

QColor makeColor(const ColorResource& resource);
// The image at the size its artwork declares.
QImage makeImage(const ImageResource& resource);
std::optional<QColor> makeColor(const std::optional<ColorResource>& resource);
std::optional<QImage> makeImage(const std::optional<ImageResource>& resource);
