/*
 * Covers a place's display name, the decoding of its coordinates and optional parts, its equality
 * and hashing, and the built-in preview value. Cases start from one fixture with a single edit, so
 * each outcome can be traced to that edit.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Codec/Codec.hpp"
#include "Models/Lessons/Place.hpp"
#include "support/RecordTests.hpp"

namespace place_tests {
namespace {

TEST(Place, DisplayNameAddsANonEmptyRegionName) {
    const JSONValue base = fixtureValue("contracts/Place.json");
    struct Case {
        std::string body;
        std::string displayName;
    };
    // The region name follows the place name after a comma and a space. A missing region, a null
    // one and an empty name all leave the place name alone, but a single blank counts as a name,
    // so that result ends in two spaces.
    const std::vector<Case> cases = {
        {fixture("contracts/Place.json"), "Market Street, Mapo-gu"},
        {edited(base, {"region"}, std::nullopt), "Market Street"},
        {edited(base, {"region"}, nullptr), "Market Street"},
        {edited(base, {"region", "name"}, ""), "Market Street"},
        {edited(base, {"region", "name"}, " "), "Market Street,  "},
    };
    for (const Case& c : cases) EXPECT_EQ(codec::decode<Place>(c.body).displayName(), c.displayName) << c.body;
    // A null region is dropped on encoding instead of being written back as null.
    EXPECT_FALSE(
        codec::encodeToValue(codec::decode<Place>(edited(base, {"region"}, nullptr))).asObject().contains("region"));
}

TEST(Place, CoordinatesAreNumbersAndEmptyTextsStayPresent) {
    const JSONValue base = fixtureValue("contracts/Place.json");
    // A whole number in the JSON is accepted for a floating-point field, whereas the text "37.5"
    // in the cases below is a type mismatch.
    auto whole = codec::decode<Place>(edited(base, {"latitude"}, 37));
    EXPECT_EQ(whole.coordinate(), (Coordinate{37.0, 126.9233}));
    // An empty address is a present value, so it must survive encoding and not turn into a missing
    // key.
    auto empty = codec::decode<Place>(edited(base, {"address"}, ""));
    EXPECT_EQ(empty.address, "");
    EXPECT_EQ(codec::encodeToValue(empty)["address"], JSONValue(""));
    const std::vector<DecodeFailure> cases = {
        {"latitude as text", edited(base, {"latitude"}, "37.5"), "typeMismatch", "latitude"},
        {"region without name", edited(base, {"region", "name"}, std::nullopt), "keyNotFound", "region \u2192 name"},
        {"region not an object", edited(base, {"region"}, "Mapo-gu"), "typeMismatch", "region"},
        {"no longitude", edited(base, {"longitude"}, std::nullopt), "keyNotFound", "longitude"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<Place>(failure);
}

TEST(Place, EqualityAndHashingCoverTheRegion) {
    const Place base = codec::decode<Place>(fixture("contracts/Place.json"));
    Place other = base;
    // Only a nested region field changes, so equality has to look inside the region.
    other.region->description = "East of the river.";
    EXPECT_NE(base, other);
    EXPECT_EQ(base, codec::decode<Place>(fixture("contracts/Place.json")));
    std::unordered_set<Place> places{base, base, other};
    EXPECT_EQ(places.size(), 2u);
}

TEST(Place, PreviewPlace) {
    const Place place = Place::preview();
    EXPECT_EQ(place.id, "preview-place-1");
    EXPECT_EQ(place.coordinate(), (Coordinate{37.5563, 126.9233}));
    EXPECT_FALSE(place.region);
    EXPECT_TRUE(place.address && place.description);
    // Repeated calls must give equal values, so nothing in the preview may vary from call to call.
    EXPECT_EQ(Place::preview(), place);
}

}  // namespace
}  // namespace place_tests
