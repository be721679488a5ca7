/*
 * Converts between map points and coordinates by the Web Mercator formulas, x depending on
 * longitude alone and y on latitude alone.
 */
#include "Models/Lessons/MapRect.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double degreesPerRadian = 180.0 / std::numbers::pi;
// The latitude at which Web Mercator reaches the square's edge.
constexpr double maximumLatitude = 85.05112877980659;

}  // namespace

Coordinate coordinateForMapPoint(MapPoint point) {
    const double longitude = point.x / mapWorldSide * 360.0 - 180.0;
    // At y = 0 sinh takes pi, giving about 85.05 degrees; at half the side it takes 0, the
    // equator.
    const double latitude =
        std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * point.y / mapWorldSide))) * degreesPerRadian;
    return {latitude, longitude};
}

MapPoint mapPointForCoordinate(Coordinate coordinate) {
    // Unclamped, a latitude of 90 would land far outside the square. Longitude is not clamped.
    const double latitude = std::clamp(coordinate.latitude, -maximumLatitude, maximumLatitude) / degreesPerRadian;
    const double x = (coordinate.longitude + 180.0) / 360.0 * mapWorldSide;
    const double y = (1.0 - std::asinh(std::tan(latitude)) / std::numbers::pi) / 2.0 * mapWorldSide;
    return {x, y};
}
