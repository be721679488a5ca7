/*
 * Parses hexadecimal text into colours and builds the application's dark look from them. Each
 * named colour is parsed on its first call and then kept, so no start-up order between files
 * matters. darkPalette() assembles the named colours into a QPalette, and applyDarkPalette()
 * copies that, role by role, into the palette object of a Qt Quick target. The Colors singleton
 * hands the same functions to QML.
 */
#include "Mac/Ui/Colors.hpp"

#include <QMetaEnum>
#include <QQmlEngine>
#include <QTextBoundaryFinder>

#include "Resources/GeneratedAssetSymbols.hpp"

namespace Palette {

namespace {

bool isAlphanumeric(char32_t c) { return QChar::isLetterOrNumber(c) || QChar::isMark(c); }

// Counts characters as a reader sees them: a letter followed by a combining mark is one, though it
// is two code points. Empty text gives 0.
int characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

// Returns 0 to 15, or -1 for anything else, which ends the reading of digits in fromHex().
int hexDigit(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

}  // namespace

QColor fromHex(QStringView text) {
    // Whole code points are examined, so a character outside the basic plane is not split into
    // surrogates. "#E0A23C" loses its "#" in the trimming and leaves six characters.
    const QList<uint> scalars = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = scalars.size();
    while (begin < end && !isAlphanumeric(scalars[begin])) ++begin;
    while (end > begin && !isAlphanumeric(scalars[end - 1])) --end;
    const QList<uint> trimmed = scalars.mid(begin, end - begin);

    qsizetype position = 0;
    // The prefix is skipped for reading but still counts as two characters below: "0xF" takes the
    // three-character case with the value 15 and gives full blue.
    if (trimmed.size() >= 2 && trimmed[0] == '0' && (trimmed[1] == 'x' || trimmed[1] == 'X')) position = 2;
    quint64 value = 0;
    for (; position < trimmed.size(); ++position) {
        const int digit = hexDigit(trimmed[position]);
        // Reading stops here, but the character count does not: "12G456" has the value 0x12 and
        // still takes the six-character case, giving red 0, green 0, blue 18.
        if (digit < 0) break;
        // Past 16 digits the highest ones are shifted out, which does no harm, since so long a
        // text ends in the default case and its value is not used.
        value = (value << 4) | static_cast<quint64>(digit);
    }

    // These stay in force for a count that no case below handles, empty text included.
    int red = 1, green = 1, blue = 0, alpha = 1;
    switch (characterCount(QString::fromUcs4(reinterpret_cast<const char32_t*>(trimmed.constData()), trimmed.size()))) {
        case 3:
            // Multiplying by 17 doubles a hexadecimal digit: 0xA becomes 170, which is 0xAA, and
            // 0xF becomes 255. Red needs no mask, because three characters hold at most twelve
            // bits.
            red = static_cast<int>((value >> 8) * 17);
            green = static_cast<int>(((value >> 4) & 0xF) * 17);
            blue = static_cast<int>((value & 0xF) * 17);
            alpha = 255;
            break;
        case 6:
            red = static_cast<int>((value >> 16) & 0xFF);
            green = static_cast<int>((value >> 8) & 0xFF);
            blue = static_cast<int>(value & 0xFF);
            alpha = 255;
            break;
        case 8:
            // Alpha comes first: "80E0A23C" gives alpha 128, red 224, green 162, blue 60.
            alpha = static_cast<int>((value >> 24) & 0xFF);
            red = static_cast<int>((value >> 16) & 0xFF);
            green = static_cast<int>((value >> 8) & 0xFF);
            blue = static_cast<int>(value & 0xFF);
            break;
        default: break;
    }
    // Each channel is within 0 to 255 by now, so the fractions stay within the 0 to 1 that
    // fromRgbF() expects.
    return QColor::fromRgbF(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                            static_cast<float>(blue / 255.0), static_cast<float>(alpha / 255.0));
}

// Joining u"" to the plain literal makes the whole a UTF-16 literal, which QStringView can take.
// The returned reference stays valid until the statics are destroyed at exit.
#define TAVLIO_PALETTE_COLOR(name, hex)               \
    const QColor& name() {                            \
        static const QColor color = fromHex(u"" hex); \
        return color;                                 \
    }
TAVLIO_PALETTE_COLOR(macBackground, "1A181C")
TAVLIO_PALETTE_COLOR(macSurface, "2B2927")
TAVLIO_PALETTE_COLOR(macAmber, "E0A23C")
TAVLIO_PALETTE_COLOR(macCharcoal, "1F1F1F")
TAVLIO_PALETTE_COLOR(macInk, "1B191B")
TAVLIO_PALETTE_COLOR(macGraphite, "222225")
#undef TAVLIO_PALETTE_COLOR

const QColor& text() {
    static const QColor color(Qt::white);
    return color;
}

const QColor& secondaryText() {
    // An alpha of 153 out of 255 is the 60%; the dimmed text in darkPalette() uses 110, about 43%.
    static const QColor color(255, 255, 255, 153);
    return color;
}

#define TAVLIO_PALETTE_GRADIENT(name, top, bottom)                             \
    const Gradient& name() {                                                   \
        static const Gradient gradient{fromHex(u"" top), fromHex(u"" bottom)}; \
        return gradient;                                                       \
    }
TAVLIO_PALETTE_GRADIENT(macDeepGreen, "243226", "1D281F")
TAVLIO_PALETTE_GRADIENT(macMossGreen, "3D503F", "2E3E2F")
TAVLIO_PALETTE_GRADIENT(macPaleOlive, "D8DBB1", "A1A47C")
#undef TAVLIO_PALETTE_GRADIENT

QPalette darkPalette() {
    // Disabled text dims below the secondary text, so a control that cannot be used never reads
    // as one that can; every other role is the same in all groups.
    const QColor dimmed(255, 255, 255, 110);
    QPalette palette;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, macBackground());
        palette.setColor(group, QPalette::WindowText, disabled ? dimmed : text());
        palette.setColor(group, QPalette::Base, macInk());
        palette.setColor(group, QPalette::AlternateBase, macCharcoal());
        palette.setColor(group, QPalette::Text, disabled ? dimmed : text());
        palette.setColor(group, QPalette::PlaceholderText, secondaryText());
        palette.setColor(group, QPalette::Button, macSurface());
        palette.setColor(group, QPalette::ButtonText, disabled ? dimmed : text());
        palette.setColor(group, QPalette::BrightText, text());
        palette.setColor(group, QPalette::Highlight, macAmber());
        palette.setColor(group, QPalette::HighlightedText, macBackground());
        palette.setColor(group, QPalette::Light, QColor(0x4A, 0x47, 0x44));
        palette.setColor(group, QPalette::Midlight, QColor(0x3A, 0x37, 0x35));
        palette.setColor(group, QPalette::Mid, macSurface());
        // The outline of menus and dialogs and the busy indicator's dots: a grey that shows on
        // the dark ground, where the dark surfaces themselves would vanish.
        palette.setColor(group, QPalette::Dark, QColor(0x8A, 0x85, 0x80));
        palette.setColor(group, QPalette::Shadow, Qt::black);
        palette.setColor(group, QPalette::ToolTipBase, macSurface());
        palette.setColor(group, QPalette::ToolTipText, text());
        palette.setColor(group, QPalette::Link, macAmber());
    }
    return palette;
}

void applyDarkPalette(QObject* target) {
    // Qt Quick Controls draw with their style's palette, never the application's: the roles are
    // written into the target's own palette, whose properties are named after the roles.
    if (!target) return;
    // Null when the target has no such property or holds a plain value in it, such as a widget's
    // QPalette; the target is then left as it is.
    auto* palette = target->property("palette").value<QObject*>();
    if (!palette) return;
    const QPalette dark = darkPalette();
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    const std::pair<const char*, QPalette::ColorGroup> groups[] = {
        {"active", QPalette::Active}, {"inactive", QPalette::Inactive}, {"disabled", QPalette::Disabled}};
    for (const auto& [groupName, group] : groups) {
        auto* colors = palette->property(groupName).value<QObject*>();
        if (!colors) continue;
        for (int i = 0; i < roles.keyCount(); ++i) {
            const auto role = static_cast<QPalette::ColorRole>(roles.value(i));
            // Skips enum entries that are no real role, and roles darkPalette() did not set
            // itself, so colours inherited from the application's palette are not written.
            if (role < 0 || role >= QPalette::NColorRoles || !dark.isBrushSet(group, role)) continue;
            QByteArray name(roles.key(i));
            // Enum keys start with a capital and the properties do not: "WindowText" becomes
            // "windowText".
            name[0] = static_cast<char>(QChar::toLower(static_cast<char16_t>(name[0])));
            colors->setProperty(name.constData(), dark.color(group, role));
        }
    }
}

}  // namespace Palette

Colors* Colors::create(QQmlEngine*, QJSEngine*) {
    static auto* colors = new Colors();
    // Keeps the engine from deleting the one instance that the static pointer goes on returning.
    QQmlEngine::setObjectOwnership(colors, QQmlEngine::CppOwnership);
    return colors;
}

QColor Colors::accent() const {
    // Amber steps in when the asset gives no valid colour. QML reads this as a constant, so
    // bindings do not follow a later change.
    const QColor color = AssetColor::accent();
    return color.isValid() ? color : Palette::macAmber();
}

#include "moc_Colors.cpp"
