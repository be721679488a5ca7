#pragma once

// The disc of a recorded answer's play control, with the progress ring and the play or pause
// glyph, drawn in C++ so that it looks the same in the software renderer of offscreen
// screenshots as on screen (no graphical effects).

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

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
