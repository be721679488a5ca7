#pragma once

#include <string>

#include <QString>
#include <QUrl>

#include "Foundation/Error.hpp"

// An address as a console line or an error may show it: without its query, fragment and user
// information, so a signed address's credentials never reach a log. Enough to tell which
// resource it was.
std::string printableAddress(const QUrl& url);

// Why an image did not load. Nothing that fails here is ever cached.
class ImageLoadError : public Error {
public:
    enum class Kind {
        unsafeUrl,    // not https, nor http to a loopback host: nothing was sent
        httpStatus,   // the server answered outside 2xx (code() is the status)
        tooLarge,     // the body passed the size cap
        transfer,     // the connection failed or timed out
        undecodable,  // the bytes are not an image
        noImage,      // neither an image nor an error came back
    };

    ImageLoadError(Kind kind, const QUrl& url, long code, std::string description);

    static ImageLoadError unsafeUrl(const QUrl& url);
    static ImageLoadError httpStatus(const QUrl& url, int status);
    static ImageLoadError tooLarge(const QUrl& url, qint64 limit);
    static ImageLoadError transfer(const QUrl& url, const QString& reason);
    static ImageLoadError undecodable(const QUrl& url);
    // Domain "ImageLoaderAsync", code -1, "No image and no error returned".
    static ImageLoadError noImage(const QUrl& url);

    Kind kind() const noexcept { return kind_; }
    const QUrl& url() const noexcept { return url_; }

private:
    Kind kind_;
    QUrl url_;
};
