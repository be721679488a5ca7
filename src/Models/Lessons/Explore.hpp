#pragma once

// The explore map: regions located by one point, each with the lessons pinned in it. Both
// records are equal and hashed by every member and identified by id.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/URL.hpp"
#include "Models/Lessons/Place.hpp"
#include "Models/RecordEquality.hpp"
#include "Models/Users/AppPreferences.hpp"

// One lesson pinned on the map.
struct MapLesson {
    std::string id;
    std::string displayTitleWithNewlines = "no_title";                // travels as "title"
    std::optional<std::map<std::string, std::string>> titleByLocale;  // keys are data
    std::optional<std::string> thumbnailUrl;
    std::optional<std::string> scheduledDate;  // the service's text, not parsed
    double latitude = 0;
    double longitude = 0;
    std::optional<std::string> placeName;

    std::string displayTitle() const;
    std::optional<URL> thumbnailURL() const { return parseURL(thumbnailUrl); }
    // The title in the learner's lesson-intro language, else the lesson's own.
    std::string titleWithNewlines(const AppPreferences& preferences) const;
    std::string displayTitle(const AppPreferences& preferences) const;
    Coordinate coordinate() const { return {latitude, longitude}; }

    static MapLesson preview();
};
BOOST_DESCRIBE_STRUCT(MapLesson, (),
                      (id, displayTitleWithNewlines, titleByLocale, thumbnailUrl, scheduledDate, latitude, longitude,
                       placeName))
TAVLIO_EQUATABLE(MapLesson)

template <>
struct codec::CodingTraits<MapLesson> {
    static constexpr auto defaulted = codec::members(&MapLesson::displayTitleWithNewlines);
    static constexpr auto renamed = codec::members(codec::rename(&MapLesson::displayTitleWithNewlines, "title"));
};

// Decoded by the generic rule; written with "title" last, after the other keys in their order.
template <>
struct codec::Coding<MapLesson> {
    static void decode(Decoder& d, Element e, MapLesson& out);
    static JSONValue encode(Encoder& e, const MapLesson& value);
};

// A region of the map.
struct ExploreRegion {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    double latitude = 0;
    double longitude = 0;
    std::vector<MapLesson> lessons;  // may be empty

    Coordinate coordinate() const { return {latitude, longitude}; }

    static ExploreRegion preview();
};
BOOST_DESCRIBE_STRUCT(ExploreRegion, (), (id, name, description, latitude, longitude, lessons))
TAVLIO_EQUATABLE(ExploreRegion)
