/*
 * Chooses between a stream and a plain URL, and reads the choice back through accessors that
 * return nothing for the other kind. Both longer entry points end in the two-argument make, so the
 * precedence of the playback id is decided in one place.
 */
#include "Models/Lessons/PlaybackSource.hpp"

PlaybackSource PlaybackSource::make(const std::optional<std::string>& muxPlaybackId, const URL& url) {
    if (muxPlaybackId && !muxPlaybackId->empty()) return mux(*muxPlaybackId);
    return PlaybackSource::url(url);
}

std::optional<PlaybackSource> PlaybackSource::ofVideo(const std::optional<std::string>& urlText,
                                                      const std::optional<std::string>& muxPlaybackId) {
    // Parsed before the id is looked at, so a bad URL text yields nothing even when a usable id is
    // present.
    auto url = parseURL(urlText);
    if (!url) return std::nullopt;
    return make(muxPlaybackId, *url);
}

PlaybackSource PlaybackSource::make(std::string_view, const std::optional<std::string>& muxPlaybackId, const URL& url) {
    return make(muxPlaybackId, url);
}

std::optional<std::string> PlaybackSource::muxPlaybackId() const {
    if (const auto* source = std::get_if<Mux>(&value_)) return source->playbackId;
    return std::nullopt;
}

std::optional<URL> PlaybackSource::mediaURL() const {
    if (const auto* source = std::get_if<Url>(&value_)) return source->url;
    return std::nullopt;
}
