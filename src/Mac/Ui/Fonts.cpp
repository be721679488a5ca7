#include "Mac/Ui/Fonts.hpp"

#include <QFontDatabase>
#include <QQmlEngine>

namespace Fonts {

void registerApplicationFonts() {
    static const bool registered = [] {
        return QFontDatabase::addApplicationFont(QStringLiteral(":/Tavlio/Fonts/Montserrat-Bold.woff")) >= 0;
    }();
    (void)registered;
}

namespace {
QFont withFamily(const QString& family, QFont::Weight weight, qreal pointSize) {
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

}  // namespace Fonts

FontFamilies* FontFamilies::create(QQmlEngine*, QJSEngine*) {
    static auto* families = new FontFamilies();
    QQmlEngine::setObjectOwnership(families, QQmlEngine::CppOwnership);
    return families;
}
