/*
 * Gives each tab its symbol name and steps a tab, in the caller's variable, through the order in
 * which codec::allCases lists the cases.
 */
#include "Platform/Navigation.hpp"

#include <algorithm>
#include <vector>

std::string_view iconName(AppTab tab) {
    switch (tab) {
        case AppTab::memories: return "person.2.crop.square.stack";
        case AppTab::invites: return "envelope";
        case AppTab::outcome: return "person";
    }
    return {};
}

void moveToNext(AppTab& tab) {
    const std::vector<AppTab> tabs = codec::allCases<AppTab>();
    auto at = std::find(tabs.begin(), tabs.end(), tab);
    // The end test comes first because the end iterator must not be advanced; a tab missing from
    // the list stays unchanged.
    if (at != tabs.end() && std::next(at) != tabs.end()) tab = *std::next(at);
}

void moveToPrevious(AppTab& tab) {
    const std::vector<AppTab> tabs = codec::allCases<AppTab>();
    auto at = std::find(tabs.begin(), tabs.end(), tab);
    if (at != tabs.end() && at != tabs.begin()) tab = *std::prev(at);
}
