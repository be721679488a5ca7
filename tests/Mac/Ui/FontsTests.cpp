#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

#include "Mac/Ui/Fonts.hpp"

namespace fonts_tests {
namespace {

TEST(FontFamilies, RawValuesAreTheFontNames) {
    EXPECT_EQ(codec::rawValue(MontserratFont::bold), "Montserrat-Bold");
    EXPECT_EQ(codec::rawValue(PrimaryFont::regular), "NotoSansKR");
    EXPECT_EQ(codec::rawValue(PrimaryFont::bold), "SFPixelate-Bold");
    EXPECT_EQ(codec::enumFromRawValue<PrimaryFont>("SFPixelate-Bold"), PrimaryFont::bold);
    EXPECT_EQ(codec::enumFromRawValue<PrimaryFont>("sfpixelate-bold"), std::nullopt);
    EXPECT_EQ(codec::enumFromRawValue<MontserratFont>("Montserrat"), std::nullopt);
}

TEST(FontFamilies, MontserratShipsWithTheApplication) {
    Fonts::registerApplicationFonts();
    EXPECT_TRUE(QFontDatabase::hasFamily("Montserrat"));
    const QFont font = Fonts::font(MontserratFont::bold, 18);
    EXPECT_EQ(QFontInfo(font).family(), "Montserrat");
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(font.pointSizeF(), 18);
}

// Each weight the screens set draws with its own face of the shipped family, not the nearest
// registered one: a semibold heading must not come out as the bold title beside it.
TEST(FontFamilies, EachWeightTheScreensUseHasItsOwnMontserratFace) {
    Fonts::registerApplicationFonts();
    const std::pair<QFont::Weight, const char*> faces[] = {
        {QFont::Normal, "Regular"}, {QFont::Medium, "Medium"}, {QFont::DemiBold, "SemiBold"},
        {QFont::Bold, "Bold"},      {QFont::Black, "Black"},
    };
    for (const auto& [weight, style] : faces) {
        SCOPED_TRACE(style);
        QFont font(QStringLiteral("Montserrat"));
        font.setWeight(weight);
        font.setPixelSize(22);
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), "Montserrat");
        EXPECT_EQ(info.styleName().toStdString(), style);
        EXPECT_EQ(QRawFont::fromFont(font).weight(), weight);
    }
}

TEST(FontFamilies, ThePrimaryFamilyIsFreeOrFallsBack) {
    const QFont regular = Fonts::font(PrimaryFont::regular, 14);
    EXPECT_EQ(regular.pointSizeF(), 14);
    if (QFontDatabase::hasFamily("Noto Sans CJK KR")) {
        EXPECT_EQ(QFontInfo(regular).family(), "Noto Sans CJK KR");
    }
    // The pixel face is not free: a bold system face stands in for it.
    const QFont bold = Fonts::font(PrimaryFont::bold, 14);
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_NE(QFontInfo(bold).family(), "SFPixelate");
}

}  // namespace
}  // namespace fonts_tests
