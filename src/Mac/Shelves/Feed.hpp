#pragma once

// The lessons feed as the shelves read it, a plain value: the last response taken apart (the
// lessons once, indexed by id; filters, orderings, the shelf layout), the learner's filter
// selections and the new and unseen lesson ids, and every rule the shelves and the learner's
// place in the feed follow, as const queries. It loads nothing, stores nothing and tells no one:
// the feed's view model does that around one of these.
//
// Lessons are held once, shared between the list in server order and the index by id, so a
// feed of thousands of lessons is not copied for its index or for a shelf.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Models/Lessons/LessonsFeed.hpp"
#include "Models/Lessons/TutorLesson.hpp"

using LessonRef = std::shared_ptr<const TutorLesson>;

// One place in a list of lessons: a lesson alone, or neighbouring lessons of one video group.
class FeedDisplayItem {
public:
    // Runs of neighbours with the same present video group become one stack; the rest singles.
    static std::vector<FeedDisplayItem> items(const std::vector<LessonRef>& lessons);

    bool isStack() const { return lessons_.size() > 1; }
    const std::vector<LessonRef>& lessons() const { return lessons_; }
    // The stack's first open lesson, else its first; a single's lesson.
    const LessonRef& primaryLesson() const;
    // The first lesson's id, whichever is primary: a stack keeps its identity as its parts are done.
    const std::string& id() const { return lessons_.front()->id; }

private:
    explicit FeedDisplayItem(std::vector<LessonRef> lessons) : lessons_(std::move(lessons)) {}
    std::vector<LessonRef> lessons_;
};

class Feed {
public:
    static constexpr std::int64_t kInitialResumeAfterDays = 3;
    static constexpr std::size_t kThumbnailWindow = 8;
    static constexpr const char* tutorFilterId = "tutor";

    // ---- The applied response
    const std::vector<LessonRef>& lessons() const { return lessons_; }
    const std::unordered_map<std::string, LessonRef>& lessonsById() const { return lessonsById_; }
    const std::vector<API::Lessons::FeedFilterDefinition>& filters() const { return filters_; }
    const std::optional<API::Lessons::DifficultySelector>& difficultySelector() const { return difficultySelector_; }
    const std::map<std::string, std::vector<std::string>>& orderings() const { return orderings_; }
    const std::optional<API::Lessons::FeedShelves>& shelves() const { return shelves_; }
    const std::optional<std::string>& lastWorkedLessonId() const { return lastWorkedLessonId_; }
    std::int64_t resumeAfterDays() const { return resumeAfterDays_; }
    LessonRef lesson(const std::string& id) const;

    // Nothing the shelves show would change: the same orderings, shelves, difficulty selector
    // and lessons (ids and completion, position by position). Filters, the last lesson and the
    // configuration take no part.
    bool showsTheSameAs(const API::Lessons::LessonsFeedResponse& response) const;
    static bool sameLessons(const std::vector<TutorLesson>& a, const std::vector<LessonRef>& b);
    // Takes the response's feed in whole; the resume days change only with a configuration.
    // Selections that name no option of their filter now are dropped; answers whether any was.
    // The new and unseen ids stay for the caller to work out against the stored seen set.
    bool apply(API::Lessons::LessonsFeedResponse response);
    // The ids of the lessons that are not drafts, in server order.
    std::vector<std::string> publishedIds() const;

    // ---- Filter selections
    const std::map<std::string, std::string>& selections() const { return selections_; }
    void setSelections(std::map<std::string, std::string> selections) { selections_ = std::move(selections); }
    void setSelection(const std::string& value, const std::string& filterId) { selections_[filterId] = value; }
    // Drops the selections that name no option of their filter; answers whether any went.
    bool pruneSelections();
    std::string selectedValue(const API::Lessons::FeedFilterDefinition& filter) const;
    // "id=value" per filter, in the filters' order, joined by "&"; nothing is escaped.
    std::string selectionKey() const;
    std::string defaultSelectionKey() const;
    // The ordering of the selection, else of the defaults, else the server's order of ids.
    std::vector<LessonRef> orderedLessons() const;
    const API::Lessons::FeedFilterDefinition* tutorFilter() const;
    std::optional<std::string> selectedTutorId() const;
    std::vector<Tutor> filterTutors() const;
    std::vector<Tutor> resolveTutors(const std::vector<std::string>& ids, const std::vector<Tutor>& extra = {}) const;
    std::vector<std::string> tutorRowIds() const;

    // ---- New and unseen lessons
    const std::set<std::string>& newLessonIds() const { return newLessonIds_; }
    const std::set<std::string>& unseenLessonIds() const { return unseenLessonIds_; }
    // The published ids the stored seen set lacks; none on the first run (no set stored yet).
    static std::set<std::string> newIds(const std::vector<std::string>& published,
                                        const std::optional<std::set<std::string>>& seen);
    // Both sets at once: what arrived is new, and unseen until marked seen.
    void setNewLessonIds(std::set<std::string> ids);
    // Answers whether the lesson was unseen; it stays new.
    bool markSeen(const std::string& id) { return unseenLessonIds_.erase(id) > 0; }

    // ---- Shelves
    std::vector<LessonRef> heroLessons() const;
    std::vector<LessonRef> recentLessons() const;
    std::vector<LessonRef> newLessons(const std::optional<std::string>& tutorId = std::nullopt) const;
    std::optional<HeroTag> heroTag(const std::string& lessonId) const;
    // New Releases as the screen lists it: one row per display item, its primary lesson.
    std::vector<LessonRef> newDisplayLessons() const;

    // ---- Fetching ahead
    // A full lesson with the progress and completion of the feed's copy merged in.
    TutorLesson mergedFullLesson(const TutorLesson& full) const;
    // Up to eight lessons of the ordered feed after a position.
    std::vector<LessonRef> thumbnailWindowAfter(std::int64_t position) const;

    // ---- The learner's place in the feed
    std::vector<LessonRef> unseenLessonsBefore(const std::optional<std::string>& id) const;
    std::size_t unseenCountBefore(const std::optional<std::string>& id) const;
    std::vector<Tutor> unseenTutorsBefore(const std::optional<std::string>& id, std::int64_t limit) const;
    std::set<std::string> tutorIdsWithUnseenNewLessons() const;
    bool isPastResumeWindow(std::optional<std::chrono::system_clock::time_point> last,
                            std::chrono::system_clock::time_point now) const;
    std::optional<std::string> resumeLessonId() const;
    std::optional<std::string> nextLessonId(const std::optional<std::string>& anchor) const;
    std::vector<LessonRef> lessonsInGroup(const TutorLesson& lesson) const;
    std::optional<std::int64_t> completedPartsCount(const TutorLesson& lesson) const;

    // ---- Local changes
    // Replaces the lesson of that id (keeping its video group where the new copy has none), or
    // adds it to the index.
    void upsertLesson(TutorLesson lesson);
    // Answers whether the feed holds the lesson (and so changed its copy).
    bool recordCompletion(const std::string& lessonId, MiniCompletionUser user);

private:
    std::vector<LessonRef> resolve(const std::vector<std::string>& ids) const;

    std::vector<LessonRef> lessons_;
    std::unordered_map<std::string, LessonRef> lessonsById_;
    std::vector<API::Lessons::FeedFilterDefinition> filters_;
    std::optional<API::Lessons::DifficultySelector> difficultySelector_;
    std::map<std::string, std::vector<std::string>> orderings_;
    std::optional<API::Lessons::FeedShelves> shelves_;
    std::optional<std::string> lastWorkedLessonId_;
    std::int64_t resumeAfterDays_ = kInitialResumeAfterDays;
    std::map<std::string, std::string> selections_;
    std::set<std::string> newLessonIds_;
    std::set<std::string> unseenLessonIds_;
};
