#pragma once

// Haptic feedback styles. The desktop has no haptic engine: playing a style does nothing
// beyond telling observers (tests) that it was asked for.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

class Haptics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Style { Soft, Light, Medium, Heavy, Rigid };
    Q_ENUM(Style)

    static Haptics& shared();
    static Haptics* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void play(Style style);

signals:
    void played(Haptics::Style style);

private:
    Haptics() = default;
};
