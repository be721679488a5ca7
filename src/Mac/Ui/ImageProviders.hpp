#pragma once

// Image providers the windows install on their QML engine:
//   image://remote/<percent-encoded address>   through the image service's shared manager and
//                                              cache (https, or http to a loopback host, only)
//   image://icon/<asset name>[?color=%23RRGGBB]  a catalogue image, drawn at the requested
//                                              size and, with a colour, recoloured

#include <QQuickAsyncImageProvider>
#include <QQuickImageProvider>

class RemoteImageProvider : public QQuickAsyncImageProvider {
public:
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

class IconImageProvider : public QQuickImageProvider {
public:
    IconImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

class QQmlEngine;
// Adds both providers to engine.
void installImageProviders(QQmlEngine& engine);
