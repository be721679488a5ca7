#pragma once

// What a person shares into the application, a link or a piece of text, and which outside
// platform's playable item it points at. Classifying reads nothing but the value itself.

#include <string>
#include <variant>

#include "Foundation/URL.hpp"

enum class PreviewAspect { square, horizontal, vertical };

// The preview's height divided by its width.
double heightToWidthRatio(PreviewAspect aspect);

enum class SharedContentType {
    instagram_reel,
    tiktok,
    youtube,
    youtube_shorts,
    apple_podcasts,
    podbbang,
    unsupported,
};

// The platform's name for the person, from the main string table (the English name where it
// has none).
std::string displayName(SharedContentType type);
PreviewAspect previewAspect(SharedContentType type);
// Only Instagram reels and TikTok count; YouTube shorts do not.
bool isShortVideoPlatform(SharedContentType type);

class SharedContent {
public:
    static SharedContent url(URL link) { return SharedContent(std::move(link)); }
    static SharedContent text(std::string text) { return SharedContent(std::move(text)); }

    bool isURL() const { return std::holds_alternative<URL>(value_); }
    const URL* urlValue() const { return std::get_if<URL>(&value_); }
    const std::string* textValue() const { return std::get_if<std::string>(&value_); }

    // Never fails: anything not recognised is `unsupported`.
    SharedContentType contentType() const;

    bool operator==(const SharedContent&) const = default;

private:
    explicit SharedContent(URL link) : value_(std::move(link)) {}
    explicit SharedContent(std::string text) : value_(std::move(text)) {}
    std::variant<URL, std::string> value_;
};
