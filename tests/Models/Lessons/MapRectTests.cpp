/*
 * Checks the conversion between coordinates and points on a square world map, and the corners of a
 * rectangle on that map. Points start at the north-west corner, with x growing to the east and y
 * to the south, so a larger y means a lower latitude.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Models/Lessons/MapRect.hpp"

namespace map_rect_tests {
namespace {

// The latitude at which the Web Mercator projection becomes a square, atan(sinh(pi)) in degrees.
constexpr double edgeLatitude = 85.05112877980659;

TEST(MapRect, MapPointsGiveTheirCoordinates) {
    struct Case {
        const char* name;
        MapPoint point;
        Coordinate expected;
    };
    const double side = mapWorldSide;
    // Longitude is linear in x: three quarters of the side gives 0.75 * 360 - 180 = 90. Latitude
    // is not linear in y, which is why a real city is checked as well as the symmetrical points.
    const Case cases[] = {
        {"north-west corner of the world", {0, 0}, {edgeLatitude, -180}},
        {"centre", {side / 2, side / 2}, {0, 0}},
        {"south-east corner", {side, side}, {-edgeLatitude, 180}},
        {"a quarter east, on the equator", {side * 0.75, side / 2}, {0, 90}},
        // Seoul, as the projection places it.
        {"Seoul", {228899387.25546667, 103952244.04529089}, {37.5665, 126.978}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Coordinate coordinate = coordinateForMapPoint(c.point);
        EXPECT_NEAR(coordinate.latitude, c.expected.latitude, 1e-6);
        EXPECT_NEAR(coordinate.longitude, c.expected.longitude, 1e-6);
    }
}

TEST(MapRect, CoordinatesRoundTripThroughMapPoints) {
    for (const Coordinate coordinate : {Coordinate{37.5665, 126.978}, Coordinate{-33.8688, 151.2093},
                                        Coordinate{51.5074, -0.1278}, Coordinate{0, 0}}) {
        // Going there and back must lose almost nothing, in both hemispheres and on both sides of
        // the prime meridian.
        const Coordinate back = coordinateForMapPoint(mapPointForCoordinate(coordinate));
        EXPECT_NEAR(back.latitude, coordinate.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, coordinate.longitude, 1e-9);
    }
    // The poles lie outside the square: they clamp to its edges instead of reaching infinity.
    EXPECT_TRUE(std::isfinite(mapPointForCoordinate({90, 0}).y));
    EXPECT_NEAR(mapPointForCoordinate({90, 0}).y, 0, 1e-3);
}

TEST(MapRect, CornersOfARectangle) {
    const MapRect rect{{100, 200}, 30, 40};
    // The origin is the north-west corner, so north-east adds only the width, 100 + 30, and
    // south-west adds only the height, 200 + 40.
    EXPECT_EQ(rect.northEast(), (MapPoint{130, 200}));
    EXPECT_EQ(rect.southWest(), (MapPoint{100, 240}));
    // North of the south-west corner for any positive height.
    const MapRect seoul{mapPointForCoordinate({37.6, 126.9}), 50000, 40000};
    EXPECT_GT(coordinateForMapPoint(seoul.northEast()).latitude, coordinateForMapPoint(seoul.southWest()).latitude);
    EXPECT_GT(coordinateForMapPoint(seoul.northEast()).longitude, coordinateForMapPoint(seoul.southWest()).longitude);
}

}  // namespace
}  // namespace map_rect_tests
