/*
 * Reads and writes two user defaults entries through a borrowed pointer, which is tested in each
 * call because it may be null.
 */
#include "Mac/Shelves/FeedStore.hpp"

#include <vector>

#include "Config/UserDefaults.hpp"

std::map<std::string, std::string> FeedStore::loadSelections() const {
    if (!defaults_) return {};
    return defaults_->dictionary<std::string>(UserDefaultsKey::feedFilterSelections)
        .value_or(std::map<std::string, std::string>{});
}

void FeedStore::saveSelections(const std::map<std::string, std::string>& selections) {
    if (defaults_) defaults_->set(UserDefaultsKey::feedFilterSelections, selections);
}

std::optional<std::set<std::string>> FeedStore::loadSeenLessonIds() const {
    if (!defaults_) return std::nullopt;
    const auto stored = defaults_->stringArray(UserDefaultsKey::seenFeedLessonIds);
    // Absence is passed on instead of an empty set, since Feed::newIds treats a missing set as the
    // first run.
    if (!stored) return std::nullopt;
    return std::set<std::string>(stored->begin(), stored->end());
}

void FeedStore::saveSeenLessonIds(const std::set<std::string>& ids) {
    // The set is written as an array, the form loadSeenLessonIds reads back.
    if (defaults_) defaults_->set(UserDefaultsKey::seenFeedLessonIds, std::vector<std::string>(ids.begin(), ids.end()));
}
