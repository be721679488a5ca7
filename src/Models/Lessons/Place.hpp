#pragma once

// Where a lesson's video was filmed: a named point with an optional address, description and
// region. Identified by id; equal and hashed by every member.

#include <optional>
#include <string>
#include <utility>

#include "Codec/CodingTraits.hpp"
#include "Models/RecordEquality.hpp"

// The area a place lies in.
struct PlaceRegion {
    std::string id;
    std::string name;
    std::optional<std::string> description;
};
BOOST_DESCRIBE_STRUCT(PlaceRegion, (), (id, name, description))
TAVLIO_EQUATABLE(PlaceRegion)

// A latitude and longitude in decimal degrees, north and east positive, as received.
struct Coordinate {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Coordinate&) const = default;
};

struct Place {
    std::string id;
    std::string name;
    double latitude = 0;
    double longitude = 0;
    std::optional<std::string> address;
    std::optional<std::string> description;
    std::optional<PlaceRegion> region;

    // The name, then ", " and the region's name when the region has a non-empty one.
    std::string displayName() const;
    Coordinate coordinate() const { return {latitude, longitude}; }

    // A sample place for design-time previews, built once.
    static Place preview();
};
BOOST_DESCRIBE_STRUCT(Place, (), (id, name, latitude, longitude, address, description, region))
TAVLIO_EQUATABLE(Place)
