#pragma once

// The model behind the shelves screen: the last lessons feed the service returned, taken apart
// (the lessons once, indexed by id; filters, orderings, the shelf layout), the learner's filter
// choices and seen lessons (kept in user defaults, so they outlive the process), the shelves'
// queries, fetching ahead (full lessons, thumbnails) and the learner's place in the feed.
//
// Lessons are held once, shared between the list in server order and the index by id, so a
// feed of thousands of lessons is not copied for its index or for a shelf.
//
// Everything runs on the main thread. A load resumes there before it touches anything, and an
// applied response changes the state within one turn of the event loop. The feed itself is
// decoded on a worker thread, so the window stays responsive meanwhile; of loads that overlap,
// one that ends after a later one's feed was applied applies nothing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#ifndef Q_MOC_RUN  // moc cannot read the coroutine headers
#include <qcoro6/qcoro/qcorotask.h>
#endif

#include "Models/Lessons/LessonsFeed.hpp"
#include "Models/Lessons/TutorLesson.hpp"

class UserDefaults;

using LessonRef = std::shared_ptr<const TutorLesson>;

// One place in a list of lessons: a lesson alone, or neighbouring lessons of one video group.
class FeedDisplayItem {
public:
    static FeedDisplayItem single(LessonRef lesson) { return FeedDisplayItem({std::move(lesson)}); }
    static FeedDisplayItem stack(std::vector<LessonRef> lessons) { return FeedDisplayItem(std::move(lessons)); }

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

class FeedViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasLoadedOnce READ hasLoadedOnce NOTIFY hasLoadedOnceChanged)
    // The screen's states: loading until the first load has ended (also before it starts),
    // the error of a failed first load, and a loaded feed with nothing to shelve.
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY stateChanged)
    Q_PROPERTY(int lessonCount READ lessonCount NOTIFY feedChanged)

public:
    using FeedLoader = std::function<QCoro::Task<API::Lessons::LessonsFeedResponse>()>;
    using FullLessonLoader = std::function<QCoro::Task<TutorLesson>(QString lessonId)>;
    using ImagePrefetch = std::function<void(std::vector<QUrl>)>;

    // What the model reads and calls; standard() is the application's: the service's feed and
    // full lessons, the shared image service and the standard user defaults.
    struct Environment {
        FeedLoader feed;
        FullLessonLoader fullLesson;
        ImagePrefetch prefetchImages;
        UserDefaults* defaults = nullptr;
        static Environment standard();
    };

    static constexpr std::int64_t kInitialResumeAfterDays = 3;
    static constexpr std::size_t kThumbnailWindow = 8;
    static constexpr const char* tutorFilterId = "tutor";

    explicit FeedViewModel(QObject* parent = nullptr);
    FeedViewModel(Environment environment, QObject* parent = nullptr);
    ~FeedViewModel() override;

    // ---- State
    const std::vector<LessonRef>& lessons() const { return lessons_; }
    const std::unordered_map<std::string, LessonRef>& lessonsById() const { return lessonsById_; }
    const std::vector<API::Lessons::FeedFilterDefinition>& filters() const { return filters_; }
    const std::optional<API::Lessons::DifficultySelector>& difficultySelector() const { return difficultySelector_; }
    const std::map<std::string, std::vector<std::string>>& orderings() const { return orderings_; }
    const std::optional<API::Lessons::FeedShelves>& shelves() const { return shelves_; }
    const std::optional<std::string>& lastWorkedLessonId() const { return lastWorkedLessonId_; }
    std::int64_t resumeAfterDays() const { return resumeAfterDays_; }
    bool isLoading() const { return isLoading_; }
    bool hasLoadedOnce() const { return hasLoadedOnce_; }
    const std::map<std::string, std::string>& selections() const { return selections_; }
    const std::set<std::string>& newLessonIds() const { return newLessonIds_; }
    const std::set<std::string>& unseenLessonIds() const { return unseenLessonIds_; }
    const std::unordered_map<std::string, LessonRef>& fullLessons() const { return fullLessons_; }
    const std::set<std::string>& prefetchingIds() const { return prefetchingIds_; }
    bool didBootstrap() const { return didBootstrap_; }
    const std::set<std::string>& prefetchedThumbnailUrls() const { return prefetchedThumbnailUrls_; }

    bool loading() const { return !hasLoadedOnce_ && (isLoading_ || !lastLoadFailed_); }
    bool hasError() const { return !hasLoadedOnce_ && !isLoading_ && lastLoadFailed_; }
    QString error() const { return hasError() ? error_ : QString(); }
    bool empty() const;
    int lessonCount() const { return int(lessons_.size()); }

    // ---- Loading
    // Once per model: restores the selections, then applies initial (no request) or, without
    // one, starts a load that runs from the event loop after bootstrap has returned.
    void bootstrap(std::optional<API::Lessons::LessonsFeedResponse> initial);
    Q_INVOKABLE void bootstrap() { bootstrap(std::optional<API::Lessons::LessonsFeedResponse>()); }
    // Fetches the feed and applies it; a failure is printed and leaves the feed as it was. Does
    // not look for a load in flight: a second call sends a second request, and the feed of an
    // earlier call that ends after it is not applied.
    QCoro::Task<void> load();
    // The screen's Retry: starts a load and returns.
    Q_INVOKABLE void retry();
    // Replaces the state from a response, unless nothing the shelves show has changed.
    void apply(API::Lessons::LessonsFeedResponse response);
    static bool sameLessons(const std::vector<TutorLesson>& a, const std::vector<LessonRef>& b);
    LessonRef lesson(const std::string& id) const;

    // ---- Filter selections and seen lessons
    std::map<std::string, std::string> loadSelections() const;
    void saveSelections(const std::map<std::string, std::string>& selections);
    void setSelection(const std::string& value, const std::string& filterId);
    void pruneSelections();
    std::string selectedValue(const API::Lessons::FeedFilterDefinition& filter) const;
    std::string selectionKey() const;
    std::string defaultSelectionKey() const;
    std::vector<LessonRef> orderedLessons() const;
    void updateNewLessonIds(const std::vector<std::string>& ids);
    std::optional<std::set<std::string>> loadSeenLessonIds() const;
    void saveSeenLessonIds(const std::set<std::string>& ids);
    void markSeen(const std::string& id);
    const API::Lessons::FeedFilterDefinition* tutorFilter() const;
    std::optional<std::string> selectedTutorId() const;
    std::vector<Tutor> filterTutors() const;
    std::vector<Tutor> resolveTutors(const std::vector<std::string>& ids, const std::vector<Tutor>& extra = {}) const;
    std::vector<std::string> tutorRowIds() const;

    // ---- Shelves
    std::vector<LessonRef> heroLessons() const;
    std::vector<LessonRef> recentLessons() const;
    std::vector<LessonRef> newLessons(const std::optional<std::string>& tutorId = std::nullopt) const;
    std::optional<HeroTag> heroTag(const std::string& lessonId) const;
    // New Releases as the screen lists it: one row per display item, its primary lesson.
    std::vector<LessonRef> newDisplayLessons() const;

    // ---- Fetching ahead
    void prefetchFullLesson(const std::string& id);
    std::optional<TutorLesson> mergedFullLesson(const std::string& id) const;
    void prefetchThumbnailsAfter(std::int64_t position);
    void prefetchThumbnails(const std::vector<LessonRef>& lessons);

    // ---- The learner's place in the feed, and local changes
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
    void upsertLesson(TutorLesson lesson);
    void recordCompletion(const std::string& lessonId, MiniCompletionUser user);

signals:
    void isLoadingChanged();
    void hasLoadedOnceChanged();
    void stateChanged();
    // The lessons, their index or the shelf layout were replaced or changed.
    void feedChanged();
    void selectionsChanged();
    void newLessonIdsChanged();
    void fullLessonsChanged();
    void prefetchingIdsChanged();

private:
    void setIsLoading(bool value);
    void setHasLoadedOnce(bool value);
    void setLoadFailure(bool failed, QString error);
    QCoro::Task<void> fetchFullLesson(std::string id);

    Environment environment_;
    std::vector<LessonRef> lessons_;
    std::unordered_map<std::string, LessonRef> lessonsById_;
    std::vector<API::Lessons::FeedFilterDefinition> filters_;
    std::optional<API::Lessons::DifficultySelector> difficultySelector_;
    std::map<std::string, std::vector<std::string>> orderings_;
    std::optional<API::Lessons::FeedShelves> shelves_;
    std::optional<std::string> lastWorkedLessonId_;
    std::int64_t resumeAfterDays_ = kInitialResumeAfterDays;
    bool isLoading_ = false;
    bool hasLoadedOnce_ = false;
    std::map<std::string, std::string> selections_;
    std::set<std::string> newLessonIds_;
    std::set<std::string> unseenLessonIds_;
    std::unordered_map<std::string, LessonRef> fullLessons_;
    std::set<std::string> prefetchingIds_;
    bool didBootstrap_ = false;
    std::set<std::string> prefetchedThumbnailUrls_;
    // Loads in the order they started, and the latest of them whose feed was applied.
    std::uint64_t loadsStarted_ = 0;
    std::uint64_t newestApplied_ = 0;
    bool lastLoadFailed_ = false;
    QString error_;
    // A load or fetch that resumes after the model is gone touches nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
