#pragma once

// The custom font families and the fonts they give. Only free fonts ship: Montserrat Bold from
// the application's resources, and Noto Sans CJK KR (Debian's fonts-noto-cjk) for the primary
// family. The primary family's bold face names a pixel font that is not free; it falls back to
// the system's fixed-width font in bold, and any family missing on the machine falls back to
// the system font.

#include <array>
#include <string_view>
#include <utility>

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

#include "Codec/CodingTraits.hpp"

enum class MontserratFont { bold };
enum class PrimaryFont { regular, bold };

template <>
struct codec::EnumStrings<MontserratFont> {
    static constexpr std::array<std::pair<MontserratFont, std::string_view>, 1> table{
        {{MontserratFont::bold, "Montserrat-Bold"}}};
};
template <>
struct codec::EnumStrings<PrimaryFont> {
    static constexpr std::array<std::pair<PrimaryFont, std::string_view>, 2> table{
        {{PrimaryFont::regular, "NotoSansKR"}, {PrimaryFont::bold, "SFPixelate-Bold"}}};
};

namespace Fonts {

// Adds the fonts shipped in the resources to the application's font database; once is enough.
// Needs a QGuiApplication.
void registerApplicationFonts();

QFont font(MontserratFont face, qreal pointSize);
QFont font(PrimaryFont face, qreal pointSize);

// The interface's one family, for every text the screens set in "the system font": the
// desktop's own UI font where the desktop names one, else the shipped Montserrat (regular,
// medium, semibold, bold and black: each weight the screens set has its own face). A generic alias such as "Sans Serif" names none: fontconfig would resolve it
// per weight, to a different-looking family for a medium face than for a bold one.
QString uiFamily();
// The application's font in that family, with a CJK family behind it for other scripts.
QFont uiFont();

}  // namespace Fonts

// The font families for QML.
class FontFamilies : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Fonts)
    QML_SINGLETON
    Q_PROPERTY(QString ui READ ui CONSTANT)

public:
    static FontFamilies* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE QFont montserratBold(qreal pointSize) const { return Fonts::font(MontserratFont::bold, pointSize); }
    Q_INVOKABLE QFont primaryRegular(qreal pointSize) const { return Fonts::font(PrimaryFont::regular, pointSize); }
    Q_INVOKABLE QFont primaryBold(qreal pointSize) const { return Fonts::font(PrimaryFont::bold, pointSize); }
    // The interface's one family.
    QString ui() const { return Fonts::uiFamily(); }

private:
    FontFamilies() = default;
};
