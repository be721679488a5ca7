#pragma once

// How the shared button styles look and feel: the label's opacity while pressed, whether a
// drag takes the press away, and the haptic a press asks for when it begins.

#include <optional>

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

class ButtonStyles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int dragCancelDistance READ dragCancelDistance CONSTANT)

public:
    enum Style { Haptic, NoFade, ScrollCancel };
    Q_ENUM(Style)

    // A drag this long (in points) on a scroll-cancel button ends the press without its action.
    static constexpr int kScrollCancelDragDistance = 8;
    // Drags absorbed by a view start after this distance, the platform's usual one.
    static constexpr int kAbsorbedDragDistance = 10;

    static ButtonStyles* create(QQmlEngine*, QJSEngine*);

    int dragCancelDistance() const { return kScrollCancelDragDistance; }

    Q_INVOKABLE static qreal labelOpacity(Style style, bool pressed);
    // Called with every change of the pressed flag; haptic is a Haptics.Style or undefined.
    Q_INVOKABLE static void pressedChanged(const QVariant& haptic, bool pressed);

private:
    ButtonStyles() = default;
};
