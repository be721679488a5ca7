#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include "Mac/Ui/Fonts.hpp"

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
