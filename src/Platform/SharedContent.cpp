/*
 * Decides which platform's playable item a shared link or text points at, and gives each type its
 * name and preview shape. A link is judged by its parts: the exact host picks the platform, then
 * the path or query must show a playable item. Free text has no parts, so it is searched for the
 * same kind of markers as substrings, in an order that matters. Both ways lower the case first,
 * because the hosts and markers here are written in lower case.
 */
#include "Platform/SharedContent.hpp"

#include <algorithm>
#include <set>
#include <string_view>

#include "Foundation/Localization.hpp"
#include "Foundation/URLComponents.hpp"

namespace {

using HostSet = std::set<std::string, std::less<>>;

constexpr std::string_view kTikTokDomain = "tiktok.com";
constexpr std::string_view kTikTokShortHostA = "vm.tiktok.com";
constexpr std::string_view kTikTokShortHostB = "vt.tiktok.com";
constexpr std::string_view kInstagramDomain = "instagram.com";
constexpr std::string_view kYouTubeDomain = "youtube.com";
constexpr std::string_view kYouTubeShortDomain = "youtu.be";
constexpr std::string_view kYouTubeEmbedDomain = "youtube-nocookie.com";
constexpr std::string_view kApplePodcastsHost = "podcasts.apple.com";
constexpr std::string_view kPodbbangDomain = "podbbang.com";
constexpr std::string_view kPodbbangLinkHost = "podbbang.page.link";

// The host sets are matched whole, so a subdomain counts only when it is listed. Each set is built
// on first use and then shared.
const HostSet& tikTokHosts() {
    static const HostSet hosts{std::string(kTikTokDomain), "www.tiktok.com", "m.tiktok.com",
                               std::string(kTikTokShortHostA), std::string(kTikTokShortHostB)};
    return hosts;
}
const HostSet& instagramHosts() {
    static const HostSet hosts{std::string(kInstagramDomain), "www.instagram.com"};
    return hosts;
}
const HostSet& youTubeHosts() {
    static const HostSet hosts{
        std::string(kYouTubeDomain),      "www.youtube.com",         "m.youtube.com", std::string(kYouTubeShortDomain),
        std::string(kYouTubeEmbedDomain), "www.youtube-nocookie.com"};
    return hosts;
}
const HostSet& applePodcastsHosts() {
    static const HostSet hosts{std::string(kApplePodcastsHost)};
    return hosts;
}
const HostSet& podbbangHosts() {
    static const HostSet hosts{std::string(kPodbbangDomain), "www.podbbang.com", std::string(kPodbbangLinkHost)};
    return hosts;
}

// Changes ASCII letters only, whatever the locale: 'A' is 65 and becomes 97, 'a'. Bytes of
// multi-byte characters pass through untouched.
std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Strips slashes at both ends and keeps inner ones: "//abc/d/" gives "abc/d". The result views the
// caller's text, so that text must outlive it.
std::string_view trimmedSlashes(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return path;
}

// Makes a single pass from left to right, so "/t/a/t/b" without "/t/" is "ab"; a match formed by
// the joining itself is not removed. The part must not be empty, or the search would never
// advance.
std::string removingAll(std::string text, std::string_view part) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t found = text.find(part); found != std::string::npos; found = text.find(part, start)) {
        out.append(text, start, found - start);
        start = found + part.size();
    }
    out.append(text, start);
    return out;
}

// Expects a path already in lower case. "/t/abc/" leaves "abc" and counts, while a bare "/t/"
// leaves nothing and fails, on a short host too, because that rule returns before the host is
// looked at. The short hosts otherwise accept any path that is more than slashes.
bool isTikTokLink(std::string_view host, const std::string& path) {
    if (contains(path, "/video/")) return true;
    if (path.starts_with("/t/")) return !trimmedSlashes(removingAll(path, "/t/")).empty();
    if (host == kTikTokShortHostA || host == kTikTokShortHostB) return !trimmedSlashes(path).empty();
    return false;
}

// The episode is the query item "i", its name compared as written.
bool hasEpisodeQuery(const URL& url) {
    // The first item named "i" settles it, so "?i=&i=5" has no episode.
    for (const auto& item : URLComponents::queryItems(url))
        if (item.name == "i") return item.value && !item.value->empty();
    return false;
}

SharedContentType classifyLink(const URL& url) {
    using enum SharedContentType;
    // A link without a host becomes the empty string, which is in none of the sets and ends as
    // unsupported.
    const std::string host = lowercased(url.host().value_or(""));
    const std::string path = lowercased(URLComponents::decodedPath(url));
    if (tikTokHosts().contains(host)) return isTikTokLink(host, path) ? tiktok : unsupported;
    if (instagramHosts().contains(host))
        return contains(path, "/reel/") || contains(path, "/reels/") ? instagram_reel : unsupported;
    // Any other path on these hosts counts as an ordinary video, the bare host included.
    if (youTubeHosts().contains(host)) return contains(path, "/shorts/") ? youtube_shorts : youtube;
    if (applePodcastsHosts().contains(host)) return hasEpisodeQuery(url) ? apple_podcasts : unsupported;
    if (podbbangHosts().contains(host)) {
        // The link host carries no "/episodes/" marker to look for, so any path beyond slashes is
        // accepted.
        if (host == kPodbbangLinkHost) return trimmedSlashes(path).empty() ? unsupported : podbbang;
        return contains(path, "/episodes/") ? podbbang : unsupported;
    }
    return unsupported;
}

// Each rule decides once its marker is found, even where its own test then fails.
SharedContentType classifyText(const std::string& original) {
    using enum SharedContentType;
    const std::string text = lowercased(original);
    if (contains(text, kTikTokDomain)) return contains(text, "/video/") || contains(text, "/t/") ? tiktok : unsupported;
    // Tested before the Instagram domain, so a reel path counts even in text that never names the
    // domain; the domain without one is unsupported.
    if (contains(text, "/reel/") || contains(text, "/reels/")) return instagram_reel;
    if (contains(text, kInstagramDomain)) return unsupported;
    // Must come before the plain domain test, which would also match this text and call it an
    // ordinary video.
    if (contains(text, std::string(kYouTubeDomain) + "/shorts/")) return youtube_shorts;
    if (contains(text, kYouTubeDomain) || contains(text, kYouTubeShortDomain)) return youtube;
    if (contains(text, kApplePodcastsHost))
        return contains(text, "?i=") || contains(text, "&i=") ? apple_podcasts : unsupported;
    if (contains(text, std::string(kPodbbangLinkHost) + "/")) return podbbang;
    if (contains(text, kPodbbangDomain)) return contains(text, "/episodes/") ? podbbang : unsupported;
    return unsupported;
}

}  // namespace

// Multiply a width by this to get the height: a horizontal preview 320 wide is 180 high. The
// return after the switch serves a value outside the enumerators.
double heightToWidthRatio(PreviewAspect aspect) {
    switch (aspect) {
        case PreviewAspect::square: return 1.0;
        case PreviewAspect::horizontal: return 9.0 / 16.0;
        case PreviewAspect::vertical: return 16.0 / 9.0;
    }
    return 1.0;
}

// The English name doubles as the lookup key, so changing a literal here also changes which table
// entry is found. Both YouTube types share one name, and unsupported keeps "Link".
std::string displayName(SharedContentType type) {
    std::string_view name = "Link";
    switch (type) {
        case SharedContentType::instagram_reel: name = "Instagram"; break;
        case SharedContentType::tiktok: name = "TikTok"; break;
        case SharedContentType::youtube:
        case SharedContentType::youtube_shorts: name = "YouTube"; break;
        case SharedContentType::apple_podcasts: name = "Apple Podcasts"; break;
        case SharedContentType::podbbang: name = "Podbbang"; break;
        case SharedContentType::unsupported: break;
    }
    return Localization::localizedString(name, Localization::kLocalizable);
}

PreviewAspect previewAspect(SharedContentType type) {
    switch (type) {
        case SharedContentType::instagram_reel:
        case SharedContentType::tiktok:
        case SharedContentType::youtube_shorts: return PreviewAspect::vertical;
        case SharedContentType::youtube: return PreviewAspect::horizontal;
        case SharedContentType::apple_podcasts:
        case SharedContentType::podbbang:
        case SharedContentType::unsupported: return PreviewAspect::square;
    }
    return PreviewAspect::square;
}

bool isShortVideoPlatform(SharedContentType type) {
    return type == SharedContentType::instagram_reel || type == SharedContentType::tiktok;
}

SharedContentType SharedContent::contentType() const {
    // The variant holds either a URL or a string, so a null URL pointer means the text pointer can
    // be dereferenced.
    if (const URL* link = urlValue()) return classifyLink(*link);
    return classifyText(*textValue());
}
