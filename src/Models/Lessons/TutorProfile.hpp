#pragma once

// The details a tutor's profile carries beside its own fields: the languages the tutor speaks,
// the song of the intro video, social handles, layout switches and descriptive texts. Plain
// values with no defaults: an absent member stays distinct from an empty text or false.

#include <optional>
#include <string>

#include "Codec/CodingTraits.hpp"
#include "Models/RecordEquality.hpp"
#include "Models/Users/Language.hpp"

// One language the tutor speaks, with the tutor's level in it ("native", "C2", ...: the
// service's free text).
struct TutorLanguageProficiency {
    Language language;
    std::string level;
};
BOOST_DESCRIBE_STRUCT(TutorLanguageProficiency, (), (language, level))
TAVLIO_EQUATABLE(TutorLanguageProficiency)

// The song featured in the tutor's intro video, with its addresses on a music and a video
// service as text.
struct TutorFeaturedSong {
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::string> spotifyUrl;
    std::optional<std::string> youtubeUrl;
};
BOOST_DESCRIBE_STRUCT(TutorFeaturedSong, (), (title, artist, spotifyUrl, youtubeUrl))
TAVLIO_EQUATABLE(TutorFeaturedSong)

// Whatever the service holds for each network: a bare handle or a whole link.
struct TutorSocialHandles {
    std::optional<std::string> instagram;
    std::optional<std::string> tiktok;
    std::optional<std::string> youtube;
    std::optional<std::string> applePodcasts;
    std::optional<std::string> spotify;
};
BOOST_DESCRIBE_STRUCT(TutorSocialHandles, (), (instagram, tiktok, youtube, applePodcasts, spotify))
TAVLIO_EQUATABLE(TutorSocialHandles)

// Per-tutor layout switches; each flag is true, false or not sent.
struct TutorLayout {
    std::optional<std::string> homeScreenVariant;
    std::optional<bool> isLiveClassroomsEnabled;
    std::optional<bool> isStreakEnabled;
};
BOOST_DESCRIBE_STRUCT(TutorLayout, (), (homeScreenVariant, isLiveClassroomsEnabled, isStreakEnabled))
TAVLIO_EQUATABLE(TutorLayout)

// Descriptive prose of the profile, written for learners.
struct TutorMetadata {
    std::optional<std::string> difficulty;
    std::optional<std::string> personality;
    std::optional<std::string> bio;
    std::optional<std::string> nowadays;
    std::optional<std::string> contentStyle;
    std::optional<std::string> designedFor;
    std::optional<std::string> interests;
    std::optional<std::string> credentials;
};
BOOST_DESCRIBE_STRUCT(TutorMetadata, (),
                      (difficulty, personality, bio, nowadays, contentStyle, designedFor, interests, credentials))
TAVLIO_EQUATABLE(TutorMetadata)
