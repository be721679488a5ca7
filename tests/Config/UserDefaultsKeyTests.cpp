#include <gtest/gtest.h>

#include <set>

#include "Config/UserDefaultsKey.hpp"

namespace user_defaults_key_tests {

TEST(UserDefaultsKey, CatalogueHas53KeysInOrder) {
    const auto& keys = allUserDefaultsKeys();
    ASSERT_EQ(keys.size(), 53u);
    EXPECT_EQ(keys.front(), UserDefaultsKey::shouldUseLocalServer);
    EXPECT_EQ(keys.back(), UserDefaultsKey::devHeroCardStyle);
    EXPECT_EQ(keys[20], UserDefaultsKey::customProductPageSlug);
    EXPECT_EQ(keys[48], UserDefaultsKey::feedFilterSelections);
    std::set<std::string_view> strings;
    for (auto key : keys) strings.insert(rawValue(key));
    EXPECT_EQ(strings.size(), 53u) << "every key string is distinct";
}

TEST(UserDefaultsKey, RawValuesRoundTripExactly) {
    for (auto key : allUserDefaultsKeys()) {
        SCOPED_TRACE(std::string(rawValue(key)));
        EXPECT_EQ(userDefaultsKeyFromRawValue(rawValue(key)), key);
    }
    const struct {
        const char* raw;
        std::optional<UserDefaultsKey> expected;
    } cases[] = {
        {"shouldUseLocalServer", UserDefaultsKey::shouldUseLocalServer},
        {"lessonSeenIntroVideos", UserDefaultsKey::lessonSeenIntroVideos},
        {"activitykitToken", UserDefaultsKey::activitykitToken},
        {"ShouldUseLocalServer", std::nullopt},
        {"activityKitToken", std::nullopt},
        {"should_use_local_server", std::nullopt},
        {"macDeviceId", std::nullopt},
        {"lastAlertVersion", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(userDefaultsKeyFromRawValue(c.raw), c.expected);
    }
}

}  // namespace user_defaults_key_tests
