#include "Models/Lessons/ConversationVideo.hpp"

#include "Models/Content/ContentItem.hpp"

std::optional<PlaybackSource> ConversationVideo::playbackSource() const {
    return PlaybackSource::ofVideo(videoUrl, videoMuxPlaybackId);
}

std::optional<URL> ConversationVideo::thumbnailURL() const {
    if (videoMuxPlaybackId) {
        const double time = captionSegments.empty() ? 0.0 : captionSegments.front().startTime;
        // An empty playback id names no stream, so it has no still either and the thumbnail
        // text is used instead.
        if (auto still = muxThumbnailURL(*videoMuxPlaybackId, 1200, time)) return still;
    }
    return parseURL(videoThumbnailUrl);
}
