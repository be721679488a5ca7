/*
 * Builds QFont values for the two custom families and picks the interface's own family, for C++
 * callers and, through one shared object, for QML. The bundled faces must be in the font database
 * before Montserrat is looked up by name, so each path that names it registers them first.
 */
#include "Mac/Ui/Fonts.hpp"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>

namespace Fonts {

void registerApplicationFonts() {
    static const bool registered = [] {
        bool all = true;
        // The add call stands left of the &&, so a face that fails does not keep the later ones
        // from being added.
        for (const char* face : {"Bold", "Regular", "Medium", "SemiBold", "Black"})
            all =
                QFontDatabase::addApplicationFont(QStringLiteral(":/Tavlio/Fonts/Montserrat-%1.otf").arg(face)) >= 0 &&
                all;
        return all;
    }();
    (void)registered;
}

namespace {
QFont withFamily(const QString& family, QFont::Weight weight, qreal pointSize) {
    // QFont accepts an unknown family name without complaint, so the database is asked first and
    // the system font is chosen openly.
    QFont font =
        QFontDatabase::hasFamily(family) ? QFont(family) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setWeight(weight);
    font.setPointSizeF(pointSize);
    return font;
}
}  // namespace

QFont font(MontserratFont face, qreal pointSize) {
    switch (face) {
        case MontserratFont::bold:
            registerApplicationFonts();
            return withFamily(QStringLiteral("Montserrat"), QFont::Bold, pointSize);
    }
    return {};
}

QFont font(PrimaryFont face, qreal pointSize) {
    switch (face) {
        case PrimaryFont::regular: return withFamily(QStringLiteral("Noto Sans CJK KR"), QFont::Normal, pointSize);
        case PrimaryFont::bold: {
            QFont fallback = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            fallback.setWeight(QFont::Bold);
            fallback.setPointSizeF(pointSize);
            return fallback;
        }
    }
    return {};
}

QString uiFamily() {
    const QString desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    static const QStringList generic = {"Sans Serif", "sans-serif", "Sans",      "Serif", "serif",
                                        "Monospace",  "monospace",  "Helvetica", "Arial"};
    // A desktop that reports "sans serif" is turned down whatever its case, and so is a named
    // family that is not installed; both end in Montserrat.
    if (!desktop.isEmpty() && !generic.contains(desktop, Qt::CaseInsensitive) && QFontDatabase::hasFamily(desktop))
        return desktop;
    registerApplicationFonts();
    return QStringLiteral("Montserrat");
}

QFont uiFont() {
    QFont font = QGuiApplication::font();
    font.setFamilies({uiFamily(), QStringLiteral("Noto Sans CJK KR")});
    return font;
}

}  // namespace Fonts

FontFamilies* FontFamilies::create(QQmlEngine*, QJSEngine*) {
    static auto* families = new FontFamilies();
    // The static pointer outlives each engine, so no engine may delete the object with itself.
    QQmlEngine::setObjectOwnership(families, QQmlEngine::CppOwnership);
    return families;
}

#include "moc_Fonts.cpp"
