#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Foundation/URL.hpp"

// Where a video plays from: a playback id on the video streaming host, or a plain media URL.
class PlaybackSource {
public:
    struct Mux {
        std::string playbackId;
        bool operator==(const Mux&) const = default;
    };
    struct Url {
        URL url;
        bool operator==(const Url&) const = default;
    };

    static PlaybackSource mux(std::string playbackId) { return PlaybackSource(Mux{std::move(playbackId)}); }
    static PlaybackSource url(URL url) { return PlaybackSource(Url{std::move(url)}); }

    // The stream when the playback id is present and not empty (blanks count as an id),
    // otherwise the URL.
    static PlaybackSource make(const std::optional<std::string>& muxPlaybackId, const URL& url);
    // The source of a video given as a URL text and a playback id: nothing unless the text is
    // present and parses as a URL (a playback id alone is not enough), then the choice above.
    static std::optional<PlaybackSource> ofVideo(const std::optional<std::string>& urlText,
                                                 const std::optional<std::string>& muxPlaybackId);
    // The same choice; the content id plays no part in it.
    static PlaybackSource make(std::string_view id, const std::optional<std::string>& muxPlaybackId, const URL& url);

    bool isMux() const { return std::holds_alternative<Mux>(value_); }
    // The playback id of a stream source, else nothing.
    std::optional<std::string> muxPlaybackId() const;
    // The URL of a URL source, else nothing.
    std::optional<URL> mediaURL() const;

    bool operator==(const PlaybackSource&) const = default;

private:
    explicit PlaybackSource(std::variant<Mux, Url> value) : value_(std::move(value)) {}
    std::variant<Mux, Url> value_;
};
