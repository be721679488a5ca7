/*
 * Tests a lesson character, a record of four required texts. The picture address is held as text
 * and parsed on request by profilePictureURL(), so an empty or broken address decodes normally and
 * simply yields no URL. Equality and hashing are checked together through a set.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Models/Lessons/LessonCharacters.hpp"
#include "support/RecordTests.hpp"

namespace lesson_characters_tests {
namespace {

TEST(LessonCharacter, EveryKeyIsARequiredString) {
    const JSONValue base = fixtureValue("contracts/LessonCharacter.json");
    // Even the picture key must be present, although its text may be empty.
    const std::vector<DecodeFailure> cases = {
        {"no bio", edited(base, {"bio"}, std::nullopt), "keyNotFound", "bio"},
        {"null bio", edited(base, {"bio"}, nullptr), "valueNotFound", "bio"},
        {"no picture", edited(base, {"profile_picture_url"}, std::nullopt), "keyNotFound", "profilePictureUrl"},
        {"name a number", edited(base, {"name"}, 4), "typeMismatch", "name"},
    };
    for (const auto& failure : cases) expectDecodeFailure<LessonCharacter>(failure);
    // An empty picture text is a value: kept and written back.
    const auto noPicture = codec::decode<LessonCharacter>(edited(base, {"profile_picture_url"}, ""));
    EXPECT_NE(codec::encode(noPicture).find(R"("profile_picture_url":"")"), std::string::npos);
}

TEST(LessonCharacter, PictureAddress) {
    struct Case {
        std::string text;
        std::optional<std::string> url;
    };
    for (const Case& c : std::vector<Case>{
             {"https://images.tavlio.app/characters/joon.png", "https://images.tavlio.app/characters/joon.png"},
             {"", std::nullopt},
             {"http://[::1", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        const auto url = LessonCharacter{"c", "n", "b", c.text}.profilePictureURL();
        // Stops the test unless both sides agree on having a URL, so the comparison below never
        // reads an empty expected value.
        ASSERT_EQ(url.has_value(), c.url.has_value());
        if (url) {
            EXPECT_EQ(url->absoluteString(), *c.url);
        }
    }
    // The preview has no usable picture address, so code that shows it must cope without one.
    EXPECT_FALSE(LessonCharacter::preview().profilePictureURL());
}

TEST(LessonCharacter, EqualByAllFourFields) {
    const auto joon = codec::decode<LessonCharacter>(fixture("contracts/LessonCharacter.json"));
    auto renamed = joon;
    renamed.name = "Jun";
    EXPECT_NE(renamed, joon);
    EXPECT_EQ(testing_support::roundTripped(joon), joon);
    // The decoded copy of joon falls together with the original, which works only if equal
    // characters hash alike. The renamed one stays apart, giving 2.
    std::unordered_set<LessonCharacter> set{joon, testing_support::roundTripped(joon), renamed};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace lesson_characters_tests
