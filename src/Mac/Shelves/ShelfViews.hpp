#pragma once

// The drawn pieces of the lesson cards, drawn in C++ so that they look the same in the software
// renderer of offscreen screenshots as on screen (no graphical effects, no clipping layers):
//   RoundedImage  a remote picture through the image service's shared cache, scaled to fill
//                 and clipped to a rounded rectangle (a circle when the radius is half the
//                 side), on a plain fill until it has loaded or when it cannot;
//   ShelfSymbol   the few system symbols the shelves use: the completed checkmark, the
//                 chevron of the completers and the account menu's person placeholder.

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "Mac/Completions/CompletionViews.hpp"

class RoundedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY fillChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY hasPictureChanged)

public:
    explicit RoundedImage(QQuickItem* parent = nullptr);

    QUrl url() const { return picture_.url(); }
    void setUrl(const QUrl& url);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    QColor fill() const { return fill_; }
    void setFill(const QColor& fill);
    bool hasPicture() const { return picture_.has(); }

    void paint(QPainter* painter) override;

signals:
    void urlChanged();
    void radiusChanged();
    void fillChanged();
    void hasPictureChanged();

private:
    qreal radius_ = 16;
    QColor fill_;
    RemotePicture picture_;
};

class ShelfSymbol : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Symbol symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    enum class Symbol { CheckmarkCircle, ChevronRight, PersonCircle };
    Q_ENUM(Symbol)

    explicit ShelfSymbol(QQuickItem* parent = nullptr);

    Symbol symbol() const { return symbol_; }
    void setSymbol(Symbol symbol);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void symbolChanged();
    void colorChanged();

private:
    Symbol symbol_ = Symbol::ChevronRight;
    QColor color_ = Qt::white;
};
