#pragma once

#include "Codec/CodingTraits.hpp"
#include "Models/Users/CaptionToggleMode.hpp"

// The lesson player's settings, kept in small files on the device. Every key is optional
// (absent or null gives the default); a value of the wrong type, or a mode other than 0 or 1,
// fails the whole record.

struct LessonPreferences {
    CaptionToggleMode captionToggleMode = CaptionToggleMode::translations;
    bool largeInputCaptions = false;
    double startingListeningSpeed = 0.8;
    bool resumesPlaybackAfterWordLookup = false;

    static LessonPreferences defaults() { return {}; }
    bool operator==(const LessonPreferences&) const = default;
};
BOOST_DESCRIBE_STRUCT(LessonPreferences, (),
                      (captionToggleMode, largeInputCaptions, startingListeningSpeed, resumesPlaybackAfterWordLookup))

template <>
struct codec::CodingTraits<LessonPreferences> {
    static constexpr auto defaulted =
        codec::members(&LessonPreferences::captionToggleMode, &LessonPreferences::largeInputCaptions,
                       &LessonPreferences::startingListeningSpeed, &LessonPreferences::resumesPlaybackAfterWordLookup);
};

struct ShadowingPreferences {
    double startingSpeed = 0.8;
    bool blurWordsForExtraChallenge = true;

    static ShadowingPreferences defaults() { return {}; }
    bool operator==(const ShadowingPreferences&) const = default;
};
BOOST_DESCRIBE_STRUCT(ShadowingPreferences, (), (startingSpeed, blurWordsForExtraChallenge))

template <>
struct codec::CodingTraits<ShadowingPreferences> {
    static constexpr auto defaulted =
        codec::members(&ShadowingPreferences::startingSpeed, &ShadowingPreferences::blurWordsForExtraChallenge);
};
