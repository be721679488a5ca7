/*
 * Maps a button's style and pressed state to a label opacity, and starts the requested haptic when
 * a press begins.
 */
#include "Mac/Ui/ButtonStyles.hpp"

#include <QQmlEngine>

#include "Mac/Ui/Haptics.hpp"

ButtonStyles* ButtonStyles::create(QQmlEngine*, QJSEngine*) {
    static auto* styles = new ButtonStyles();
    QQmlEngine::setObjectOwnership(styles, QQmlEngine::CppOwnership);
    return styles;
}

qreal ButtonStyles::labelOpacity(Style style, bool pressed) {
    if (!pressed) return 1.0;
    switch (style) {
        case Haptic: return 0.7;
        case NoFade: return 1.0;
        case ScrollCancel: return 0.5;
    }
    return 1.0;
}

void ButtonStyles::pressedChanged(const QVariant& haptic, bool pressed) {
    if (!pressed || !haptic.isValid() || haptic.isNull()) return;
    bool ok = false;
    const int style = haptic.toInt(&ok);
    // The value comes from QML as a plain number or text, so it is checked before the cast; text
    // that is no number clears ok.
    if (!ok || style < Haptics::Soft || style > Haptics::Rigid) return;
    Haptics::shared().play(static_cast<Haptics::Style>(style));
}

#include "moc_ButtonStyles.cpp"
