#pragma once

// Small values of the phone client's screens: the tabs of its tab bar, the direction a drag
// has taken, and a position relative to the person.

#include <cstdint>
#include <string_view>

#include "Codec/CodingTraits.hpp"

enum class AppTab { memories, invites, outcome };

template <>
struct codec::EnumIntegers<AppTab> {
    static constexpr auto table = codec::integerTable<AppTab>({
        {AppTab::memories, 0},
        {AppTab::invites, 1},
        {AppTab::outcome, 2},
    });
};

// The tab's identity is its raw value.
inline std::int64_t identifier(AppTab tab) { return codec::rawValue(tab); }
// The system symbol shown for the tab.
std::string_view iconName(AppTab tab);
// The next or previous tab in order; the last and the first stay where they are.
void moveToNext(AppTab& tab);
void moveToPrevious(AppTab& tab);

enum class DragState { inactive, vertical, horizontal };

template <>
struct codec::EnumStrings<DragState> {
    static constexpr auto table = codec::stringTable<DragState>({
        {DragState::inactive, "inactive"},
        {DragState::vertical, "vertical"},
        {DragState::horizontal, "horizontal"},
    });
};

struct RelativePositioning {
    double heading = 0;
    double distance = 0;
};
