/*
 * Keeps lesson-player state in the defaults store by reading a collection, changing a local copy
 * and writing the copy back. The helpers at the top serve the three trackers: read() fetches a
 * collection, entry() and holds() look into it, and setText() and appended() detect a change that
 * would change nothing. No state is held between calls, so a change exists only once
 * defaults.set() has run, and a function that returns before it leaves the store as it was.
 */
#include "Config/LessonProgressTrackers.hpp"

#include <algorithm>
#include <map>
#include <vector>

namespace {

using Markers = std::map<std::string, std::string>;
using Strings = std::vector<std::string>;

// The reading rule: a missing value, another kind of value, or one entry of the wrong type
// reads as an empty collection.
template <class Collection>
Collection read(const UserDefaults& defaults, UserDefaultsKey key) {
    return defaults.value<Collection>(key).value_or(Collection{});
}

// The pointer leads into the given map, so it is valid only while that map lives and keeps the
// entry; callers hold the map in a local variable for that reason. Null means that the key is
// missing.
template <class Map>
const typename Map::mapped_type* entry(const Map& map, std::string_view key) {
    auto found = map.find(std::string(key));
    return found == map.end() ? nullptr : &found->second;
}

bool holds(const Strings& list, std::string_view element) {
    return std::find(list.begin(), list.end(), element) != list.end();
}

// Stores the text under the lesson in a dictionary of texts, unless it is stored already.
void setText(UserDefaults& defaults, UserDefaultsKey key, std::string_view lessonId, std::string_view text) {
    auto map = read<Markers>(defaults, key);
    if (const auto* stored = entry(map, lessonId); stored && *stored == text) return;
    map.insert_or_assign(std::string(lessonId), std::string(text));
    defaults.set(key, map);
}

std::optional<std::string> text(const UserDefaults& defaults, UserDefaultsKey key, std::string_view lessonId) {
    const auto map = read<Markers>(defaults, key);
    // Returned as a copy, since the map ends with this call.
    if (const auto* stored = entry(map, lessonId)) return *stored;
    return std::nullopt;
}

// The list with the element appended at the end, or nothing when it holds the element already.
std::optional<Strings> appended(Strings list, std::string_view element) {
    // Works on its own copy of the list, so the caller stores the result only when there is one,
    // and earlier elements keep their order.
    if (holds(list, element)) return std::nullopt;
    list.emplace_back(element);
    return list;
}

}  // namespace

namespace LessonSegmentProgressTracker {

namespace {
using Progress = std::map<std::string, Markers>;
constexpr auto kProgress = UserDefaultsKey::lessonSegmentProgress;
constexpr auto kLastTouched = UserDefaultsKey::lessonLastTouchedSection;
constexpr auto kMaxDrill = UserDefaultsKey::lessonSpeakingMaxDrillIndex;
}  // namespace

std::optional<std::string> progress(LessonSectionType section, std::string_view lessonId, UserDefaults& defaults) {
    const auto all = read<Progress>(defaults, kProgress);
    // A lesson without an entry and a lesson without this section's marker both give nothing; the
    // caller cannot tell them apart.
    if (const auto* markers = entry(all, lessonId))
        if (const auto* marker = entry(*markers, rawValue(section))) return *marker;
    return std::nullopt;
}

void setProgress(std::string_view marker, LessonSectionType section, std::string_view lessonId,
                 UserDefaults& defaults) {
    auto all = read<Progress>(defaults, kProgress);
    // Adds an empty entry for a new lesson, but only in the local copy. An empty entry has no
    // marker to match below, so a new lesson always goes on to be written.
    Markers& markers = all[std::string(lessonId)];
    if (const auto* stored = entry(markers, rawValue(section)); stored && *stored == marker) return;
    markers.insert_or_assign(std::string(rawValue(section)), std::string(marker));
    defaults.set(kProgress, all);
}

void clearProgress(LessonSectionType section, std::string_view lessonId, UserDefaults& defaults) {
    auto all = read<Progress>(defaults, kProgress);
    auto lesson = all.find(std::string(lessonId));
    // The order matters: the lesson must be found before its markers are touched. erase() returns
    // the number removed, so 0 means that the section had no marker and nothing needs writing.
    if (lesson == all.end() || lesson->second.erase(std::string(rawValue(section))) == 0) return;
    // With {"a": {"guided_input": "3"}} stored, clearing that section leaves "a" empty, and the
    // whole entry goes, so the stored map becomes {}.
    if (lesson->second.empty()) all.erase(lesson);
    defaults.set(kProgress, all);
}

void clearLesson(std::string_view lessonId, UserDefaults& defaults) {
    auto all = read<Progress>(defaults, kProgress);
    if (all.erase(std::string(lessonId)) > 0) defaults.set(kProgress, all);
    // Called even when the lesson had no markers: the last touched section lies under another key
    // and can be there alone.
    clearLastTouchedSection(lessonId, defaults);
}

bool hasProgress(std::string_view lessonId, UserDefaults& defaults) {
    const auto all = read<Progress>(defaults, kProgress);
    const auto* markers = entry(all, lessonId);
    // The stored value may hold a lesson with no markers in it, which counts as no progress.
    return markers && !markers->empty();
}

std::optional<LessonSectionType> lastTouchedSection(std::string_view lessonId, UserDefaults& defaults) {
    // Nothing comes back both when no section is stored and when the stored text is unknown; the
    // unknown text stays in the store.
    if (auto stored = text(defaults, kLastTouched, lessonId)) return lessonSectionTypeFromRawValue(*stored);
    return std::nullopt;
}

void setLastTouchedSection(LessonSectionType section, std::string_view lessonId, UserDefaults& defaults) {
    setText(defaults, kLastTouched, lessonId, rawValue(section));
}

void clearLastTouchedSection(std::string_view lessonId, UserDefaults& defaults) {
    auto map = read<Markers>(defaults, kLastTouched);
    if (map.erase(std::string(lessonId)) > 0) defaults.set(kLastTouched, map);
}

std::optional<std::int64_t> speakingMaxDrillIndex(std::string_view lessonId, UserDefaults& defaults) {
    const auto map = read<std::map<std::string, std::int64_t>>(defaults, kMaxDrill);
    if (const auto* index = entry(map, lessonId)) return *index;
    return std::nullopt;
}

void recordSpeakingDrillIndex(std::int64_t drillIndex, std::string_view lessonId, UserDefaults& defaults) {
    auto map = read<std::map<std::string, std::int64_t>>(defaults, kMaxDrill);
    const auto* stored = entry(map, lessonId);
    const std::int64_t current = stored ? *stored : 0;
    // With 4 stored, a given 3 makes the maximum 4, equal to the current index, and nothing is
    // written; a given 6 makes it 6 and is stored.
    if (std::max(current, drillIndex) == current) return;
    map.insert_or_assign(std::string(lessonId), drillIndex);
    defaults.set(kMaxDrill, map);
}

}  // namespace LessonSegmentProgressTracker

namespace LessonIntroVideoSeenTracker {

namespace {
using Seen = std::map<std::string, Strings>;
constexpr auto kSeen = UserDefaultsKey::lessonSeenIntroVideos;
constexpr auto kWelcome = UserDefaultsKey::welcomeTutorialSeenSections;
}  // namespace

bool hasSeenIntro(LessonSectionType section, std::string_view lessonId, UserDefaults& defaults) {
    const auto all = read<Seen>(defaults, kSeen);
    const auto* sections = entry(all, lessonId);
    return sections && holds(*sections, rawValue(section));
}

void markIntroSeen(LessonSectionType section, std::string_view lessonId, UserDefaults& defaults) {
    auto all = read<Seen>(defaults, kSeen);
    const auto* sections = entry(all, lessonId);
    // A lesson seen for the first time starts from an empty list. A section already in the list
    // gives no new list, so a repeated call writes nothing.
    if (auto list = appended(sections ? *sections : Strings{}, rawValue(section))) {
        all.insert_or_assign(std::string(lessonId), std::move(*list));
        defaults.set(kSeen, all);
    }
}

bool hasSeenWelcomeIntro(LessonSectionType section, UserDefaults& defaults) {
    return holds(read<Strings>(defaults, kWelcome), rawValue(section));
}

void markWelcomeIntroSeen(LessonSectionType section, UserDefaults& defaults) {
    if (auto list = appended(read<Strings>(defaults, kWelcome), rawValue(section))) defaults.set(kWelcome, *list);
}

}  // namespace LessonIntroVideoSeenTracker

namespace SplitHubStateTracker {

namespace {
constexpr auto kPodcastMode = UserDefaultsKey::splitHubPodcastModeLessonIds;
constexpr auto kLastViewed = UserDefaultsKey::splitHubLastViewedPartIds;
}  // namespace

bool isPodcastMode(std::string_view lessonId, UserDefaults& defaults) {
    return holds(read<Strings>(defaults, kPodcastMode), lessonId);
}

void setPodcastMode(bool enabled, std::string_view lessonId, UserDefaults& defaults) {
    auto lessons = read<Strings>(defaults, kPodcastMode);
    // Leaves when the list already says what is asked. Past this line, enabling means that the
    // lesson is absent, so adding it makes no duplicate, and disabling means that it is present.
    if (holds(lessons, lessonId) == enabled) return;
    if (enabled) lessons.emplace_back(lessonId);
    else std::erase(lessons, lessonId);
    defaults.set(kPodcastMode, lessons);
}

std::optional<std::string> lastViewedPartId(std::string_view lessonId, UserDefaults& defaults) {
    return text(defaults, kLastViewed, lessonId);
}

void setLastViewedPartId(std::string_view partId, std::string_view lessonId, UserDefaults& defaults) {
    // setText takes the lesson id before the text, the reverse of this function's parameters. Both
    // are string views, so the compiler would accept them swapped and store the lesson under the
    // part.
    setText(defaults, kLastViewed, lessonId, partId);
}

}  // namespace SplitHubStateTracker
