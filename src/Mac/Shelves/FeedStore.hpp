#pragma once

// The learner's filter selections and seen lessons, kept in user defaults so that they outlive
// the process. Without a defaults store nothing is kept: selections read empty, the seen set
// absent.

#include <map>
#include <optional>
#include <set>
#include <string>

class UserDefaults;

class FeedStore {
public:
    explicit FeedStore(UserDefaults* defaults) : defaults_(defaults) {}

    // Empty when none are stored, or when what is stored is no dictionary of texts.
    std::map<std::string, std::string> loadSelections() const;
    void saveSelections(const std::map<std::string, std::string>& selections);
    // Absent when none is stored, or when what is stored is no array of texts.
    std::optional<std::set<std::string>> loadSeenLessonIds() const;
    void saveSeenLessonIds(const std::set<std::string>& ids);

private:
    UserDefaults* defaults_;
};
