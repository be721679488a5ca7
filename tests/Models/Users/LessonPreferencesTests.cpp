/*
 * Checks the defaults of the two preference records and how LessonPreferences reads and writes
 * JSON. A missing or null key takes its default, but a value that is present and wrong fails the
 * whole record.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Users/LessonPreferences.hpp"
#include "support/Decoding.hpp"

namespace lesson_preferences_tests {

TEST(LessonPreferences, EveryKeyIsOptionalButNotEveryValue) {
    EXPECT_EQ(codec::decode<LessonPreferences>("{}"), LessonPreferences::defaults());
    EXPECT_EQ(codec::decode<LessonPreferences>(R"({"caption_toggle_mode":null})"), LessonPreferences::defaults());
    EXPECT_EQ(LessonPreferences::defaults(), (LessonPreferences{CaptionToggleMode::translations, false, 0.8, false}));
    EXPECT_EQ(ShadowingPreferences::defaults(), (ShadowingPreferences{0.8, true}));
    // Defaults are filled in key by key: the given speed does not stop the missing blur flag from
    // becoming true.
    EXPECT_TRUE(codec::decode<ShadowingPreferences>(R"({"starting_speed":1.25})").blurWordsForExtraChallenge);
    // The input uses snake_case keys, but the error path names the camelCase member.
    for (const auto& failure : std::vector<testing_support::DecodeFailure>{
             {"mode 5", R"({"caption_toggle_mode":5})", "dataCorrupted", "captionToggleMode"},
             {"flag a text", R"({"large_input_captions":"yes"})", "typeMismatch", "largeInputCaptions"},
             {"rate a text", R"({"starting_listening_speed":"fast"})", "typeMismatch", "startingListeningSpeed"},
         })
        testing_support::expectDecodeFailure<LessonPreferences>(failure);
    // Every field is written, always.
    EXPECT_EQ(codec::encodeToValue(LessonPreferences{CaptionToggleMode::captions, true, 1.0, false}),
              codec::parseJSON(R"({"caption_toggle_mode":1,"large_input_captions":true,"starting_listening_speed":1.0,
                                   "resumes_playback_after_word_lookup":false})"));
    // An unknown raw value yields nothing here, whereas decoding mode 5 above throws.
    EXPECT_EQ(codec::enumFromRawValue<CaptionToggleMode>(2), std::nullopt);
    EXPECT_EQ(codec::allCases<CaptionToggleMode>(),
              (std::vector<CaptionToggleMode>{CaptionToggleMode::translations, CaptionToggleMode::captions}));
}

}  // namespace lesson_preferences_tests
