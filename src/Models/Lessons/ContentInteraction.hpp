#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "Codec/CodingTraits.hpp"

// What the signed-in learner has done with one video. A fresh value (nothing favourited, no
// rating, nothing watched) is what a content item built without an interaction holds.
struct UserContentInteraction {
    bool isFavorited = false;
    std::optional<std::int64_t> rating;
    double watchProgressSeconds = 0;
    bool didFinish = false;
    // Absent means the service sent no mark, which is not the same as false.
    std::optional<bool> didSwipeAway;

    bool didFinishOrSwipeAway() const { return didFinish || didSwipeAway.value_or(false); }

    bool operator==(const UserContentInteraction&) const = default;
};
BOOST_DESCRIBE_STRUCT(UserContentInteraction, (), (isFavorited, rating, watchProgressSeconds, didFinish, didSwipeAway))

// Whether a video is shot upright or across.
BOOST_DEFINE_FIXED_ENUM_CLASS(VideoOrientation, std::uint8_t, vertical, horizontal)
