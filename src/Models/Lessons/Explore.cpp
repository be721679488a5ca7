/*
 * Chooses a map lesson's title by language before line feeds are taken out, and writes the record
 * with its title moved to the end.
 */
#include "Models/Lessons/Explore.hpp"

#include "Codec/Codable.hpp"
#include "Models/Lessons/LessonPreviews.hpp"
#include "Models/Lessons/LessonTitles.hpp"

std::string MapLesson::displayTitle() const { return LessonTitles::withoutLineFeeds(displayTitleWithNewlines); }

std::string MapLesson::titleWithNewlines(const AppPreferences& preferences) const {
    return LessonTitles::forLanguage(titleByLocale, preferences.lessonIntroLanguage).value_or(displayTitleWithNewlines);
}

std::string MapLesson::displayTitle(const AppPreferences& preferences) const {
    return LessonTitles::withoutLineFeeds(titleWithNewlines(preferences));
}

MapLesson MapLesson::preview() { return LessonPreviews::mapLesson(); }

ExploreRegion ExploreRegion::preview() { return LessonPreviews::exploreRegion(); }

void codec::Coding<MapLesson>::decode(Decoder& d, Element e, MapLesson& out) { decodeRecord(d, e, out); }

JSONValue codec::Coding<MapLesson>::encode(Encoder& e, const MapLesson& value) {
    JSONValue json = encodeRecord(e, value);
    auto& object = json.asObject();
    // The title is a plain string rather than an optional, so encoding is relied on to have
    // written this key.
    auto title = object.find("title");
    // The text is moved out before the erase, which destroys the member it sits in.
    JSONValue text = std::move(title->second);
    object.erase(title);
    object.emplace("title", std::move(text));
    return json;
}
