/*
 * Turns coordinates into the centre and span of a map view. distanceBetween gives metres by the
 * haversine formula, and radiusCoveringCoordinates builds on it. The two region functions answer
 * in degrees, one from the extremes of a list, the other from a radius in metres.
 */
#include "Platform/MapRegion.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kEmptySpan = 0.2;
constexpr double kSmallestSpan = 0.05;
constexpr double kSmallestRadius = 500.0;
constexpr double kMetresPerDegree = 111000.0;
// The cosine falls to this floor at about 89.4° of latitude; without it the division in
// regionAroundCenter would grow without bound towards the poles.
constexpr double kSmallestLatitudeCosine = 0.01;
constexpr double kEarthRadius = 6371008.8;  // mean radius, metres

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

double distanceBetween(Coordinate a, Coordinate b) {
    const double dLatitude = radians(b.latitude - a.latitude);
    const double dLongitude = radians(b.longitude - a.longitude);
    const double h = std::pow(std::sin(dLatitude / 2), 2) + std::cos(radians(a.latitude)) *
                                                                std::cos(radians(b.latitude)) *
                                                                std::pow(std::sin(dLongitude / 2), 2);
    // Rounding can lift the root just above 1 for opposite points, where asin would return NaN.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

CoordinateRegion regionFittingCoordinates(const std::vector<Coordinate>& coordinates, Coordinate fallbackCenter,
                                          double margin) {
    if (coordinates.empty()) return {fallbackCenter, {kEmptySpan, kEmptySpan}};
    auto [minLatitude, maxLatitude] = std::minmax_element(coordinates.begin(), coordinates.end(),
                                                          [](auto& a, auto& b) { return a.latitude < b.latitude; });
    auto [minLongitude, maxLongitude] = std::minmax_element(coordinates.begin(), coordinates.end(),
                                                            [](auto& a, auto& b) { return a.longitude < b.longitude; });
    // The midpoint of the extremes, not the average: latitudes 10, 11 and 20 give 15.
    const Coordinate center{(minLatitude->latitude + maxLatitude->latitude) / 2,
                            (minLongitude->longitude + maxLongitude->longitude) / 2};
    // The margin scales the whole extent: latitudes 48.0 to 48.4 with margin 1.5 give a span of
    // 0.6. A single point has extent 0 and gets the smallest span.
    return {center,
            {std::max((maxLatitude->latitude - minLatitude->latitude) * margin, kSmallestSpan),
             std::max((maxLongitude->longitude - minLongitude->longitude) * margin, kSmallestSpan)}};
}

double radiusCoveringCoordinates(const std::vector<Coordinate>& coordinates, Coordinate center, double margin) {
    double farthest = 0;
    for (const Coordinate& coordinate : coordinates) farthest = std::max(farthest, distanceBetween(center, coordinate));
    // Here the margin is added, not multiplied: a farthest point at 300 m with margin 100 gives
    // 400, raised to 500. An empty list counts as distance 0.
    return std::max(farthest + margin, kSmallestRadius);
}

CoordinateRegion regionAroundCenter(Coordinate center, double radius, double margin) {
    const double diameter = (radius + radius) * margin;
    // A degree of longitude shrinks with the cosine of the latitude. At 60° the factor is 0.5, so
    // radius 1110 with margin 1 gives spans of 0.02 and 0.04.
    const double longitudeFactor = std::max(std::cos(radians(center.latitude)), kSmallestLatitudeCosine);
    return {center, {diameter / kMetresPerDegree, diameter / (longitudeFactor * kMetresPerDegree)}};
}
