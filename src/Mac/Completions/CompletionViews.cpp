/*
 * Paints the play control as three layers, each over the last: a faint disc, the progress ring
 * while playing, then the glyph. The setters ask for a repaint only when setIfChanged reports a
 * change, and paint derives all positions from the item's current size.
 */
#include "Mac/Completions/CompletionViews.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "Foundation/Observable.hpp"
PlayIndicator::PlayIndicator(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void PlayIndicator::setPlaying(bool playing) {
    if (setIfChanged(this, playing_, playing, &PlayIndicator::playingChanged)) update();
}

void PlayIndicator::setProgress(qreal progress) {
    progress = std::clamp(progress, 0.0, 1.0);
    // qFuzzyCompare is relative and fails near zero; adding 1 to both sides makes tiny differences
    // there count as equal.
    const auto same = [](qreal a, qreal b) { return qFuzzyCompare(a + 1, b + 1); };
    if (setIfChanged(this, progress_, progress, &PlayIndicator::progressChanged, same)) update();
}

void PlayIndicator::paint(QPainter* painter) {
    const qreal size = std::min(width(), height());
    if (size <= 0) return;
    const QRectF disc((width() - size) / 2, (height() - size) / 2, size, size);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, int(0.10 * 255)));
    painter->drawEllipse(disc);

    if (playing_ && progress_ > 0) {
        // From the top, clockwise, over the circle's own outline.
        QPen ring(Qt::white, 1.5);
        ring.setCapStyle(Qt::RoundCap);
        ring.setJoinStyle(Qt::MiterJoin);
        painter->setPen(ring);
        painter->setBrush(Qt::NoBrush);
        // Inset by half the 1.5 pen, so the stroke stays inside the disc.
        const QRectF outline = disc.adjusted(0.75, 0.75, -0.75, -0.75);
        // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock, so a
        // negative span runs clockwise: progress 0.25 gives -1440, a quarter turn.
        painter->drawArc(outline, 90 * 16, -int(std::lround(progress_ * 360 * 16)));
    }

    // The glyph, about 9 points: a triangle to play, two bars to pause.
    const QColor glyph(255, 255, 255, int(0.7 * 255));
    const QPointF c = disc.center();
    // Scales with the disc: 9 at a size of 22, 18 at 44.
    const qreal g = 9.0 * size / 22.0;
    painter->setPen(Qt::NoPen);
    painter->setBrush(glyph);
    if (playing_) {
        // Bars and gap span 0.3 + 0.26 + 0.3 = 0.86 of g, close to the triangle's 0.87.
        const qreal barWidth = g * 0.3;
        const qreal gap = g * 0.26;
        painter->drawRoundedRect(QRectF(c.x() - gap / 2 - barWidth, c.y() - g / 2, barWidth, g), 0.8, 0.8);
        painter->drawRoundedRect(QRectF(c.x() + gap / 2, c.y() - g / 2, barWidth, g), 0.8, 0.8);
    } else {
        const qreal h = g;
        const qreal w = g * 0.87;
        // Optically centred: a triangle's weight sits left of its box's centre.
        const qreal left = c.x() - w / 2 + g * 0.08;
        QPainterPath triangle;
        triangle.moveTo(left, c.y() - h / 2);
        triangle.lineTo(left + w, c.y());
        triangle.lineTo(left, c.y() + h / 2);
        triangle.closeSubpath();
        painter->drawPath(triangle);
    }
}

#include "moc_CompletionViews.cpp"
