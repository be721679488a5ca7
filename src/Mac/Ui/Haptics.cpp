/*
 * Turns a request for haptic feedback into a signal from one process-wide object that C++ and QML
 * share.
 */
#include "Mac/Ui/Haptics.hpp"

#include <QQmlEngine>

Haptics& Haptics::shared() {
    static auto* haptics = new Haptics();
    return *haptics;
}

Haptics* Haptics::create(QQmlEngine*, QJSEngine*) {
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

void Haptics::play(Style style) { emit played(style); }

#include "moc_Haptics.cpp"
