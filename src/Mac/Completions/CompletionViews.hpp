#pragma once

// The two drawn pieces of the completions sheet, drawn in C++ so that they look the same in the
// software renderer of offscreen screenshots as on screen (no graphical effects):
//   ProfileCircle   a learner's round avatar: the picture clipped to a circle once it has loaded
//                   from the image service's secondary cache, else the initials on a dark disc
//                   with a faint ring;
//   PlayIndicator   the disc of a recorded answer's play control, with the progress ring and
//                   the play or pause glyph.

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ProfileCircle : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY nameChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY hasPictureChanged)

public:
    explicit ProfileCircle(QQuickItem* parent = nullptr);

    QUrl url() const { return url_; }
    void setUrl(const QUrl& url);
    QString name() const { return name_; }
    void setName(const QString& name);
    QString initials() const;
    bool hasPicture() const { return !picture_.isNull(); }

    void paint(QPainter* painter) override;

signals:
    void urlChanged();
    void nameChanged();
    void hasPictureChanged();

private:
    void loadPicture();

    QUrl url_;
    QString name_;
    QImage picture_;
    int loadGeneration_ = 0;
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
