#pragma once

// Sizing a map view around points of interest: pure arithmetic in degrees and metres.

#include <vector>

#include "Models/Lessons/Place.hpp"  // Coordinate

struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

struct CoordinateRegion {
    Coordinate center;
    CoordinateSpan span;
};

// The metres between two coordinates over the earth's surface (great circle on the mean
// earth sphere).
double distanceBetween(Coordinate a, Coordinate b);

// The region around the coordinates' extremes, each extent times margin and at least 0.05°;
// 0.2° around fallbackCenter when there are none. Longitudes compare as plain numbers, so a
// list across the 180th meridian spans the long way round.
CoordinateRegion regionFittingCoordinates(const std::vector<Coordinate>& coordinates, Coordinate fallbackCenter,
                                          double margin);
// The farthest coordinate's distance from center plus margin metres, at least 500 m.
double radiusCoveringCoordinates(const std::vector<Coordinate>& coordinates, Coordinate center, double margin);
// The region of the circle's diameter times margin, at 111 km per degree; the longitude span
// widens with latitude up to 100 times the latitude span at the poles.
CoordinateRegion regionAroundCenter(Coordinate center, double radius, double margin);
