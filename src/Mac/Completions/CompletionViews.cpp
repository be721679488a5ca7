#include "Mac/Completions/CompletionViews.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <qcoro6/qcoro/qcorotask.h>

#include "Foundation/Observable.hpp"
#include "Mac/Completions/LessonCompletionsListVM.hpp"
#include "Services/ImageService/ImageManager.hpp"
#include "Services/ImageService/ImageService.hpp"

namespace {

QCoro::Task<QImage> loadPicture(ImageManager& manager, QUrl url) {
    try {
        co_return (co_await manager.load(url)).image;
    } catch (const std::exception&) {
        // No picture: the item keeps its placeholder, and nothing is reported.
        co_return QImage();
    }
}

}  // namespace

RemotePicture::RemotePicture(QQuickItem* owner, std::function<ImageManager&()> manager, std::function<void()> changed)
    : owner_(owner), manager_(std::move(manager)), changed_(std::move(changed)) {}

bool RemotePicture::setUrl(const QUrl& url) {
    if (url_ == url) return false;
    url_ = url;
    const int generation = ++state_->generation;
    const bool had = has();
    state_->image = {};
    if (had && changed_) changed_();
    if (url_.isEmpty()) return true;
    auto running = [](QPointer<QQuickItem> owner, std::shared_ptr<State> state, int generation,
                      std::function<void()> changed, QCoro::Task<QImage> loading) -> QCoro::Task<void> {
        QImage image = co_await std::move(loading);
        if (!owner || generation != state->generation || image.isNull()) co_return;
        state->image = std::move(image);
        if (changed) changed();
    }(owner_, state_, generation, changed_, loadPicture(manager_(), url_));
    return true;
}

void RemotePicture::drawFilling(QPainter& painter, const QRectF& area) const {
    if (!has()) return;
    const QSizeF scaled = QSizeF(image().size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(area.center().x() - scaled.width() / 2, area.center().y() - scaled.height() / 2,
                             scaled.width(), scaled.height()),
                      image());
}

ProfileCircle::ProfileCircle(QQuickItem* parent)
    : QQuickPaintedItem(parent),
      picture_(
          this, []() -> ImageManager& { return ImageService::shared().secondaryImageManager(); },
          [this] {
              emit hasPictureChanged();
              update();
          }) {
    setAntialiasing(true);
}

void ProfileCircle::setUrl(const QUrl& url) {
    if (picture_.setUrl(url)) {
        emit urlChanged();
        update();
    }
}

void ProfileCircle::setName(const QString& name) {
    if (setIfChanged(this, name_, name, &ProfileCircle::nameChanged)) update();
}

QString ProfileCircle::initials() const { return LessonCompletionsListVM::initials(name_); }

void ProfileCircle::paint(QPainter* painter) {
    const qreal size = std::min(width(), height());
    if (size <= 0) return;
    const QRectF disc((width() - size) / 2, (height() - size) / 2, size, size);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(disc);
    painter->setClipPath(clip);
    painter->fillRect(disc, QColor(0x25, 0x25, 0x25));
    // The ring sits on the edge; the clip keeps its inner half.
    painter->setPen(QPen(QColor(255, 255, 255, int(0.12 * 255)), 0.5));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(disc);
    if (picture_.has()) {
        // Scaled to fill, aspect kept, the overflow cut off by the circle.
        picture_.drawFilling(*painter, disc);
        return;
    }
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(size / 2.7))));
    font.setWeight(QFont::DemiBold);
    font.setStretch(QFont::Condensed);
    painter->setFont(font);
    painter->setPen(QColor(255, 255, 255, int(0.8 * 255)));
    painter->drawText(disc, Qt::AlignCenter, initials());
}

PlayIndicator::PlayIndicator(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void PlayIndicator::setPlaying(bool playing) {
    if (setIfChanged(this, playing_, playing, &PlayIndicator::playingChanged)) update();
}

void PlayIndicator::setProgress(qreal progress) {
    progress = std::clamp(progress, 0.0, 1.0);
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
        const QRectF outline = disc.adjusted(0.75, 0.75, -0.75, -0.75);
        painter->drawArc(outline, 90 * 16, -int(std::lround(progress_ * 360 * 16)));
    }

    // The glyph, about 9 points: a triangle to play, two bars to pause.
    const QColor glyph(255, 255, 255, int(0.7 * 255));
    const QPointF c = disc.center();
    const qreal g = 9.0 * size / 22.0;
    painter->setPen(Qt::NoPen);
    painter->setBrush(glyph);
    if (playing_) {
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
