#pragma once

// The desktop palette: colours made from hexadecimal text, the named colours and gradients
// built from them, and the always-dark palette the controls are drawn with.

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace Palette {

// The colour of hexadecimal text: outer characters that are neither letters, marks nor digits
// are trimmed; an optional "0x" and the leading hexadecimal digits are read; then by the number
// of characters: 3 is RGB with each digit doubled, 6 is RRGGBB, 8 is AARRGGBB, and any other
// count gives the nearly transparent, nearly black (1, 1, 0, alpha 1).
QColor fromHex(QStringView text);

const QColor& macBackground();  // "1A181C": windows and screens
const QColor& macSurface();     // "2B2927": placeholders and secondary surfaces
const QColor& macAmber();       // "E0A23C": the sign-in screen's error text and QR code
const QColor& macCharcoal();    // "1F1F1F"
const QColor& macInk();         // "1B191B"
const QColor& macGraphite();    // "222225"
const QColor& text();           // white: text on the dark ground
const QColor& secondaryText();  // white at 60%: text that steps back

// A vertical two-stop gradient, top to bottom.
struct Gradient {
    QColor top;
    QColor bottom;
    bool operator==(const Gradient&) const = default;
};
const Gradient& macDeepGreen();  // "243226" to "1D281F"
const Gradient& macMossGreen();  // "3D503F" to "2E3E2F"
const Gradient& macPaleOlive();  // "D8DBB1" to "A1A47C"

// The controls' palette: dark whatever the desktop theme.
QPalette darkPalette();

// Gives a window or item (anything with Qt Quick's "palette" property) every role of
// darkPalette(), group by group; anything else is left alone.
void applyDarkPalette(QObject* target);

}  // namespace Palette

// The palette for QML.
class Colors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor macBackground READ macBackground CONSTANT)
    Q_PROPERTY(QColor macSurface READ macSurface CONSTANT)
    Q_PROPERTY(QColor macAmber READ macAmber CONSTANT)
    Q_PROPERTY(QColor macCharcoal READ macCharcoal CONSTANT)
    Q_PROPERTY(QColor macInk READ macInk CONSTANT)
    Q_PROPERTY(QColor macGraphite READ macGraphite CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)

public:
    static Colors* create(QQmlEngine*, QJSEngine*);

    QColor macBackground() const { return Palette::macBackground(); }
    QColor macSurface() const { return Palette::macSurface(); }
    QColor macAmber() const { return Palette::macAmber(); }
    QColor macCharcoal() const { return Palette::macCharcoal(); }
    QColor macInk() const { return Palette::macInk(); }
    QColor macGraphite() const { return Palette::macGraphite(); }
    QColor accent() const;
    QColor text() const { return Palette::text(); }
    QColor secondaryText() const { return Palette::secondaryText(); }

    Q_INVOKABLE QColor hex(const QString& text) const { return Palette::fromHex(text); }
    Q_INVOKABLE void applyDarkPalette(QObject* target) const { Palette::applyDarkPalette(target); }

private:
    Colors() = default;
};
