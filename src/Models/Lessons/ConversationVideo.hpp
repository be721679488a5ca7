#pragma once

// A conversation lesson: the tutor's videos of the exchange, each with its sources, captions
// and the reply suggested to the learner, and the learner's own reply.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/URL.hpp"
#include "Models/Content/Captions.hpp"
#include "Models/Lessons/PlaybackSource.hpp"
#include "Models/RecordEquality.hpp"

// One tutor video of the exchange. Equal by every member; not hashed.
struct ConversationVideo {
    std::string id;
    std::string contentId;
    std::int64_t sequenceOrder = 0;  // its place in the exchange; the service's list order is kept
    std::optional<std::string> videoUrl;
    std::optional<std::string> videoMuxPlaybackId;
    std::optional<std::string> videoThumbnailUrl;
    std::vector<CaptionSegment> captionSegments;
    std::optional<std::string> suggestedResponse;
    std::optional<std::string> suggestedResponseTranslation;
    std::optional<std::string> idealResponseAudioUrl;

    // Nothing without a usable video URL; then the stream when it has a playback id.
    std::optional<PlaybackSource> playbackSource() const;
    // The stream's still at the first caption (1200 wide) when there is a playback id, else
    // the thumbnail text as a URL.
    std::optional<URL> thumbnailURL() const;
};
BOOST_DESCRIBE_STRUCT(ConversationVideo, (),
                      (id, contentId, sequenceOrder, videoUrl, videoMuxPlaybackId, videoThumbnailUrl, captionSegments,
                       suggestedResponse, suggestedResponseTranslation, idealResponseAudioUrl))
TAVLIO_EQUATABLE(ConversationVideo)

// The learner's reply, spoken or typed. Never sent or stored as JSON.
struct ConversationUserResponse {
    enum class Mode : std::uint8_t { voice, text };

    std::string transcript;
    std::optional<URL> audioURL;
    Mode mode = Mode::voice;

    bool operator==(const ConversationUserResponse&) const = default;
};
