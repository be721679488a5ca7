/*
 * Keeps images by key in two separate layers: decoded images in memory, limited by their byte
 * cost, and data files on disk, limited by age and total size. No method here copies an entry from
 * one layer to the other. The disk total is a running count that stays unknown until cleanDisk
 * scans the directory or clear empties it; after that, each store and removal must adjust it.
 */
#include "Services/ImageService/ImageCache.hpp"

#include <algorithm>
#include <vector>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "Config/AtomicFile.hpp"
#include "Foundation/Console.hpp"

QString ImageCache::defaultRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

ImageCache::ImageCache(QString name, QString root, ImageCacheConfig config)
    : name_(std::move(name)), directory_(root + '/' + name_), config_(config) {
    memory_.setMaxCost(config_.maxMemoryCost);
}

void ImageCache::setConfig(const ImageCacheConfig& config) {
    config_ = config;
    memory_.setMaxCost(config_.maxMemoryCost);
}

std::optional<QImage> ImageCache::imageFromMemory(const QString& key) const {
    if (const QImage* image = memory_.object(key)) return *image;
    return std::nullopt;
}

void ImageCache::storeInMemory(const QString& key, const QImage& image) {
    // The cache owns the copy made here. The cost is the pixel data's size in bytes, and at least
    // 1.
    if (image.isNull()) return;
    // An image costlier than the whole limit is simply not kept.
    memory_.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
}

// Hashing gives every key, such as a long address with slashes, a valid file name of 64 hex
// digits.
QString ImageCache::diskPath(const QString& key) const {
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return directory_ + '/' + QString::fromLatin1(digest);
}

bool ImageCache::expired(const QString& path) const {
    // A zero or negative age limit means that files never expire.
    if (config_.maxDiskAge.count() <= 0) return false;
    const QDateTime modified = QFileInfo(path).lastModified();
    return modified.isValid() && modified.secsTo(QDateTime::currentDateTimeUtc()) > config_.maxDiskAge.count();
}

bool ImageCache::diskImageDataExists(const QString& key) const {
    const QString path = diskPath(key);
    return QFileInfo::exists(path) && !expired(path);
}

std::optional<QByteArray> ImageCache::diskImageData(const QString& key) {
    const QString path = diskPath(key);
    if (!QFileInfo::exists(path)) return std::nullopt;
    if (expired(path)) {
        // Removal goes through removeFromDisk so that the running total follows.
        removeFromDisk(key);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

bool ImageCache::storeOnDisk(const QString& key, const QByteArray& data) {
    const QString path = diskPath(key);
    // Read before the write replaces the file; a missing file has size 0. Replacing 300 bytes with
    // 500 thus adds 200 to the total.
    const qint64 previous = QFileInfo(path).size();
    QString error;
    if (!AtomicFile::write(path, data, &error)) {
        Console::print("Image cache \"" + name_.toStdString() + "\" could not store an image: " + error.toStdString());
        return false;
    }
    if (diskSize_) *diskSize_ += data.size() - previous;
    // While the total is unknown, a store under a size limit triggers the scan that establishes
    // it.
    if (config_.maxDiskSize > 0 && (!diskSize_ || *diskSize_ > config_.maxDiskSize)) cleanDisk();
    return true;
}

void ImageCache::removeFromDisk(const QString& key) {
    const QString path = diskPath(key);
    const qint64 size = QFileInfo(path).size();
    if (QFile::remove(path) && diskSize_) *diskSize_ -= size;
}

void ImageCache::clear(ImageCacheType type) {
    if (type == ImageCacheType::memory || type == ImageCacheType::all) memory_.clear();
    if (type == ImageCacheType::disk || type == ImageCacheType::all) {
        QDir(directory_).removeRecursively();
        diskSize_ = 0;
    }
}

// Drops expired files first, then the least recently modified ones until the rest fits, and sets
// the total anew. With a limit of 100 and files of 60, 50 and 40, oldest first, removing the 60
// leaves 90 and ends the loop.
void ImageCache::cleanDisk() {
    struct Entry {
        QString path;
        qint64 size;
        QDateTime modified;
    };
    std::vector<Entry> entries;
    qint64 total = 0;
    const QFileInfoList files = QDir(directory_).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : files) {
        if (expired(info.filePath())) {
            QFile::remove(info.filePath());
            continue;
        }
        entries.push_back({info.filePath(), info.size(), info.lastModified()});
        total += info.size();
    }
    if (config_.maxDiskSize > 0 && total > config_.maxDiskSize) {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.modified < b.modified; });
        for (const Entry& entry : entries) {
            if (total <= config_.maxDiskSize) break;
            // A file that cannot be removed stays in the count, and the next oldest is tried.
            if (QFile::remove(entry.path)) total -= entry.size;
        }
    }
    diskSize_ = total;
}
