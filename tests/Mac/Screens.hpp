#pragma once

// Looking at a window the way a person would: which named items show, what they say, and a
// picture of it kept under the build tree for a person to look at.

#include <functional>
#include <vector>

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/WaitUntil.hpp"

namespace screens {

// The item named objectName inside window, or nothing.
// Searched through the visual tree: a loaded screen's items hang below its loader there.
inline QQuickItem* findItem(QQuickItem* under, const QString& objectName) {
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == objectName) return child;
        if (QQuickItem* found = findItem(child, objectName)) return found;
    }
    return nullptr;
}
inline QQuickItem* item(QQuickWindow& window, const QString& objectName) {
    return findItem(window.contentItem(), objectName);
}

// Shown: it exists, it and every ancestor are visible, and it is not fully transparent.
inline bool shows(QQuickWindow& window, const QString& objectName) {
    QQuickItem* found = item(window, objectName);
    if (!found) return false;
    for (QQuickItem* at = found; at; at = at->parentItem())
        if (!at->isVisible() || at->opacity() <= 0) return false;
    return found->width() > 0 && found->height() > 0;
}

// The items named objectName below under that are not hidden, in the order of the visual tree.
inline std::vector<QQuickItem*> shownUnder(QQuickItem* under, const QString& objectName) {
    std::vector<QQuickItem*> found;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            if (!child->isVisible()) continue;
            if (child->objectName() == objectName) found.push_back(child);
            walk(child);
        }
    };
    if (under) walk(under);
    return found;
}

// The texts that show under an item, in the order of the visual tree.
inline QStringList textsUnder(QQuickItem* under) {
    QStringList texts;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            if (!child->isVisible() || child->opacity() <= 0) continue;
            if (child->inherits("QQuickText") && !child->property("text").toString().isEmpty())
                texts << child->property("text").toString();
            walk(child);
        }
    };
    if (under) walk(under);
    return texts;
}

inline QString text(QQuickWindow& window, const QString& objectName) {
    QQuickItem* found = item(window, objectName);
    return found ? found->property("text").toString() : QString();
}

// Saves image as <name>.png among the artifacts, for a person to look at.
inline void keep(const QImage& image, const QString& name) {
    const QString folder = QStringLiteral(TAVLIO_ARTIFACTS_DIR "/screens");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + "/" + name + ".png")) << name.toStdString();
}

// The window as drawn, after the scene has settled; saved as <name>.png among the artifacts.
inline QImage picture(QQuickWindow& window, const QString& name) {
    testing_support::settle(250);
    QImage image = window.grabWindow();
    keep(image, name);
    return image;
}

// How many pixels of image within area (in logical points) match.
inline int count(const QImage& image, const QRectF& area, const std::function<bool(const QColor&)>& match) {
    const qreal scale = image.devicePixelRatio();
    const QRect pixels =
        QRect(int(area.x() * scale), int(area.y() * scale), int(area.width() * scale), int(area.height() * scale))
            .intersected(image.rect());
    int n = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) n += match(image.pixelColor(x, y));
    return n;
}

// The area of an item in window coordinates.
inline QRectF area(QQuickWindow& window, const QString& objectName) {
    QQuickItem* found = item(window, objectName);
    return found ? found->mapRectToScene(QRectF(0, 0, found->width(), found->height())) : QRectF();
}

// What a person watching the window sees of a wait: the most pixels of the named item's area
// that match, in pictures taken a frame apart while it shows and waiting() holds. Each picture
// is taken after the event loop has turned for a frame's time, as the window draws; the fullest
// is kept as <name>.png among the artifacts. 0 when it never showed in a picture.
inline int mostDrawnWhile(QQuickWindow& window, const QString& objectName, const std::function<bool()>& waiting,
                          const std::function<bool(const QColor&)>& match, const QString& name) {
    int most = 0;
    QImage fullest;
    do {
        testing_support::settle(16);
        if (!shows(window, objectName)) continue;
        const QImage image = window.grabWindow();
        if (const int drawn = count(image, area(window, objectName), match); drawn > most) {
            most = drawn;
            fullest = image;
        }
    } while (waiting());
    if (!fullest.isNull()) keep(fullest, name);
    return most;
}

inline bool isAmber(const QColor& c) {
    return std::abs(c.red() - 0xE0) < 24 && std::abs(c.green() - 0xA2) < 24 && std::abs(c.blue() - 0x3C) < 24;
}

}  // namespace screens
