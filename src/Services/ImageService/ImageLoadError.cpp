/*
 * Builds the errors an image load can end in, one factory for each kind, pairing a code with a
 * readable message. Messages that name the address pass it through printableAddress(), while url_
 * keeps the address whole.
 */
#include "Services/ImageService/ImageLoadError.hpp"

std::string printableAddress(const QUrl& url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toDisplayString()
        .toStdString();
}

namespace {
std::string shown(const QUrl& url) { return printableAddress(url); }
// Only noImage gets a domain of its own; the other kinds share one and differ by code.
std::string domainOf(ImageLoadError::Kind kind) {
    return kind == ImageLoadError::Kind::noImage ? "ImageLoaderAsync" : "ImageLoader";
}
}  // namespace

ImageLoadError::ImageLoadError(Kind kind, const QUrl& url, long code, std::string description)
    : Error(domainOf(kind), code, std::move(description)), kind_(kind), url_(url) {}

ImageLoadError ImageLoadError::unsafeUrl(const QUrl& url) {
    return {Kind::unsafeUrl, url, -2, "Refused to load an image from " + shown(url) + ": only https is allowed"};
}

ImageLoadError ImageLoadError::httpStatus(const QUrl& url, int status) {
    // The status itself becomes the code, so a 404 gives 404, while the other factories use fixed
    // negative codes.
    return {Kind::httpStatus, url, status, "The image at " + shown(url) + " answered HTTP " + std::to_string(status)};
}

ImageLoadError ImageLoadError::tooLarge(const QUrl& url, qint64 limit) {
    // Integer division rounds down to whole MiB: 33554432 bytes reads as 32, and anything under 1
    // MiB as 0.
    return {Kind::tooLarge, url, -3,
            "The image at " + shown(url) + " is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB"};
}

ImageLoadError ImageLoadError::transfer(const QUrl& url, const QString& reason) {
    return {Kind::transfer, url, -4,
            "The image at " + shown(url) + " could not be downloaded: " + reason.toStdString()};
}

ImageLoadError ImageLoadError::undecodable(const QUrl& url) {
    return {Kind::undecodable, url, -5, "The data at " + shown(url) + " is not an image"};
}

ImageLoadError ImageLoadError::noImage(const QUrl& url) {
    return {Kind::noImage, url, -1, "No image and no error returned"};
}
