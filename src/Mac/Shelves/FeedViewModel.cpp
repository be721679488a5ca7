#include "FeedViewModel.hpp"

#include <algorithm>
#include <unordered_set>

#include <QTimer>

#include "API/Lessons.hpp"
#include "API/Timing.hpp"
#include "Config/Process.hpp"
#include "Config/UserDefaults.hpp"
#include "Foundation/Console.hpp"
#include "Foundation/Error.hpp"
#include "Services/ImageService/ImageService.hpp"

using API::Lessons::FeedFilterDefinition;
using API::Lessons::LessonsFeedResponse;

// ---- Display items

std::vector<FeedDisplayItem> FeedDisplayItem::items(const std::vector<LessonRef>& lessons) {
    std::vector<FeedDisplayItem> result;
    std::vector<LessonRef> pending;
    const auto close = [&] {
        if (pending.size() == 1) result.push_back(single(std::move(pending.front())));
        else if (pending.size() > 1) result.push_back(stack(std::move(pending)));
        pending.clear();
    };
    for (const LessonRef& lesson : lessons) {
        if (!lesson->videoGroupId) {
            close();
            result.push_back(single(lesson));
        } else if (!pending.empty() && pending.back()->videoGroupId == lesson->videoGroupId) {
            pending.push_back(lesson);
        } else {
            close();
            pending.push_back(lesson);
        }
    }
    close();
    return result;
}

const LessonRef& FeedDisplayItem::primaryLesson() const {
    for (const LessonRef& lesson : lessons_)
        if (!lesson->isCompleted) return lesson;
    return lessons_.front();
}

// ---- Creation

FeedViewModel::Environment FeedViewModel::Environment::standard() {
    Environment environment;
    environment.feed = [] { return API::Lessons::feed(); };
    environment.fullLesson = [](QString id) { return API::Lessons::fullLesson(std::move(id)); };
    environment.prefetchImages = [](std::vector<QUrl> urls) { ImageService::shared().prefetchImages(std::move(urls)); };
    environment.defaults = &UserDefaults::standard();
    return environment;
}

FeedViewModel::FeedViewModel(QObject* parent) : FeedViewModel(Environment::standard(), parent) {}

FeedViewModel::FeedViewModel(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {}

FeedViewModel::~FeedViewModel() { *alive_ = false; }

bool FeedViewModel::empty() const {
    return hasLoadedOnce_ && heroLessons().empty() && recentLessons().empty() && newLessons().empty();
}

void FeedViewModel::setIsLoading(bool value) {
    if (isLoading_ == value) return;
    isLoading_ = value;
    emit isLoadingChanged();
    emit stateChanged();
}

void FeedViewModel::setHasLoadedOnce(bool value) {
    if (hasLoadedOnce_ == value) return;
    hasLoadedOnce_ = value;
    emit hasLoadedOnceChanged();
    emit stateChanged();
}

void FeedViewModel::setLoadFailure(bool failed, QString error) {
    if (lastLoadFailed_ == failed && error_ == error) return;
    lastLoadFailed_ = failed;
    error_ = std::move(error);
    emit stateChanged();
}

// ---- Loading

void FeedViewModel::bootstrap(std::optional<LessonsFeedResponse> initial) {
    if (didBootstrap_) return;
    didBootstrap_ = true;
    selections_ = loadSelections();
    emit selectionsChanged();
    if (initial) {
        // Applied while nothing has loaded yet, so it replaces the state whole.
        apply(std::move(*initial));
        setHasLoadedOnce(true);
        return;
    }
    // The load is a task of its own, run from the event loop: bootstrap returns before it has
    // begun, so the screen first draws the model as it was made and isLoading turns true only
    // when the task runs. A model gone before then starts nothing.
    QTimer::singleShot(0, this, [this] { auto running = load(); });
}

void FeedViewModel::retry() { auto running = load(); }

QCoro::Task<void> FeedViewModel::load() {
    if (Process::runtime() == Process::Runtime::previews) co_return;
    const std::shared_ptr<bool> alive = alive_;
    const std::uint64_t started = ++loadsStarted_;
    setIsLoading(true);
    std::optional<LessonsFeedResponse> response;
    std::string failure;
    try {
        response = co_await environment_.feed();
    } catch (const std::exception& error) {
        failure = describeError(error);
    }
    if (!*alive) co_return;
    if (response) {
        // The feed is decoded away from this thread, so an earlier load can end after a later
        // one: its older feed must not replace the newer one already shown.
        if (started > newestApplied_) {
            newestApplied_ = started;
            apply(std::move(*response));
        }
        setHasLoadedOnce(true);
        setLoadFailure(false, {});
    } else {
        Console::print("FeedViewModel.load error: " + failure);
        setLoadFailure(true, QString::fromStdString(failure));
    }
    setIsLoading(false);
}

bool FeedViewModel::sameLessons(const std::vector<TutorLesson>& a, const std::vector<LessonRef>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i]->id || a[i].isCompleted != b[i]->isCompleted) return false;
    return true;
}

void FeedViewModel::apply(LessonsFeedResponse response) {
    if (hasLoadedOnce_ && response.orderings == orderings_ && response.shelves == shelves_ &&
        response.difficultySelector == difficultySelector_ && sameLessons(response.lessons, lessons_))
        return;
    std::vector<LessonRef> lessons;
    lessons.reserve(response.lessons.size());
    for (TutorLesson& lesson : response.lessons) lessons.push_back(std::make_shared<const TutorLesson>(std::move(lesson)));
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
    pruneSelections();
    std::vector<std::string> published;
    for (const LessonRef& lesson : lessons_)
        if (!lesson->isDraft) published.push_back(lesson->id);
    updateNewLessonIds(published);
    emit feedChanged();
    emit stateChanged();
    qCDebug(tavlioTiming) << "feed applied" << lessons_.size();
}

LessonRef FeedViewModel::lesson(const std::string& id) const {
    const auto found = lessonsById_.find(id);
    return found == lessonsById_.end() ? nullptr : found->second;
}

// ---- Filter selections and seen lessons

std::map<std::string, std::string> FeedViewModel::loadSelections() const {
    if (!environment_.defaults) return {};
    return environment_.defaults->dictionary<std::string>(UserDefaultsKey::feedFilterSelections).value_or(
        std::map<std::string, std::string>{});
}

void FeedViewModel::saveSelections(const std::map<std::string, std::string>& selections) {
    if (environment_.defaults) environment_.defaults->set(UserDefaultsKey::feedFilterSelections, selections);
}

void FeedViewModel::setSelection(const std::string& value, const std::string& filterId) {
    selections_[filterId] = value;
    emit selectionsChanged();
    saveSelections(selections_);
}

namespace {

bool hasOption(const FeedFilterDefinition& filter, const std::string& value) {
    return std::any_of(filter.options.begin(), filter.options.end(),
                       [&](const auto& option) { return option.value == value; });
}

}  // namespace

void FeedViewModel::pruneSelections() {
    bool changed = false;
    for (const FeedFilterDefinition& filter : filters_) {
        const auto found = selections_.find(filter.id);
        if (found == selections_.end() || hasOption(filter, found->second)) continue;
        selections_.erase(found);
        changed = true;
    }
    if (changed) emit selectionsChanged();
}

std::string FeedViewModel::selectedValue(const FeedFilterDefinition& filter) const {
    const auto found = selections_.find(filter.id);
    if (found != selections_.end() && hasOption(filter, found->second)) return found->second;
    return filter.defaultValue;
}

namespace {

// "id=value" per filter, in the filters' order, joined by "&"; nothing is escaped.
template <class ValueOf>
std::string joinedKey(const std::vector<FeedFilterDefinition>& filters, ValueOf valueOf) {
    std::string key;
    for (std::size_t i = 0; i < filters.size(); ++i) {
        if (i > 0) key += '&';
        key += filters[i].id + "=" + valueOf(filters[i]);
    }
    return key;
}

}  // namespace

std::string FeedViewModel::selectionKey() const {
    return joinedKey(filters_, [this](const FeedFilterDefinition& filter) { return selectedValue(filter); });
}

std::string FeedViewModel::defaultSelectionKey() const {
    return joinedKey(filters_, [](const FeedFilterDefinition& filter) { return filter.defaultValue; });
}

std::vector<LessonRef> FeedViewModel::orderedLessons() const {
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
        ids = &serverOrder;
    }
    std::vector<LessonRef> result;
    result.reserve(ids->size());
    for (const std::string& id : *ids)
        if (LessonRef found = lesson(id)) result.push_back(std::move(found));
    return result;
}

void FeedViewModel::updateNewLessonIds(const std::vector<std::string>& ids) {
    if (ids.empty()) return;
    const std::optional<std::set<std::string>> seen = loadSeenLessonIds();
    if (!seen) {
        // The first run: everything there is now counts as seen.
        saveSeenLessonIds(std::set<std::string>(ids.begin(), ids.end()));
        newLessonIds_.clear();
        unseenLessonIds_.clear();
    } else {
        std::set<std::string> fresh;
        for (const std::string& id : ids)
            if (!seen->count(id)) fresh.insert(id);
        newLessonIds_ = fresh;
        unseenLessonIds_ = std::move(fresh);
    }
    emit newLessonIdsChanged();
}

std::optional<std::set<std::string>> FeedViewModel::loadSeenLessonIds() const {
    if (!environment_.defaults) return std::nullopt;
    const auto stored = environment_.defaults->stringArray(UserDefaultsKey::seenFeedLessonIds);
    if (!stored) return std::nullopt;
    return std::set<std::string>(stored->begin(), stored->end());
}

void FeedViewModel::saveSeenLessonIds(const std::set<std::string>& ids) {
    if (environment_.defaults)
        environment_.defaults->set(UserDefaultsKey::seenFeedLessonIds, std::vector<std::string>(ids.begin(), ids.end()));
}

void FeedViewModel::markSeen(const std::string& id) {
    if (!unseenLessonIds_.erase(id)) return;
    emit newLessonIdsChanged();
    std::set<std::string> seen = loadSeenLessonIds().value_or(std::set<std::string>{});
    seen.insert(id);
    saveSeenLessonIds(seen);
}

const FeedFilterDefinition* FeedViewModel::tutorFilter() const {
    for (const FeedFilterDefinition& filter : filters_)
        if (filter.id == tutorFilterId) return &filter;
    return nullptr;
}

std::optional<std::string> FeedViewModel::selectedTutorId() const {
    const FeedFilterDefinition* filter = tutorFilter();
    if (!filter) return std::nullopt;
    std::string value = selectedValue(*filter);
    if (value == "all") return std::nullopt;
    return value;
}

std::vector<Tutor> FeedViewModel::filterTutors() const {
    const FeedFilterDefinition* filter = tutorFilter();
    if (!filter) return {};
    std::vector<std::string> ids;
    for (const auto& option : filter->options)
        if (option.value != "all") ids.push_back(option.value);
    return resolveTutors(ids);
}

std::vector<Tutor> FeedViewModel::resolveTutors(const std::vector<std::string>& ids, const std::vector<Tutor>& extra) const {
    std::unordered_map<std::string, const Tutor*> byId;
    for (const LessonRef& lesson : lessons_)
        if (lesson->tutor) byId.emplace(lesson->tutor->id, &*lesson->tutor);  // the first wins
    for (const Tutor& tutor : extra) byId.emplace(tutor.id, &tutor);
    std::vector<Tutor> result;
    for (const std::string& id : ids)
        if (auto found = byId.find(id); found != byId.end()) result.push_back(*found->second);
    return result;
}

std::vector<std::string> FeedViewModel::tutorRowIds() const { return shelves_ ? shelves_->tutorRow : std::vector<std::string>{}; }

// ---- Shelves

namespace {

std::vector<LessonRef> resolve(const FeedViewModel& model, const std::vector<std::string>& ids) {
    std::vector<LessonRef> result;
    result.reserve(ids.size());
    for (const std::string& id : ids)
        if (LessonRef found = model.lesson(id)) result.push_back(std::move(found));
    return result;
}

}  // namespace

std::vector<LessonRef> FeedViewModel::heroLessons() const { return shelves_ ? resolve(*this, shelves_->hero) : std::vector<LessonRef>{}; }

std::vector<LessonRef> FeedViewModel::recentLessons() const {
    return shelves_ ? resolve(*this, shelves_->recent) : std::vector<LessonRef>{};
}

std::vector<LessonRef> FeedViewModel::newLessons(const std::optional<std::string>& tutorId) const {
    if (!shelves_) return orderedLessons();
    std::vector<LessonRef> lessons = resolve(*this, shelves_->new_);
    if (tutorId)
        std::erase_if(lessons, [&](const LessonRef& lesson) { return !lesson->tutor || lesson->tutor->id != *tutorId; });
    return lessons;
}

std::optional<HeroTag> FeedViewModel::heroTag(const std::string& lessonId) const {
    if (!shelves_ || !shelves_->heroTags) return std::nullopt;
    const auto found = shelves_->heroTags->find(lessonId);
    if (found == shelves_->heroTags->end()) return std::nullopt;
    return heroTagFromRawValue(found->second);
}

std::vector<LessonRef> FeedViewModel::newDisplayLessons() const {
    std::vector<LessonRef> result;
    for (const FeedDisplayItem& item : FeedDisplayItem::items(newLessons())) result.push_back(item.primaryLesson());
    return result;
}

// ---- Fetching ahead

void FeedViewModel::prefetchFullLesson(const std::string& id) {
    if (Process::runtime() == Process::Runtime::previews) return;
    if (fullLessons_.count(id) || prefetchingIds_.count(id)) return;
    prefetchingIds_.insert(id);
    emit prefetchingIdsChanged();
    auto running = fetchFullLesson(id);
}

QCoro::Task<void> FeedViewModel::fetchFullLesson(std::string id) {
    const std::shared_ptr<bool> alive = alive_;
    std::optional<TutorLesson> fetched;
    try {
        fetched = co_await environment_.fullLesson(QString::fromStdString(id));
    } catch (const std::exception&) {
        // Fetching ahead is a favour: a failure leaves the next attempt free to try again.
    }
    if (!*alive) co_return;
    if (fetched) {
        fullLessons_.emplace(id, std::make_shared<const TutorLesson>(std::move(*fetched)));
        emit fullLessonsChanged();
    }
    prefetchingIds_.erase(id);
    emit prefetchingIdsChanged();
}

std::optional<TutorLesson> FeedViewModel::mergedFullLesson(const std::string& id) const {
    const auto full = fullLessons_.find(id);
    if (full == fullLessons_.end()) return std::nullopt;
    TutorLesson merged = *full->second;
    const LessonRef feed = lesson(id);
    if (!feed) return merged;
    if (!merged.lessonProgress) {
        merged.lessonProgress = feed->lessonProgress;
    } else {
        std::vector<LessonSectionType> sections;
        const auto add = [&](LessonSectionType section) {
            if (std::find(sections.begin(), sections.end(), section) == sections.end()) sections.push_back(section);
        };
        for (LessonSectionType section : merged.lessonProgress->completedSections) add(section);
        if (feed->lessonProgress)
            for (LessonSectionType section : feed->lessonProgress->completedSections) add(section);
        merged.lessonProgress->completedSections = std::move(sections);
    }
    merged.isCompleted = merged.isCompleted || feed->isCompleted;
    return merged;
}

void FeedViewModel::prefetchThumbnailsAfter(std::int64_t position) {
    const std::vector<LessonRef> ordered = orderedLessons();
    const std::int64_t start = position + 1;
    if (start < 0 || start >= std::int64_t(ordered.size())) return;
    const std::int64_t end = std::min<std::int64_t>(std::int64_t(ordered.size()), start + std::int64_t(kThumbnailWindow));
    prefetchThumbnails(std::vector<LessonRef>(ordered.begin() + start, ordered.begin() + end));
}

void FeedViewModel::prefetchThumbnails(const std::vector<LessonRef>& lessons) {
    if (Process::runtime() == Process::Runtime::previews) return;
    std::vector<QUrl> urls;
    for (const LessonRef& lesson : lessons) {
        const std::optional<URL> thumbnail = lesson->content.thumbnailURL();
        if (!thumbnail) continue;
        std::string text = thumbnail->absoluteString();
        if (!prefetchedThumbnailUrls_.insert(text).second) continue;
        urls.emplace_back(QString::fromStdString(text));
    }
    if (!urls.empty() && environment_.prefetchImages) environment_.prefetchImages(std::move(urls));
}

// ---- The learner's place in the feed

std::vector<LessonRef> FeedViewModel::unseenLessonsBefore(const std::optional<std::string>& id) const {
    if (!id) return {};
    const std::vector<LessonRef> ordered = orderedLessons();
    const auto at = std::find_if(ordered.begin(), ordered.end(), [&](const LessonRef& l) { return l->id == *id; });
    if (at == ordered.end()) return {};
    std::vector<LessonRef> result;
    for (auto it = ordered.begin(); it != at; ++it)
        if (unseenLessonIds_.count((*it)->id)) result.push_back(*it);
    return result;
}

std::size_t FeedViewModel::unseenCountBefore(const std::optional<std::string>& id) const {
    return unseenLessonsBefore(id).size();
}

std::vector<Tutor> FeedViewModel::unseenTutorsBefore(const std::optional<std::string>& id, std::int64_t limit) const {
    std::vector<Tutor> result;
    std::set<std::string> met;
    for (const LessonRef& lesson : unseenLessonsBefore(id)) {
        if (!lesson->tutor) continue;
        if (!met.insert(lesson->tutor->id).second) continue;
        result.push_back(*lesson->tutor);
        if (std::int64_t(result.size()) >= limit) break;
    }
    return result;
}

std::set<std::string> FeedViewModel::tutorIdsWithUnseenNewLessons() const {
    if (!shelves_) return {};
    std::set<std::string> result;
    std::set<std::string> met;
    for (const FeedDisplayItem& item : FeedDisplayItem::items(resolve(*this, shelves_->new_))) {
        const LessonRef& primary = item.primaryLesson();
        const std::string key = primary->tutor ? primary->tutor->id : primary->tutorId;
        if (!met.insert(key).second) continue;
        if (unseenLessonIds_.count(primary->id)) result.insert(key);
    }
    return result;
}

bool FeedViewModel::isPastResumeWindow(std::optional<std::chrono::system_clock::time_point> last,
                                       std::chrono::system_clock::time_point now) const {
    if (!last) return false;
    const double elapsed = std::chrono::duration<double>(now - *last).count();
    return elapsed >= double(resumeAfterDays_) * 86400.0;
}

std::optional<std::string> FeedViewModel::resumeLessonId() const {
    if (!lastWorkedLessonId_) return std::nullopt;
    for (const LessonRef& lesson : orderedLessons())
        if (lesson->id == *lastWorkedLessonId_) return lastWorkedLessonId_;
    return std::nullopt;
}

std::optional<std::string> FeedViewModel::nextLessonId(const std::optional<std::string>& anchor) const {
    const std::vector<LessonRef> ordered = orderedLessons();
    if (ordered.empty()) return std::nullopt;
    std::size_t position = 0;
    if (anchor) {
        const auto at = std::find_if(ordered.begin(), ordered.end(), [&](const LessonRef& l) { return l->id == *anchor; });
        if (at != ordered.end()) position = std::size_t(at - ordered.begin());
    }
    for (std::size_t i = 0; i <= position; ++i)
        if (!ordered[i]->isCompleted) return std::nullopt;
    for (std::size_t i = position + 1; i < ordered.size(); ++i)
        if (!ordered[i]->isCompleted) return ordered[i]->id;
    return std::nullopt;
}

std::vector<LessonRef> FeedViewModel::lessonsInGroup(const TutorLesson& lesson) const {
    if (!lesson.videoGroupId) return {};
    std::vector<LessonRef> group;
    for (const LessonRef& candidate : lessons_)
        if (candidate->videoGroupId == lesson.videoGroupId && !candidate->isDraft) group.push_back(candidate);
    std::stable_sort(group.begin(), group.end(), [](const LessonRef& a, const LessonRef& b) {
        return a->groupIndex.value_or(0) < b->groupIndex.value_or(0);
    });
    return group;
}

std::optional<std::int64_t> FeedViewModel::completedPartsCount(const TutorLesson& lesson) const {
    if (!lesson.videoGroupId) return std::nullopt;
    const std::vector<LessonRef> group = lessonsInGroup(lesson);
    return std::int64_t(std::count_if(group.begin(), group.end(), [](const LessonRef& l) { return l->isCompleted; }));
}

void FeedViewModel::upsertLesson(TutorLesson lesson) {
    if (const LessonRef stored = this->lesson(lesson.id)) {
        if (!lesson.videoGroupId) lesson.videoGroupId = stored->videoGroupId;
        if (!lesson.groupIndex) lesson.groupIndex = stored->groupIndex;
        if (!lesson.groupCount) lesson.groupCount = stored->groupCount;
    }
    auto updated = std::make_shared<const TutorLesson>(std::move(lesson));
    lessonsById_.insert_or_assign(updated->id, updated);
    const auto at = std::find_if(lessons_.begin(), lessons_.end(), [&](const LessonRef& l) { return l->id == updated->id; });
    if (at != lessons_.end()) *at = updated;
    emit feedChanged();
}

void FeedViewModel::recordCompletion(const std::string& lessonId, MiniCompletionUser user) {
    const LessonRef stored = lesson(lessonId);
    if (!stored) return;
    TutorLesson copy = *stored;
    if (copy.completions) copy.completions->upsert(std::move(user));
    upsertLesson(std::move(copy));
}

#include "moc_FeedViewModel.cpp"
