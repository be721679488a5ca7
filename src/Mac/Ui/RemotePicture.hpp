#pragma once

// A remote picture, drawn in C++ so that it looks the same in the software renderer of
// offscreen screenshots as on screen (no graphical effects, no clipping layers): loaded through
// one of the image service's caches whenever its address changes, scaled to fill with its
// aspect kept and clipped to a rounded rectangle (a circle when the radius is half the side).
// Until it has loaded, or when it cannot, the item shows its fill, an optional ring on the
// edge, and the initials of its name when it has one. A late answer for an earlier address, or
// one that arrives after the item is gone, changes nothing.

#include <memory>

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ImageManager;

class RemotePicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(Cache cache READ cache WRITE setCache NOTIFY cacheChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY fillChanged)
    Q_PROPERTY(QColor ring READ ring WRITE setRing NOTIFY ringChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY nameChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY hasPictureChanged)

public:
    // Lesson pictures come from the shared cache; learners' avatars from the secondary one.
    enum class Cache { Shared, Secondary };
    Q_ENUM(Cache)

    explicit RemotePicture(QQuickItem* parent = nullptr);

    // The first two characters of a one-word name, else the first of its first two words, in
    // capitals; a character is a whole grapheme.
    static QString initialsOf(const QString& name);

    QUrl url() const { return url_; }
    void setUrl(const QUrl& url);
    Cache cache() const { return cache_; }
    void setCache(Cache cache);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    QColor fill() const { return fill_; }
    void setFill(const QColor& fill);
    QColor ring() const { return ring_; }
    void setRing(const QColor& ring);
    QString name() const { return name_; }
    void setName(const QString& name);
    QString initials() const { return initialsOf(name_); }
    bool hasPicture() const { return !state_->image.isNull(); }

    void paint(QPainter* painter) override;

signals:
    void urlChanged();
    void cacheChanged();
    void radiusChanged();
    void fillChanged();
    void ringChanged();
    void nameChanged();
    void hasPictureChanged();

private:
    struct State {
        QImage image;
        int generation = 0;
    };
    ImageManager& manager() const;
    // Drops the picture and, for an address, loads it again.
    void reload();
    void pictureChanged();

    QUrl url_;
    Cache cache_ = Cache::Shared;
    qreal radius_ = 0;
    QColor fill_;
    QColor ring_ = Qt::transparent;
    QString name_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
