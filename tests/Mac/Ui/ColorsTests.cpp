#include <gtest/gtest.h>

#include <QMetaEnum>

#include "Mac/Ui/Colors.hpp"

namespace colors_tests {
namespace {

struct Rgba {
    int red, green, blue, alpha;
};

Rgba rgba(const QColor& color) { return {color.red(), color.green(), color.blue(), color.alpha()}; }

TEST(ColorFromHex, ReadsThreeSixAndEightDigitForms) {
    struct Case {
        const char16_t* text;
        Rgba expected;
    };
    const std::vector<Case> cases{
        {u"E0A23C", {224, 162, 60, 255}},
        {u"#E0A23C", {224, 162, 60, 255}},
        {u"  #e0a23c\n", {224, 162, 60, 255}},
        {u"FFF", {255, 255, 255, 255}},
        {u"000", {0, 0, 0, 255}},
        {u"80FF0000", {255, 0, 0, 128}},
        {u"12G456", {0, 0, 18, 255}},
        {u"0x1234", {0, 18, 52, 255}},
        {u"", {1, 1, 0, 1}},
        {u"1", {1, 1, 0, 1}},
        {u"12", {1, 1, 0, 1}},
        {u"1234", {1, 1, 0, 1}},
        {u"12345", {1, 1, 0, 1}},
        {u"1234567", {1, 1, 0, 1}},
        {u"123456789", {1, 1, 0, 1}},
        {u"#", {1, 1, 0, 1}},
        {u"##abc##", {170, 187, 204, 255}},
        {u"1A181C", {26, 24, 28, 255}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const Rgba actual = rgba(Palette::fromHex(text));
        EXPECT_EQ(actual.red, c.expected.red);
        EXPECT_EQ(actual.green, c.expected.green);
        EXPECT_EQ(actual.blue, c.expected.blue);
        EXPECT_EQ(actual.alpha, c.expected.alpha);
    }
}

TEST(ColorFromHex, CountsUserPerceivedCharacters) {
    // Six characters, one of them an "e" with a combining accent: seven scalars, six characters,
    // and the scan stops after "12e" at the accent.
    const Rgba color =
        rgba(Palette::fromHex(QString::fromUtf8("12e\xCC\x81"
                                                "456")));
    EXPECT_EQ(color.red, 0);
    EXPECT_EQ(color.green, 0x01);
    EXPECT_EQ(color.blue, 0x2E);
    EXPECT_EQ(color.alpha, 255);
}

TEST(Palette, NamedColoursAndGradients) {
    EXPECT_EQ(Palette::macBackground(), QColor(0x1A, 0x18, 0x1C));
    EXPECT_EQ(Palette::macSurface(), QColor(0x2B, 0x29, 0x27));
    EXPECT_EQ(Palette::macAmber(), QColor(0xE0, 0xA2, 0x3C));
    EXPECT_EQ(Palette::macCharcoal(), QColor(0x1F, 0x1F, 0x1F));
    EXPECT_EQ(Palette::macInk(), QColor(0x1B, 0x19, 0x1B));
    EXPECT_EQ(Palette::macGraphite(), QColor(0x22, 0x22, 0x25));
    EXPECT_EQ(&Palette::macAmber(), &Palette::macAmber()) << "made once";
    EXPECT_EQ(Palette::macDeepGreen(), (Palette::Gradient{QColor(0x24, 0x32, 0x26), QColor(0x1D, 0x28, 0x1F)}));
    EXPECT_EQ(Palette::macMossGreen(), (Palette::Gradient{QColor(0x3D, 0x50, 0x3F), QColor(0x2E, 0x3E, 0x2F)}));
    EXPECT_EQ(Palette::macPaleOlive(), (Palette::Gradient{QColor(0xD8, 0xDB, 0xB1), QColor(0xA1, 0xA4, 0x7C)}));
}

TEST(Palette, ControlsAreDrawnDark) {
    const QPalette palette = Palette::darkPalette();
    EXPECT_LT(palette.color(QPalette::Window).lightness(), 40);
    EXPECT_LT(palette.color(QPalette::Base).lightness(), 40);
    EXPECT_GT(palette.color(QPalette::WindowText).lightness(), 200);
    EXPECT_GT(palette.color(QPalette::ButtonText).lightness(), 200);
}

// Every role the controls draw with, in each group: the one palette of every window.
TEST(Palette, EveryRoleOfTheDarkPalette) {
    const QColor white(Qt::white);
    const QColor secondary(255, 255, 255, 153);
    const QColor dimmed(255, 255, 255, 110);
    struct Case {
        QPalette::ColorRole role;
        QColor enabled;  // active and inactive
        QColor disabled;
    };
    const std::vector<Case> cases{
        {QPalette::Window, QColor(0x1A, 0x18, 0x1C), QColor(0x1A, 0x18, 0x1C)},
        {QPalette::WindowText, white, dimmed},
        {QPalette::Base, QColor(0x1B, 0x19, 0x1B), QColor(0x1B, 0x19, 0x1B)},
        {QPalette::AlternateBase, QColor(0x1F, 0x1F, 0x1F), QColor(0x1F, 0x1F, 0x1F)},
        {QPalette::Text, white, dimmed},
        {QPalette::PlaceholderText, secondary, secondary},
        {QPalette::Button, QColor(0x2B, 0x29, 0x27), QColor(0x2B, 0x29, 0x27)},
        {QPalette::ButtonText, white, dimmed},
        {QPalette::BrightText, white, white},
        {QPalette::Highlight, QColor(0xE0, 0xA2, 0x3C), QColor(0xE0, 0xA2, 0x3C)},
        {QPalette::HighlightedText, QColor(0x1A, 0x18, 0x1C), QColor(0x1A, 0x18, 0x1C)},
        {QPalette::Light, QColor(0x4A, 0x47, 0x44), QColor(0x4A, 0x47, 0x44)},
        {QPalette::Midlight, QColor(0x3A, 0x37, 0x35), QColor(0x3A, 0x37, 0x35)},
        {QPalette::Mid, QColor(0x2B, 0x29, 0x27), QColor(0x2B, 0x29, 0x27)},
        {QPalette::Dark, QColor(0x8A, 0x85, 0x80), QColor(0x8A, 0x85, 0x80)},
        {QPalette::Shadow, QColor(Qt::black), QColor(Qt::black)},
        {QPalette::ToolTipBase, QColor(0x2B, 0x29, 0x27), QColor(0x2B, 0x29, 0x27)},
        {QPalette::ToolTipText, white, white},
        {QPalette::Link, QColor(0xE0, 0xA2, 0x3C), QColor(0xE0, 0xA2, 0x3C)},
    };
    const QPalette palette = Palette::darkPalette();
    for (const auto& c : cases) {
        SCOPED_TRACE(QMetaEnum::fromType<QPalette::ColorRole>().valueToKey(c.role));
        EXPECT_EQ(palette.color(QPalette::Active, c.role), c.enabled);
        EXPECT_EQ(palette.color(QPalette::Inactive, c.role), c.enabled);
        EXPECT_EQ(palette.color(QPalette::Disabled, c.role), c.disabled);
        EXPECT_TRUE(palette.isBrushSet(QPalette::Active, c.role)) << "set, not left to the desktop's theme";
    }
}

TEST(Palette, ApplyingItToWhatHasNoPaletteLeavesItAlone) {
    Palette::applyDarkPalette(nullptr);
    QObject plain;
    Palette::applyDarkPalette(&plain);
    EXPECT_TRUE(plain.dynamicPropertyNames().isEmpty());
}

}  // namespace
}  // namespace colors_tests
