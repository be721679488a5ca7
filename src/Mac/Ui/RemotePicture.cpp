/*
 * Loads a picture asynchronously and paints it, or a placeholder, into a rounded box. A change of
 * address or cache goes through reload(), which clears the old picture and starts a load; the
 * other setters only ask for a repaint. The picture and a generation counter live in a state block
 * shared with the running load, and the counter decides whether an answer still counts.
 */
#include "Mac/Ui/RemotePicture.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <qcoro6/qcoro/qcorotask.h>

#include "Foundation/Observable.hpp"
#include "Foundation/Text.hpp"
#include "Mac/Ui/Colors.hpp"
#include "Services/ImageService/ImageManager.hpp"
#include "Services/ImageService/ImageService.hpp"

namespace {

// The address is taken by value because the coroutine outlives the call that started it. A failure
// becomes a null image, so the caller has one test for "nothing to show".
QCoro::Task<QImage> loadPicture(ImageManager& manager, QUrl url) {
    try {
        co_return (co_await manager.load(url)).image;
    } catch (const std::exception&) {
        // No picture: the item keeps its placeholder, and nothing is reported.
        co_return QImage();
    }
}

}  // namespace

RemotePicture::RemotePicture(QQuickItem* parent) : QQuickPaintedItem(parent), fill_(Palette::macSurface()) {
    setAntialiasing(true);
}

QString RemotePicture::initialsOf(const QString& name) {
    auto firstCharacters = [](const QString& text, std::size_t count) {
        const std::vector<std::string> characters = Text::graphemes(text.toStdString());
        std::string out;
        for (std::size_t i = 0; i < std::min(count, characters.size()); ++i) out += characters[i];
        return QString::fromStdString(out);
    };
    // Empty parts are skipped, so double spaces make no empty word: "anna  maria lee" gives "AM",
    // while "anna" alone gives "AN".
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // QString's upper-casing is the same in every locale.
    if (words.size() < 2) return firstCharacters(name, 2).toUpper();
    return (firstCharacters(words[0], 1) + firstCharacters(words[1], 1)).toUpper();
}

ImageManager& RemotePicture::manager() const {
    return cache_ == Cache::Secondary ? ImageService::shared().secondaryImageManager() : ImageManager::shared();
}

void RemotePicture::setUrl(const QUrl& url) {
    if (setIfChanged(this, url_, url, &RemotePicture::urlChanged)) reload();
}

void RemotePicture::setCache(Cache cache) {
    if (setIfChanged(this, cache_, cache, &RemotePicture::cacheChanged)) reload();
}

void RemotePicture::reload() {
    // Raising the counter makes every load already under way stale, also when the new address is
    // empty and nothing is loaded in its place.
    const int generation = ++state_->generation;
    // Noted before the picture is dropped, so the signal goes out only when hasPicture really
    // turns from true to false.
    const bool had = hasPicture();
    state_->image = {};
    if (had) emit hasPictureChanged();
    update();
    if (url_.isEmpty()) return;
    // Everything the coroutine needs is passed as a parameter, which its frame keeps; captures
    // would die with the temporary lambda at its first suspension.
    [](QPointer<RemotePicture> self, std::shared_ptr<State> state, int generation,
       QCoro::Task<QImage> loading) -> QCoro::Task<void> {
        QImage image = co_await std::move(loading);
        // If load 1 ends after load 2 has begun, it holds 1 while the state holds 2, and its image
        // is dropped. The item is tested first, since it may be gone by now.
        if (!self || generation != state->generation || image.isNull()) co_return;
        state->image = std::move(image);
        self->pictureChanged();
    }(this, state_, generation, loadPicture(manager(), url_));
}

void RemotePicture::pictureChanged() {
    emit hasPictureChanged();
    update();
}

void RemotePicture::setRadius(qreal radius) {
    // qFuzzyCompare is of no use near zero, the default radius, so both sides are shifted by 1: 0
    // and 1e-13 then count as equal.
    const auto same = [](qreal a, qreal b) { return qFuzzyCompare(a + 1, b + 1); };
    if (setIfChanged(this, radius_, radius, &RemotePicture::radiusChanged, same)) update();
}

void RemotePicture::setFill(const QColor& fill) {
    if (setIfChanged(this, fill_, fill, &RemotePicture::fillChanged)) update();
}

void RemotePicture::setRing(const QColor& ring) {
    if (setIfChanged(this, ring_, ring, &RemotePicture::ringChanged)) update();
}

void RemotePicture::setName(const QString& name) {
    if (setIfChanged(this, name_, name, &RemotePicture::nameChanged)) update();
}

void RemotePicture::paint(QPainter* painter) {
    const QRectF box(0, 0, width(), height());
    if (box.isEmpty()) return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // At most half the shorter side: a radius of 100 in a 40 by 60 box becomes 20. The empty box
    // was turned away above, so the upper bound is positive.
    const qreal r = std::clamp(radius_, 0.0, std::min(box.width(), box.height()) / 2);
    QPainterPath clip;
    clip.addRoundedRect(box, r, r);
    painter->setClipPath(clip);
    painter->fillRect(box, fill_);
    if (ring_.alpha() > 0) {
        // The ring sits on the edge; the clip keeps its inner half.
        painter->setPen(QPen(ring_, 0.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box, r, r);
    }
    const QImage& image = state_->image;
    if (!image.isNull()) {
        // Scaled to fill, aspect kept, centred, the overflow cut off by the clip.
        const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        painter->drawImage(QRectF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                                  scaled.width(), scaled.height()),
                           image);
        return;
    }
    const QString letters = initials();
    if (letters.isEmpty()) return;
    const qreal side = std::min(box.width(), box.height());
    QFont font;
    // A side of 40 gives 15 pixels. The lower bound is there because a pixel size must be above
    // zero, and a side of 1 would round to 0.
    font.setPixelSize(std::max(1, int(std::lround(side / 2.7))));
    font.setWeight(QFont::DemiBold);
    font.setStretch(QFont::Condensed);
    painter->setFont(font);
    painter->setPen(QColor(255, 255, 255, int(0.8 * 255)));
    painter->drawText(box, Qt::AlignCenter, letters);
}

#include "moc_RemotePicture.cpp"
