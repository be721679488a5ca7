/*
 * Checks that the override token is looked up at each call through the source installed at that
 * moment, so an environment built earlier still sees a token set later.
 */
#include <gtest/gtest.h>

#include "Tracking/AdminOverride.hpp"
#include "Tracking/ProdTracker.hpp"

namespace admin_override_tests {
namespace {

// Stands in for the authentication service until it exists.
class FixedAdminOverride : public AdminOverrideSource {
public:
    std::string adminOverriddenAuthToken() const override { return token; }
    std::string token;
};

TEST(AdminOverrideTest, TheTokenIsReadFromTheInstalledSourceOnEveryCall) {
    EXPECT_EQ(AdminOverride::currentToken(), "");
    auto source = std::make_shared<FixedAdminOverride>();
    AdminOverride::install(source);
    const auto standard = ProdTrackerEnvironment::standard();
    EXPECT_EQ(standard.adminOverriddenAuthToken(), "");
    source->token = "admin-override";
    EXPECT_EQ(AdminOverride::currentToken(), "admin-override");
    EXPECT_EQ(standard.adminOverriddenAuthToken(), "admin-override");
    // The installed source is static state, so it is removed here; with none installed the token
    // is empty again.
    AdminOverride::install(nullptr);
    EXPECT_EQ(AdminOverride::currentToken(), "");
}

}  // namespace
}  // namespace admin_override_tests
