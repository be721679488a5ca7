/*
 * Builds the sample content tracks for design-time previews. Each single-track function creates
 * its record on the first call, keeps it in a function-local static and returns a copy, so a
 * caller can change the result without touching the kept one. Two tracks spell out their fields,
 * the other four go through one shared helper, and the full list is put together from these
 * functions anew on each call.
 */
#include "Models/Content/ContentSource.hpp"

namespace {

// The sample tutor whose slow-language tracks the previews show.
constexpr std::string_view kSampleTutorFirstName = "Mina";
constexpr std::string_view kSampleTutorTrackKey = "slowenglishwithmina";
constexpr std::string_view kTrackImages = "https://images.tavlio.app/tracks/";

// The base address already ends in a slash, so file is a bare name such as "startups.png".
std::string image(std::string_view file) { return std::string(kTrackImages) + std::string(file); }

// Only the name, locale and images vary. The tracks built here share one id, key, description and
// emoji, so neither trackId nor trackKey tells them apart.
ContentTrack tutorTrack(std::string name, std::string locale, std::vector<std::string> thumbnails) {
    return {"preview-travel-id", std::string(kSampleTutorTrackKey),
            std::move(name),     "Airports, hotels, and getting around",
            "\u2708\uFE0F",      std::nullopt,
            std::move(locale),   std::move(thumbnails)};
}

}  // namespace

ContentTrack ContentTrack::previewStartups() {
    static const ContentTrack track{
        "preview-startups-id", "startups",      "Startups", "Learn the language of startups and entrepreneurship",
        "\U0001F680",          "rocket-launch", "en",       {image("startups.png")}};
    return track;
}

ContentTrack ContentTrack::previewNews() {
    static const ContentTrack track{
        "preview-news-id", "news",       "News", "Stay current with real-world reporting",
        "\U0001F4F0",      std::nullopt, "en",   {image("news-1.jpg"), image("news-2.jpg"), image("news-3.jpg")}};
    return track;
}

ContentTrack ContentTrack::previewSlowEnglish() {
    static const ContentTrack track = tutorTrack("Slow English with " + std::string(kSampleTutorFirstName), "en",
                                                 {image("slow-english-1.jpg"), image("slow-english-2.jpg")});
    return track;
}

ContentTrack ContentTrack::previewSlowKorean() {
    static const ContentTrack track = tutorTrack("Slow Korean", "ko", {image("slow-korean.jpg")});
    return track;
}

ContentTrack ContentTrack::previewPodcasts() {
    static const ContentTrack track = tutorTrack("Podcasts", "ko", {image("podcasts.png")});
    return track;
}

ContentTrack ContentTrack::previewDramas() {
    static const ContentTrack track = tutorTrack("Dramas", "ko", {image("dramas.jpg")});
    return track;
}

std::vector<ContentTrack> ContentTrack::previewSamples() {
    return {previewStartups(), previewNews(),   previewSlowEnglish(),
            previewPodcasts(), previewDramas(), previewSlowKorean()};
}
