/*
 * Derives display values from a tutor's raw text fields: parsed addresses, a link to open and a
 * link to read, a label, an initial and a short user record. Nothing is cached, so each call
 * reflects the current fields. Absent or empty links give nothing before any prefix is examined.
 */
#include "Models/Lessons/Tutor.hpp"

#include "Foundation/Localization.hpp"
#include "Foundation/Text.hpp"
#include "Models/Lessons/LessonPreviews.hpp"

namespace {

bool startsWithIgnoringASCIICase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<URL> Tutor::profilePictureURL() const { return parseURL(profilePictureUrl); }

std::optional<URL> Tutor::largeProfilePictureURL() const { return parseURL(largeProfilePictureUrl); }

std::optional<URL> Tutor::titleWordmarkURL() const { return parseURL(titleWordmarkUrl); }

std::optional<URL> Tutor::linkURL() const {
    if (!link || link->empty()) return std::nullopt;
    if (startsWithIgnoringASCIICase(*link, "http://") || startsWithIgnoringASCIICase(*link, "https://"))
        return URL::parse(*link);
    return URL::parse("https://" + *link);
}

std::optional<std::string> Tutor::linkDisplayText() const {
    if (!link || link->empty()) return std::nullopt;
    std::string_view kept = *link;
    if (auto scheme = kept.find("://"); scheme != std::string_view::npos) kept.remove_prefix(scheme + 3);
    if (startsWithIgnoringASCIICase(kept, "www.")) kept.remove_prefix(4);
    return std::string(kept);
}

std::string Tutor::initial() const {
    auto characters = Text::graphemes(name);
    // Takes a whole grapheme and not a byte, which would cut a Korean syllable or an accented
    // letter apart in UTF-8.
    return characters.empty() ? std::string() : characters.front();
}

std::string Tutor::tutorLabel() const {
    return Localization::format(Localization::localizedString("Tutor %@", Localization::kLocalizable), {name});
}

std::optional<PlaybackSource> Tutor::introVideoSource() const {
    return PlaybackSource::ofVideo(introVideoUrl, introVideoMuxPlaybackId);
}

MiniUser Tutor::miniUser() const {
    MiniUser user;
    user.id = id;
    user.name = name;
    // Carries the parsed URL and not the text, so a picture address that does not parse leaves the
    // user without a picture.
    user.profilePictureUrl = profilePictureURL();
    return user;
}

Tutor Tutor::previewEnglish() { return LessonPreviews::tutorEnglish(); }

Tutor Tutor::previewKorean() { return LessonPreviews::tutorKorean(); }
