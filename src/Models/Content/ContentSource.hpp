#pragma once

#include <cstdint>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/RecordEquality.hpp"

// The platform a video of the catalogue comes from.
BOOST_DEFINE_FIXED_ENUM_CLASS(ContentSourceType, std::uint8_t, youtube, instagram, tiktok, rss, internal)

// A themed track of content that a learner can follow.
struct ContentTrack {
    std::string trackId;
    std::string trackKey;
    std::string trackLocalizedName;
    std::optional<std::string> description;
    std::optional<std::string> emoji;
    std::optional<std::string> iconKey;
    std::optional<std::string> locale;
    std::vector<std::string> thumbnailUrls;

    // Sample tracks for design-time previews.
    static ContentTrack previewStartups();
    static ContentTrack previewNews();
    static ContentTrack previewSlowEnglish();
    static ContentTrack previewSlowKorean();
    static ContentTrack previewPodcasts();
    static ContentTrack previewDramas();
    // All six, in the order the preview onboarding catalogue lists them: startups, news,
    // slow English, podcasts, dramas, slow Korean.
    static std::vector<ContentTrack> previewSamples();
};
BOOST_DESCRIBE_STRUCT(ContentTrack, (),
                      (trackId, trackKey, trackLocalizedName, description, emoji, iconKey, locale, thumbnailUrls))

template <>
struct codec::CodingTraits<ContentTrack> {
    static constexpr auto defaulted = codec::members(&ContentTrack::thumbnailUrls);
};

TAVLIO_EQUATABLE(ContentTrack)
