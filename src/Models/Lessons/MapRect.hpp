#pragma once

// A rectangle of the explore map in map-point space: the world projected by Web Mercator onto
// a square of 2^28 points a side, x growing eastward from the antimeridian and y southward
// from the northern edge. The explore endpoint sends a visible area as its corners' latitudes
// and longitudes.

#include "Models/Lessons/Place.hpp"

struct MapPoint {
    double x = 0;
    double y = 0;
    bool operator==(const MapPoint&) const = default;
};

struct MapRect {
    MapPoint origin;  // the north-west corner
    double width = 0;
    double height = 0;

    MapPoint northEast() const { return {origin.x + width, origin.y}; }
    MapPoint southWest() const { return {origin.x, origin.y + height}; }
    bool operator==(const MapRect&) const = default;
};

// The side of the world square, in map points.
inline constexpr double mapWorldSide = 268435456.0;

// The latitude and longitude of a map point (the inverse of the map's projection). Points off
// the world square extrapolate: longitudes beyond ±180, latitudes towards ±90.
Coordinate coordinateForMapPoint(MapPoint point);
// The map point of a coordinate; latitudes are clamped just short of the poles, which the
// projection cannot reach.
MapPoint mapPointForCoordinate(Coordinate coordinate);
