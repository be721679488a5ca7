/*
 * Checks the map geometry helpers against values worked out by hand. Fitted regions are tested for
 * their fallback, their minimum span and their margin factor, and covering radii for their floor
 * and added margin. Regions around a centre are tested for how the longitude span grows towards
 * the poles. expectRegion compares centre and span in degrees, while northOf turns metres into a
 * coordinate so that distances can be predicted.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/MapRegion.hpp"

namespace map_region_tests {
namespace {

constexpr double kDegreesTolerance = 1e-9;

// A coordinate the given metres north of origin, on the same sphere the distance uses.
Coordinate northOf(Coordinate origin, double metres) {
    // Arc length over radius gives radians, then degrees: 400 m north is about 0.0036 degrees.
    return {origin.latitude + metres / 6371008.8 * 180.0 / 3.141592653589793, origin.longitude};
}

void expectRegion(const CoordinateRegion& region, Coordinate center, double latitudeDelta, double longitudeDelta) {
    EXPECT_NEAR(region.center.latitude, center.latitude, kDegreesTolerance);
    EXPECT_NEAR(region.center.longitude, center.longitude, kDegreesTolerance);
    EXPECT_NEAR(region.span.latitudeDelta, latitudeDelta, kDegreesTolerance);
    EXPECT_NEAR(region.span.longitudeDelta, longitudeDelta, kDegreesTolerance);
}

TEST(MapRegionTest, FitsRegionsToCoordinates) {
    // With no coordinates the margin has no effect: the fallback centre comes back with a fixed
    // 0.2 degree span.
    for (double margin : {0.0, 1.0, 3.0})
        expectRegion(regionFittingCoordinates({}, {37.5, 127.0}, margin), {37.5, 127.0}, 0.2, 0.2);
    // A single point has zero extent, so any factor leaves 0 and the 0.05 minimum applies.
    expectRegion(regionFittingCoordinates({{37.5, 127.0}}, {0, 0}, 2.0), {37.5, 127.0}, 0.05, 0.05);
    // The margin multiplies the extent: 2 * 1.5 = 3.0 for latitude, while 0.01 * 1.5 = 0.015 is
    // raised to 0.05.
    expectRegion(regionFittingCoordinates({{10, 20}, {12, 20.01}}, {0, 0}, 1.5), {11, 20.005}, 3.0, 0.05);
    // Across the 180th meridian the span runs through longitude 0.
    expectRegion(regionFittingCoordinates({{0, 179}, {0, -179}}, {0, 0}, 1.0), {0, 0}, 0.05, 358);
}

TEST(MapRegionTest, RadiusReachesTheFarthestCoordinatePlusMargin) {
    const Coordinate center{37.5665, 126.978};
    EXPECT_DOUBLE_EQ(radiusCoveringCoordinates({}, center, 100), 500.0);
    EXPECT_DOUBLE_EQ(radiusCoveringCoordinates({}, center, 800), 800.0);
    // Here the margin is added in metres: 1200 + 300 = 1500. Below, 100 + 50 = 150 is lifted to
    // the 500 floor.
    EXPECT_NEAR(radiusCoveringCoordinates({northOf(center, 400), northOf(center, 1200)}, center, 300), 1500.0, 0.01);
    EXPECT_DOUBLE_EQ(radiusCoveringCoordinates({northOf(center, 100)}, center, 50), 500.0);
    // One degree of longitude on the equator is about 111.2 km.
    EXPECT_NEAR(distanceBetween({0, 0}, {0, 1}), 111195.0, 5.0);
    EXPECT_NEAR(distanceBetween({0, 0}, {0, 180}), 6371008.8 * 3.141592653589793, 1.0);
}

TEST(MapRegionTest, RegionAroundACentreWidensWithLatitude) {
    const double latitudeDelta = 2000.0 / 111000.0;
    expectRegion(regionAroundCenter({0, 10}, 1000, 1), {0, 10}, latitudeDelta, latitudeDelta);
    EXPECT_NEAR(latitudeDelta, 0.018018, 1e-6);
    // The cosine of 60 degrees is 0.5, so the same metres cover twice as many degrees of
    // longitude.
    expectRegion(regionAroundCenter({60, 10}, 1000, 1), {60, 10}, latitudeDelta, 2 * latitudeDelta);
    for (double pole : {90.0, -90.0}) {
        const auto region = regionAroundCenter({pole, 0}, 1000, 1);
        EXPECT_TRUE(std::isfinite(region.span.longitudeDelta));
        // The cosine approaches 0 at a pole, so the widening must be capped; the expected limit is
        // 100 times the latitude span.
        EXPECT_NEAR(region.span.longitudeDelta, 100 * latitudeDelta, kDegreesTolerance);
    }
    // The factor scales the diameter: 2 * 500 * 2.5 = 2500 metres.
    expectRegion(regionAroundCenter({0, 0}, 500, 2.5), {0, 0}, 2500.0 / 111000.0, 2500.0 / 111000.0);
}

}  // namespace
}  // namespace map_region_tests
