#pragma once

// Image providers the windows install on their QML engine:
//   image://icon/<asset name>[?color=%23RRGGBB]  a catalogue image, drawn at the requested
//                                              size and, with a colour, recoloured

#include <QQuickImageProvider>

class IconImageProvider : public QQuickImageProvider {
public:
    IconImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

class QQmlEngine;
// Adds both providers to engine.
void installImageProviders(QQmlEngine& engine);
