#pragma once

// A named image cache: decoded images in memory, bounded by cost (bytes of pixels), and the
// downloaded bytes on disk under "<root>/<name>/", bounded by total size and age. Disk file
// names are the SHA-256 of the key, never text from the address. Main thread only.

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QString>

enum class ImageCacheType { none, memory, disk, all };

struct ImageCacheConfig {
    qint64 maxMemoryCost = 100LL * 1024 * 1024;      // bytes of decoded pixels
    qint64 maxDiskSize = 0;                          // bytes; 0: no size limit
    std::chrono::seconds maxDiskAge{7 * 24 * 3600};  // 0: no age limit
};

class ImageCache {
public:
    // The folder named caches live in by default: "images" in the application's cache folder.
    static QString defaultRoot();

    ImageCache(QString name, QString root = defaultRoot(), ImageCacheConfig config = {});

    const QString& name() const { return name_; }
    const QString& directory() const { return directory_; }
    const ImageCacheConfig& config() const { return config_; }
    void setConfig(const ImageCacheConfig& config);

    std::optional<QImage> imageFromMemory(const QString& key) const;
    void storeInMemory(const QString& key, const QImage& image);

    QString diskPath(const QString& key) const;
    bool diskImageDataExists(const QString& key) const;
    // The stored bytes, or nothing; an entry past the age limit counts as absent and goes.
    std::optional<QByteArray> diskImageData(const QString& key);
    bool storeOnDisk(const QString& key, const QByteArray& data);
    void removeFromDisk(const QString& key);

    // Empties memory, disk or both.
    void clear(ImageCacheType type);
    // Removes expired files, then the oldest until the size limit holds.
    void cleanDisk();

private:
    bool expired(const QString& path) const;

    QString name_;
    QString directory_;
    ImageCacheConfig config_;
    mutable QCache<QString, QImage> memory_;
    std::optional<qint64> diskSize_;  // known after the first clean
};
