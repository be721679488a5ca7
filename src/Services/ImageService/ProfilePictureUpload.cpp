// ImageService: a new profile picture, sent straight to the storage address the service signs
// for it.

#include <chrono>

#include <QNetworkRequest>
#include <QPointer>

#include "API/APIClient.hpp"
#include "API/Account.hpp"
#include "API/Exchange.hpp"
#include "API/UserEndpoints.hpp"
#include "Config/Network.hpp"
#include "Foundation/Optional.hpp"
#include "Foundation/URL.hpp"
#include "Foundation/URLError.hpp"
#include "Services/ImageService/ImageService.hpp"

namespace {

// An address the service sent, as a URL this client may talk to: https, or http to a loopback
// host. Anything else (no address at all, file:, another scheme) is a bad URL.
QUrl serviceAddress(const std::string& text) {
    const std::optional<URL> parsed = URL::parse(text);
    if (!parsed || !parsed->isSafeToLoad()) throw URLError(URLError::badURL);
    return QUrl(QString::fromStdString(parsed->absoluteString()), QUrl::StrictMode);
}

// The storage host is not the service: the request carries the picture and its type, and
// neither the bearer token nor the service client's own headers.
QCoro::Task<void> putToStorage(QUrl url, QByteArray bytes) {
    APIClient::Outgoing outgoing;
    outgoing.request = QNetworkRequest(url);
    outgoing.request.setRawHeader("Content-Type", "image/jpeg");
    outgoing.method = "PUT";
    outgoing.payload = std::move(bytes);
    APIClient::Limits limits;
    limits.inactivityTimeout = std::chrono::milliseconds(static_cast<long long>(APIClient::requestTimeout * 1000));
    // Only the status is read; the body is held to the exchange's usual limit.
    const APIClient::Answer answer =
        co_await APIClient::exchange(Network::sharedSession(), std::move(outgoing), limits);
    if (answer.status < 200 || answer.status > 299) throw URLError(URLError::badServerResponse);
}

}  // namespace

QCoro::Task<void> ImageService::transferProfilePicture(std::string uploadUrl, QByteArray imageData) {
    const QUrl target = serviceAddress(uploadUrl);  // nothing is sent to an unusable address
    QPointer<ImageService> self(this);
    const QByteArray sent = imageData;
    co_await putToStorage(target, sent);
    if (!self) co_return;
    // Kept as the bytes decode: a picture that does not decode leaves none, and is saved so.
    QImage picture = QImage::fromData(imageData);
    setProfileImage(picture.isNull() ? std::nullopt : std::optional<QImage>(std::move(picture)));
}

QCoro::Task<QUrl> ImageService::uploadProfileImage(QByteArray imageData) {
    const ProfilePictureUploadUrls urls = co_await API::User::requestProfilePictureUploadUrl();
    co_await transferProfilePicture(urls.uploadUrl, imageData);
    const QString downloadUrl = QString::fromStdString(urls.downloadUrl);
    const ::User user = co_await API::User::updateProfilePicture(downloadUrl);
    const URL picture = unwrapOrThrow(user.profilePictureUrl);
    co_return QUrl(QString::fromStdString(picture.absoluteString()), QUrl::StrictMode);
}

QCoro::Task<QUrl> ImageService::uploadAccountProfileImage(QByteArray imageData) {
    const ProfilePictureUploadUrls urls = co_await API::Account::requestProfilePictureUploadUrl();
    co_await transferProfilePicture(urls.uploadUrl, imageData);
    co_return serviceAddress(urls.downloadUrl);
}
