/*
 * Paints one of three symbols with vector strokes and fills, scaled from the item's current size.
 * The setters store a value and schedule a repaint when it differs; paint then reads both values
 * and draws from scratch.
 */
#include "Mac/Shelves/ShelfViews.hpp"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "Foundation/Observable.hpp"

ShelfSymbol::ShelfSymbol(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void ShelfSymbol::setSymbol(Symbol symbol) {
    // Setting the same symbol again neither signals nor repaints.
    if (setIfChanged(this, symbol_, symbol, &ShelfSymbol::symbolChanged)) update();
}

void ShelfSymbol::setColor(const QColor& color) {
    if (setIfChanged(this, color_, color, &ShelfSymbol::colorChanged)) update();
}

void ShelfSymbol::paint(QPainter* painter) {
    const qreal side = std::min(width(), height());
    if (side <= 0) return;
    // The largest centred square: an item 20 wide and 12 high gives side 12 with its left edge at
    // 4. The circle symbols take their proportions from it, so they stay round in an oblong item.
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    painter->setRenderHint(QPainter::Antialiasing);
    switch (symbol_) {
    case Symbol::CheckmarkCircle: {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color_);
        painter->drawEllipse(box);
        // The tick is white whatever the color property says; that color fills only the disc.
        QPen tick(Qt::white, side * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(tick);
        painter->setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(box.left() + side * 0.29, box.top() + side * 0.52);
        path.lineTo(box.left() + side * 0.44, box.top() + side * 0.66);
        path.lineTo(box.left() + side * 0.72, box.top() + side * 0.36);
        painter->drawPath(path);
        break;
    }
    case Symbol::ChevronRight: {
        // Drawn in the item's own box: the chevron is taller than wide.
        QPen stroke(color_, std::max(1.2, width() * 0.28), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(stroke);
        // Half the pen width keeps the rounded caps inside the item. At width 10 the pen is 2.8
        // and the inset 1.4, so the point sits at x 8.6; at width 4 the pen is held at its minimum
        // of 1.2.
        const qreal inset = stroke.widthF() / 2;
        QPainterPath path;
        path.moveTo(inset, inset);
        path.lineTo(width() - inset, height() / 2);
        path.lineTo(inset, height() - inset);
        painter->drawPath(path);
        break;
    }
    case Symbol::PersonCircle: {
        QPen ring(color_, side * 0.07);
        painter->setPen(ring);
        painter->setBrush(Qt::NoBrush);
        const qreal inset = ring.widthF() / 2;
        painter->drawEllipse(box.adjusted(inset, inset, -inset, -inset));
        QPainterPath clip;
        clip.addEllipse(box.adjusted(inset, inset, -inset, -inset));
        // The shoulders' ellipse runs from 0.6 to 1.2 of the side, past the bottom of the box, so
        // the clip cuts it to the circle. It is set after the ring is drawn, since it would
        // otherwise shave off the ring's outer half.
        painter->setClipPath(clip);
        painter->setPen(Qt::NoPen);
        painter->setBrush(color_);
        painter->drawEllipse(QRectF(box.center().x() - side * 0.16, box.top() + side * 0.2, side * 0.32, side * 0.32));
        painter->drawEllipse(QRectF(box.center().x() - side * 0.32, box.top() + side * 0.6, side * 0.64, side * 0.6));
        break;
    }
    }
}

#include "moc_ShelfViews.cpp"
