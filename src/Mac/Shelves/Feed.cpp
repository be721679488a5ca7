/*
 * Takes a server response apart into lessons held in server order and by id, then answers the
 * shelves' questions from that state. Applying a response replaces the lessons, filters, orderings
 * and shelf layout together, and then drops selections the new filters no longer offer. A query on
 * the ordered feed builds a key from the selections, finds the list of ids under that key and
 * turns the ids into shared lessons through the index. Local changes put a fresh copy of a lesson
 * into the index and the list, because some queries read one and some the other.
 */
#include "Mac/Shelves/Feed.hpp"

#include <algorithm>

using API::Lessons::FeedFilterDefinition;
using API::Lessons::LessonsFeedResponse;

// ---- Display items

std::vector<FeedDisplayItem> FeedDisplayItem::items(const std::vector<LessonRef>& lessons) {
    // Only direct neighbours join: lessons of groups g, g, none, g give a stack of two, a single,
    // and another single for the last g.
    std::vector<FeedDisplayItem> result;
    std::vector<LessonRef> pending;
    const auto close = [&] {
        if (!pending.empty()) result.push_back(FeedDisplayItem(std::move(pending)));
        // A moved-from vector has no guaranteed content, so it is emptied before the next run is
        // gathered in it.
        pending.clear();
    };
    for (const LessonRef& lesson : lessons) {
        if (!lesson->videoGroupId) {
            // The run before this single has to go out first, or the items would leave the order
            // of the lessons.
            close();
            result.push_back(FeedDisplayItem({lesson}));
        } else if (!pending.empty() && pending.back()->videoGroupId == lesson->videoGroupId) {
            pending.push_back(lesson);
        } else {
            close();
            pending.push_back(lesson);
        }
    }
    // The last run has no lesson after it to close it.
    close();
    return result;
}

const LessonRef& FeedDisplayItem::primaryLesson() const {
    for (const LessonRef& lesson : lessons_)
        if (!lesson->isCompleted) return lesson;
    // Reached when all parts are done. There is always a first lesson, since items() never makes
    // an item from an empty run.
    return lessons_.front();
}

// ---- The applied response

LessonRef Feed::lesson(const std::string& id) const {
    const auto found = lessonsById_.find(id);
    // Null stands for an unknown id, so callers test the result before using it.
    return found == lessonsById_.end() ? nullptr : found->second;
}

bool Feed::sameLessons(const std::vector<TutorLesson>& a, const std::vector<LessonRef>& b) {
    // Equal sizes let the loop index both lists with one counter.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i]->id || a[i].isCompleted != b[i]->isCompleted) return false;
    return true;
}

bool Feed::showsTheSameAs(const LessonsFeedResponse& response) const {
    return response.orderings == orderings_ && response.shelves == shelves_ &&
           response.difficultySelector == difficultySelector_ && sameLessons(response.lessons, lessons_);
}

bool Feed::apply(LessonsFeedResponse response) {
    std::vector<LessonRef> lessons;
    lessons.reserve(response.lessons.size());
    // Lessons are moved out of the response, which is why its list is not read again below.
    for (TutorLesson& lesson : response.lessons) lessons.push_back(std::make_shared<const TutorLesson>(std::move(lesson)));
    // The index is built from the new list before any member changes, so both hold the same lesson
    // objects.
    std::unordered_map<std::string, LessonRef> byId;
    byId.reserve(lessons.size());
    for (const LessonRef& lesson : lessons) byId.insert_or_assign(lesson->id, lesson);  // the later wins
    lessons_ = std::move(lessons);
    lessonsById_ = std::move(byId);
    filters_ = std::move(response.filters);
    difficultySelector_ = std::move(response.difficultySelector);
    orderings_ = std::move(response.orderings);
    shelves_ = std::move(response.shelves);
    lastWorkedLessonId_ = std::move(response.lastWorkedLessonId);
    if (response.config) resumeAfterDays_ = response.config->resumeAfterDays;
    // This has to follow the new filters, because selections are checked against the options
    // stored above.
    return pruneSelections();
}

std::vector<std::string> Feed::publishedIds() const {
    std::vector<std::string> published;
    for (const LessonRef& lesson : lessons_)
        if (!lesson->isDraft) published.push_back(lesson->id);
    return published;
}

// ---- Filter selections

namespace {

bool filterOffers(const FeedFilterDefinition& filter, const std::string& value) {
    return std::any_of(filter.options.begin(), filter.options.end(),
                       [&](const auto& option) { return option.value == value; });
}

template <class ValueOf>
std::string selectionKeyOf(const std::vector<FeedFilterDefinition>& filters, ValueOf valueOf) {
    // Orderings are found by the exact text, so the order of the filters matters. Filters tutor
    // and level with values all and hard give "tutor=all&level=hard"; no filters give an empty
    // key.
    std::string key;
    for (std::size_t i = 0; i < filters.size(); ++i) {
        if (i > 0) key += '&';
        key += filters[i].id + "=" + valueOf(filters[i]);
    }
    return key;
}

}  // namespace

// The walk goes over the filters, not the selections: a selection whose filter is missing from
// this feed is kept, and counts again if that filter returns.
bool Feed::pruneSelections() {
    bool changed = false;
    for (const FeedFilterDefinition& filter : filters_) {
        const auto found = selections_.find(filter.id);
        if (found == selections_.end() || filterOffers(filter, found->second)) continue;
        selections_.erase(found);
        changed = true;
    }
    return changed;
}

// setSelection stores a value unchecked, so the options are checked here as well, and a value not
// on offer reads as the default.
std::string Feed::selectedValue(const FeedFilterDefinition& filter) const {
    const auto found = selections_.find(filter.id);
    if (found != selections_.end() && filterOffers(filter, found->second)) return found->second;
    return filter.defaultValue;
}

std::string Feed::selectionKey() const {
    return selectionKeyOf(filters_, [this](const FeedFilterDefinition& filter) { return selectedValue(filter); });
}

std::string Feed::defaultSelectionKey() const {
    return selectionKeyOf(filters_, [](const FeedFilterDefinition& filter) { return filter.defaultValue; });
}

std::vector<LessonRef> Feed::orderedLessons() const {
    const std::vector<std::string>* ids = nullptr;
    if (auto found = orderings_.find(selectionKey()); found != orderings_.end()) ids = &found->second;
    else if (auto fallback = orderings_.find(defaultSelectionKey()); fallback != orderings_.end())
        ids = &fallback->second;
    // Without either ordering, the server's order of ids; every id is still looked up, so a
    // lesson listed twice under one id shows as the later of them wherever the id occurs.
    std::vector<std::string> serverOrder;
    if (!ids) {
        serverOrder.reserve(lessons_.size());
        for (const LessonRef& lesson : lessons_) serverOrder.push_back(lesson->id);
        // The list is declared outside this block so that the pointer is still valid when resolve
        // reads it.
        ids = &serverOrder;
    }
    return resolve(*ids);
}

const FeedFilterDefinition* Feed::tutorFilter() const {
    for (const FeedFilterDefinition& filter : filters_)
        if (filter.id == tutorFilterId) return &filter;
    return nullptr;
}

std::optional<std::string> Feed::selectedTutorId() const {
    const FeedFilterDefinition* filter = tutorFilter();
    if (!filter) return std::nullopt;
    std::string value = selectedValue(*filter);
    // The "all" option means that no single tutor is chosen, which callers see the same way as a
    // feed without a tutor filter.
    if (value == "all") return std::nullopt;
    return value;
}

// Options carry only ids, so a tutor with no lesson in the feed cannot be resolved and is left
// out.
std::vector<Tutor> Feed::filterTutors() const {
    const FeedFilterDefinition* filter = tutorFilter();
    if (!filter) return {};
    std::vector<std::string> ids;
    for (const auto& option : filter->options)
        if (option.value != "all") ids.push_back(option.value);
    return resolveTutors(ids);
}

// The feed's lessons are entered before the extra tutors, so extras only fill in ids the feed
// lacks. The map points into both sources and lives only for this call; the result holds copies,
// in the order of the ids.
std::vector<Tutor> Feed::resolveTutors(const std::vector<std::string>& ids, const std::vector<Tutor>& extra) const {
    std::unordered_map<std::string, const Tutor*> byId;
    for (const LessonRef& lesson : lessons_)
        if (lesson->tutor) byId.emplace(lesson->tutor->id, &*lesson->tutor);  // the first wins
    for (const Tutor& tutor : extra) byId.emplace(tutor.id, &tutor);
    std::vector<Tutor> result;
    for (const std::string& id : ids)
        if (auto found = byId.find(id); found != byId.end()) result.push_back(*found->second);
    return result;
}

std::vector<std::string> Feed::tutorRowIds() const { return shelves_ ? shelves_->tutorRow : std::vector<std::string>{}; }

// ---- New and unseen lessons

std::set<std::string> Feed::newIds(const std::vector<std::string>& published,
                                   const std::optional<std::set<std::string>>& seen) {
    std::set<std::string> fresh;
    if (!seen) return fresh;  // the first run: everything there is now counts as seen
    // Published a, b, c against a seen set of a gives b and c. A seen set that is present but
    // empty makes all of them new, unlike an absent one.
    for (const std::string& id : published)
        if (!seen->count(id)) fresh.insert(id);
    return fresh;
}

void Feed::setNewLessonIds(std::set<std::string> ids) {
    // The copy has to come before the move, which may leave ids empty.
    newLessonIds_ = ids;
    unseenLessonIds_ = std::move(ids);
}

// ---- Shelves

std::vector<LessonRef> Feed::resolve(const std::vector<std::string>& ids) const {
    // Order and repeats of the ids are kept, while ids without a lesson are skipped, so the result
    // can be shorter than the input.
    std::vector<LessonRef> result;
    result.reserve(ids.size());
    for (const std::string& id : ids)
        if (LessonRef found = lesson(id)) result.push_back(std::move(found));
    return result;
}

std::vector<LessonRef> Feed::heroLessons() const { return shelves_ ? resolve(shelves_->hero) : std::vector<LessonRef>{}; }

std::vector<LessonRef> Feed::recentLessons() const {
    return shelves_ ? resolve(shelves_->recent) : std::vector<LessonRef>{};
}

std::vector<LessonRef> Feed::newLessons(const std::optional<std::string>& tutorId) const {
    // Without a shelf layout the ordered feed stands in, and the result then follows the filter
    // selections.
    if (!shelves_) return orderedLessons();
    std::vector<LessonRef> lessons = resolve(shelves_->new_);
    if (tutorId)
        std::erase_if(lessons, [&](const LessonRef& lesson) { return !lesson->tutor || lesson->tutor->id != *tutorId; });
    return lessons;
}

std::optional<HeroTag> Feed::heroTag(const std::string& lessonId) const {
    if (!shelves_ || !shelves_->heroTags) return std::nullopt;
    const auto found = shelves_->heroTags->find(lessonId);
    if (found == shelves_->heroTags->end()) return std::nullopt;
    return heroTagFromRawValue(found->second);
}

// A group whose first part is done and whose second is open takes one row, showing the second
// part.
std::vector<LessonRef> Feed::newDisplayLessons() const {
    std::vector<LessonRef> result;
    for (const FeedDisplayItem& item : FeedDisplayItem::items(newLessons())) result.push_back(item.primaryLesson());
    return result;
}

// ---- Fetching ahead

TutorLesson Feed::mergedFullLesson(const TutorLesson& full) const {
    // The full lesson is the base, and a lesson the feed does not hold comes back unchanged.
    TutorLesson merged = full;
    const LessonRef feed = lesson(full.id);
    if (!feed) return merged;
    if (!merged.lessonProgress) {
        merged.lessonProgress = feed->lessonProgress;
    } else {
        // The sections are joined without repeats, the full lesson's first: A, B with B, C gives
        // A, B, C. Other progress fields stay as the full lesson has them.
        std::vector<LessonSectionType> sections;
        const auto add = [&](LessonSectionType section) {
            if (std::find(sections.begin(), sections.end(), section) == sections.end()) sections.push_back(section);
        };
        for (LessonSectionType section : merged.lessonProgress->completedSections) add(section);
        if (feed->lessonProgress)
            for (LessonSectionType section : feed->lessonProgress->completedSections) add(section);
        merged.lessonProgress->completedSections = std::move(sections);
    }
    // Completion in either copy is enough, so merging never reopens a finished lesson.
    merged.isCompleted = merged.isCompleted || feed->isCompleted;
    return merged;
}

std::vector<LessonRef> Feed::thumbnailWindowAfter(std::int64_t position) const {
    const std::vector<LessonRef> ordered = orderedLessons();
    const std::int64_t start = position + 1;
    // Position -1 starts at the first lesson. This check also keeps the iterators below within the
    // list.
    if (start < 0 || start >= std::int64_t(ordered.size())) return {};
    // With ten lessons and position 4 the window starts at 5 and ends at min(10, 13), which gives
    // five lessons.
    const std::int64_t end = std::min<std::int64_t>(std::int64_t(ordered.size()), start + std::int64_t(kThumbnailWindow));
    return std::vector<LessonRef>(ordered.begin() + start, ordered.begin() + end);
}

// ---- The learner's place in the feed

std::vector<LessonRef> Feed::unseenLessonsBefore(const std::optional<std::string>& id) const {
    if (!id) return {};
    const std::vector<LessonRef> ordered = orderedLessons();
    const auto at = std::find_if(ordered.begin(), ordered.end(), [&](const LessonRef& l) { return l->id == *id; });
    // A lesson that the current ordering leaves out has no place to count from, so the answer is
    // empty rather than all unseen lessons.
    if (at == ordered.end()) return {};
    std::vector<LessonRef> result;
    for (auto it = ordered.begin(); it != at; ++it)
        if (unseenLessonIds_.count((*it)->id)) result.push_back(*it);
    return result;
}

std::size_t Feed::unseenCountBefore(const std::optional<std::string>& id) const { return unseenLessonsBefore(id).size(); }

std::vector<Tutor> Feed::unseenTutorsBefore(const std::optional<std::string>& id, std::int64_t limit) const {
    std::vector<Tutor> result;
    std::set<std::string> met;
    for (const LessonRef& lesson : unseenLessonsBefore(id)) {
        if (!lesson->tutor) continue;
        // A tutor is listed once, at the place of their earliest unseen lesson.
        if (!met.insert(lesson->tutor->id).second) continue;
        result.push_back(*lesson->tutor);
        if (std::int64_t(result.size()) >= limit) break;
    }
    return result;
}

std::set<std::string> Feed::tutorIdsWithUnseenNewLessons() const {
    if (!shelves_) return {};
    std::set<std::string> result;
    std::set<std::string> met;
    for (const FeedDisplayItem& item : FeedDisplayItem::items(resolve(shelves_->new_))) {
        const LessonRef& primary = item.primaryLesson();
        // A lesson without its tutor's details is still keyed by the tutor id it carries.
        const std::string key = primary->tutor ? primary->tutor->id : primary->tutorId;
        // Only a tutor's first item on the shelf decides. If that one is seen and a later one is
        // not, the tutor is not included.
        if (!met.insert(key).second) continue;
        if (unseenLessonIds_.count(primary->id)) result.insert(key);
    }
    return result;
}

bool Feed::isPastResumeWindow(std::optional<std::chrono::system_clock::time_point> last,
                              std::chrono::system_clock::time_point now) const {
    if (!last) return false;
    const double elapsed = std::chrono::duration<double>(now - *last).count();
    // Fractions of a day count and the exact limit is already past: three days are 259200 seconds.
    // A last time later than now gives a negative span.
    return elapsed >= double(resumeAfterDays_) * 86400.0;
}

std::optional<std::string> Feed::resumeLessonId() const {
    if (!lastWorkedLessonId_) return std::nullopt;
    // The lesson has to be in the current ordering, so one hidden by the filters is not offered
    // for resuming.
    for (const LessonRef& lesson : orderedLessons())
        if (lesson->id == *lastWorkedLessonId_) return lastWorkedLessonId_;
    return std::nullopt;
}

std::optional<std::string> Feed::nextLessonId(const std::optional<std::string>& anchor) const {
    const std::vector<LessonRef> ordered = orderedLessons();
    if (ordered.empty()) return std::nullopt;
    // An absent or unknown anchor counts as the first lesson.
    std::size_t position = 0;
    if (anchor) {
        const auto at = std::find_if(ordered.begin(), ordered.end(), [&](const LessonRef& l) { return l->id == *anchor; });
        if (at != ordered.end()) position = std::size_t(at - ordered.begin());
    }
    // Nothing is suggested while a lesson up to and including the anchor is open. With done, done,
    // done, open and the anchor at index 1, the search passes index 2 and returns the lesson at
    // index 3.
    for (std::size_t i = 0; i <= position; ++i)
        if (!ordered[i]->isCompleted) return std::nullopt;
    for (std::size_t i = position + 1; i < ordered.size(); ++i)
        if (!ordered[i]->isCompleted) return ordered[i]->id;
    return std::nullopt;
}

std::vector<LessonRef> Feed::lessonsInGroup(const TutorLesson& lesson) const {
    if (!lesson.videoGroupId) return {};
    std::vector<LessonRef> group;
    // The walk uses the whole feed and not the ordering, so filters do not hide parts of a group.
    for (const LessonRef& candidate : lessons_)
        if (candidate->videoGroupId == lesson.videoGroupId && !candidate->isDraft) group.push_back(candidate);
    // Parts without an index sort as 0, and the stable sort keeps equal indexes in server order.
    std::stable_sort(group.begin(), group.end(), [](const LessonRef& a, const LessonRef& b) {
        return a->groupIndex.value_or(0) < b->groupIndex.value_or(0);
    });
    return group;
}

std::optional<std::int64_t> Feed::completedPartsCount(const TutorLesson& lesson) const {
    // Absent means the lesson belongs to no group, while 0 means that no part of its group is
    // done.
    if (!lesson.videoGroupId) return std::nullopt;
    const std::vector<LessonRef> group = lessonsInGroup(lesson);
    return std::int64_t(std::count_if(group.begin(), group.end(), [](const LessonRef& l) { return l->isCompleted; }));
}

// ---- Local changes

void Feed::upsertLesson(TutorLesson lesson) {
    if (const LessonRef stored = this->lesson(lesson.id)) {
        // Each group field is filled in separately, so a copy that lacks them does not fall out of
        // its stack.
        if (!lesson.videoGroupId) lesson.videoGroupId = stored->videoGroupId;
        if (!lesson.groupIndex) lesson.groupIndex = stored->groupIndex;
        if (!lesson.groupCount) lesson.groupCount = stored->groupCount;
    }
    // Stored lessons are constant and shared, so a new object takes the old one's place, and lists
    // handed out earlier keep the old copy.
    auto updated = std::make_shared<const TutorLesson>(std::move(lesson));
    lessonsById_.insert_or_assign(updated->id, updated);
    const auto at = std::find_if(lessons_.begin(), lessons_.end(), [&](const LessonRef& l) { return l->id == updated->id; });
    // A lesson not yet in the list gets no place there: a shelf or ordering that names its id can
    // show it, but walks over the list pass it by.
    if (at != lessons_.end()) *at = updated;
}

bool Feed::recordCompletion(const std::string& lessonId, MiniCompletionUser user) {
    const LessonRef stored = lesson(lessonId);
    if (!stored) return false;
    // The stored lesson cannot be edited in place, so a copy is changed and put back through
    // upsertLesson.
    TutorLesson copy = *stored;
    if (copy.completions) copy.completions->upsert(std::move(user));
    upsertLesson(std::move(copy));
    return true;
}
