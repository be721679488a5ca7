// ImageService: the user's profile picture kept across launches in one small JSON file,
// {"profileImageData": "<Base64 of PNG bytes>"}, or {} when there is no picture.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "Config/AtomicFile.hpp"
#include "Foundation/Console.hpp"
#include "Services/ImageService/ImageService.hpp"

void ImageService::setProfileImage(std::optional<QImage> image) {
    profileImage_ = std::move(image);
    emit profileImageChanged();
    saveData();
}

void ImageService::saveData() {
    // Written on the next turn, with the picture held then: an assignment never waits for disk.
    QTimer::singleShot(0, this, [this] { writeSavedData(); });
}

void ImageService::writeSavedData() {
    QJsonObject record;
    if (profileImage_) {
        if (auto png = pngData(*profileImage_))
            record.insert(QStringLiteral("profileImageData"), QString::fromLatin1(png->toBase64()));
    }
    QString error;
    if (!AtomicFile::write(localFileLocation_, QJsonDocument(record).toJson(QJsonDocument::Compact), &error))
        Console::print("COULD NOT SAVE: " + error.toStdString());
}

void ImageService::loadData() {
    QFile file(localFileLocation_);
    if (!file.open(QIODevice::ReadOnly)) return;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) return;
    const QJsonValue value = document.object().value(QStringLiteral("profileImageData"));
    std::optional<QImage> image;
    if (!value.isUndefined() && !value.isNull()) {
        if (!value.isString()) return;
        const auto decoded =
            QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return;
        QImage picture = QImage::fromData(*decoded);
        if (!picture.isNull()) image = std::move(picture);
    }
    setProfileImage(std::move(image));
}
