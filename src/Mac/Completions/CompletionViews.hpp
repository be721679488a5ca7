#pragma once

// The two drawn pieces of the completions sheet, drawn in C++ so that they look the same in the
// software renderer of offscreen screenshots as on screen (no graphical effects):
//   ProfileCircle   a learner's round avatar: the picture clipped to a circle once it has loaded
//                   from the image service's secondary cache, else the initials on a dark disc
//                   with a faint ring;
//   PlayIndicator   the disc of a recorded answer's play control, with the progress ring and
//                   the play or pause glyph.

#include <functional>
#include <memory>

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ImageManager;
class QPainter;

// The remote picture of a painted item: loaded through an image manager of the image service
// whenever its address changes, the item told when it arrives or goes. A late answer for an
// earlier address, or one that arrives after the item is gone, changes nothing; a picture that
// fails to load is none (the item draws its placeholder).
class RemotePicture {
public:
    RemotePicture(QQuickItem* owner, std::function<ImageManager&()> manager, std::function<void()> changed);

    // A new address drops the picture and loads the new one; false for the same address.
    bool setUrl(const QUrl& url);
    const QUrl& url() const { return url_; }
    const QImage& image() const { return state_->image; }
    bool has() const { return !state_->image.isNull(); }
    // Draws the picture scaled to fill area, aspect kept and centred; the caller clips.
    void drawFilling(QPainter& painter, const QRectF& area) const;

private:
    struct State {
        QImage image;
        int generation = 0;
    };
    QPointer<QQuickItem> owner_;
    std::function<ImageManager&()> manager_;
    std::function<void()> changed_;
    QUrl url_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class ProfileCircle : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY nameChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY hasPictureChanged)

public:
    explicit ProfileCircle(QQuickItem* parent = nullptr);

    QUrl url() const { return picture_.url(); }
    void setUrl(const QUrl& url);
    QString name() const { return name_; }
    void setName(const QString& name);
    QString initials() const;
    bool hasPicture() const { return picture_.has(); }

    void paint(QPainter* painter) override;

signals:
    void urlChanged();
    void nameChanged();
    void hasPictureChanged();

private:
    QString name_;
    RemotePicture picture_;
};

class PlayIndicator : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)

public:
    explicit PlayIndicator(QQuickItem* parent = nullptr);

    bool playing() const { return playing_; }
    void setPlaying(bool playing);
    qreal progress() const { return progress_; }
    void setProgress(qreal progress);

    void paint(QPainter* painter) override;

signals:
    void playingChanged();
    void progressChanged();

private:
    bool playing_ = false;
    qreal progress_ = 0;
};
