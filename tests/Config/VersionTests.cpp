#include <gtest/gtest.h>

#include "Config/BuildInfo.hpp"
#include "Config/Version.hpp"

namespace version_tests {

TEST(Version, IsNewer) {
    const struct {
        const char* tested;
        const char* reference;
        std::optional<bool> expected;
    } cases[] = {
        {"2.0.0", "1.9.9", true},
        {"1.10.0", "1.9.0", true},
        {"1.2.4", "1.2.3", true},
        {"1.3.0", "1.2.9", true},
        {"1.2.3", "1.2.3", false},
        {"1.2.3", "1.2.4", false},
        {"1.9.0", "1.10.0", false},
        {"0.9.9", "1.0.0", false},
        {"1.2", "1.2.0", std::nullopt},
        {"1.2.0", "1.2", std::nullopt},
        {"1.2.3.4", "1.2.3", std::nullopt},
        {"1.2.0-beta", "1.2.0", std::nullopt},
        {"1.x.2.3", "1.2.2", true},
        {"01.2.3", "1.2.3", false},
        {"1. 2.3", "1.2.3", std::nullopt},
        {"1.2 .3", "1.2.3", std::nullopt},
        {"+1.2.3", "1.2.3", false},
        {"1.-2.3", "1.0.3", false},
        {"1..2.3", "1.2.2", true},
        {"", "1.2.3", std::nullopt},
        {"99999999999999999999.0.0", "1.0.0", std::nullopt},
        {"+-1.2.3", "1.2.3", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tested) + " vs " + c.reference);
        EXPECT_EQ(Version::isNewer(c.tested, c.reference), c.expected);
    }
}

TEST(Version, Format) {
    EXPECT_EQ(Version::format(".", 1, 4, 2), "1.4.2");
    EXPECT_EQ(Version::format("", 1, 4, 2), "142");
    EXPECT_EQ(Version::format(" - ", 10, 0, -1), "10 - 0 - -1");
}

TEST(Version, CurrentIsTheBundleShortVersion) {
    EXPECT_EQ(Version::current(), BuildInfo::shortVersion);
    EXPECT_EQ(&Version::current(), &Version::current());
    EXPECT_TRUE(Version::isNewer(Version::current(), "0.0.0").has_value()) << "a three-part version";
}

TEST(Version, ErrorCases) {
    const VersionError info(VersionError::Kind::invalidBundleInfo);
    const VersionError response(VersionError::Kind::invalidResponse);
    EXPECT_EQ(info.code(), 0);
    EXPECT_EQ(response.code(), 1);
    EXPECT_EQ(info.domain(), response.domain());
    EXPECT_FALSE(info == response);
    EXPECT_TRUE(info == VersionError(VersionError::Kind::invalidBundleInfo));
}

}  // namespace version_tests
