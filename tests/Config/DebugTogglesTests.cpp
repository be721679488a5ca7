/*
 * Checks that both debug switches start off, signal their own changes independently and keep their
 * state in the instance alone.
 */
#include <gtest/gtest.h>

#include <QVariant>

#include "Config/DebugToggles.hpp"

namespace debug_toggles_tests {

TEST(DebugToggles, StartOffAndNotifyOnChange) {
    DebugToggles toggles;
    EXPECT_FALSE(toggles.showAdminOverlay());
    EXPECT_FALSE(toggles.showOverrideAuthTokenMenu());
    int overlay = 0;
    int menu = 0;
    QObject::connect(&toggles, &DebugToggles::showAdminOverlayChanged, [&] { ++overlay; });
    QObject::connect(&toggles, &DebugToggles::showOverrideAuthTokenMenuChanged, [&] { ++menu; });
    toggles.setShowAdminOverlay(true);
    // Setting the same value again must not signal, so the counter stays at 1.
    toggles.setShowAdminOverlay(true);
    EXPECT_TRUE(toggles.showAdminOverlay());
    EXPECT_EQ(overlay, 1);
    EXPECT_EQ(menu, 0);
    // Goes through Qt's property system by name, which succeeds only if the property is declared
    // and writable.
    EXPECT_TRUE(toggles.setProperty("showOverrideAuthTokenMenu", QVariant(true)));
    EXPECT_TRUE(toggles.showOverrideAuthTokenMenu());
    EXPECT_EQ(menu, 1);
    EXPECT_FALSE(DebugToggles().showAdminOverlay()) << "nothing is stored between instances";
}

}  // namespace debug_toggles_tests
