#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "Codec/CodingTraits.hpp"

// The learner's caption preference in the lesson player: whether the caption button shows
// translations or captions alone. Stored with the lesson preferences as its integer raw value.
enum class CaptionToggleMode : std::int64_t {
    translations = 0,
    captions = 1,
};

template <>
struct codec::EnumIntegers<CaptionToggleMode> {
    static constexpr auto table = codec::integerTable<CaptionToggleMode>({
        {CaptionToggleMode::translations, 0},
        {CaptionToggleMode::captions, 1},
    });
    static constexpr std::string_view name = "CaptionToggleMode";
};
