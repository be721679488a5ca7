#pragma once

// The model behind the shelves screen: it loads the lessons feed and keeps the last one applied
// as a Feed (whose queries it answers), tells the screen what changed, keeps the learner's
// filter choices and seen lessons in user defaults (so they outlive the process) and fetches
// ahead (full lessons, thumbnails).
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

#include "Mac/Shelves/Feed.hpp"
#include "Mac/Shelves/FeedStore.hpp"
#include "Mac/Ui/LoadState.hpp"

class ShownWait;
class UserDefaults;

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

    static constexpr const char* tutorFilterId = Feed::tutorFilterId;

    explicit FeedViewModel(QObject* parent = nullptr);
    FeedViewModel(Environment environment, QObject* parent = nullptr);
    ~FeedViewModel() override;

    // ---- State
    const std::vector<LessonRef>& lessons() const { return feed_.lessons(); }
    const std::unordered_map<std::string, LessonRef>& lessonsById() const { return feed_.lessonsById(); }
    const std::vector<API::Lessons::FeedFilterDefinition>& filters() const { return feed_.filters(); }
    const std::optional<API::Lessons::DifficultySelector>& difficultySelector() const { return feed_.difficultySelector(); }
    const std::map<std::string, std::vector<std::string>>& orderings() const { return feed_.orderings(); }
    const std::optional<API::Lessons::FeedShelves>& shelves() const { return feed_.shelves(); }
    const std::optional<std::string>& lastWorkedLessonId() const { return feed_.lastWorkedLessonId(); }
    std::int64_t resumeAfterDays() const { return feed_.resumeAfterDays(); }
    bool isLoading() const { return isLoading_; }
    bool hasLoadedOnce() const { return hasLoadedOnce_; }
    const std::map<std::string, std::string>& selections() const { return feed_.selections(); }
    const std::set<std::string>& newLessonIds() const { return feed_.newLessonIds(); }
    const std::set<std::string>& unseenLessonIds() const { return feed_.unseenLessonIds(); }
    const std::unordered_map<std::string, LessonRef>& fullLessons() const { return fullLessons_; }
    const std::set<std::string>& prefetchingIds() const { return prefetchingIds_; }
    bool didBootstrap() const { return didBootstrap_; }
    const std::set<std::string>& prefetchedThumbnailUrls() const { return prefetchedThumbnailUrls_; }

    // The screen's state: loading, the error of a failed first load, or a feed with nothing to shelve.
    LoadState loadState() const;
    bool loading() const { return loadState().loading; }
    bool hasError() const { return loadState().hasError; }
    QString error() const { return loadState().error; }
    bool empty() const { return loadState().empty; }
    int lessonCount() const { return int(feed_.lessons().size()); }

    // ---- Loading
    // Once per model: restores the selections, then applies initial (no request) or, without
    // one, starts a load that runs from the event loop after bootstrap has returned.
    void bootstrap(std::optional<API::Lessons::LessonsFeedResponse> initial);
    Q_INVOKABLE void bootstrap() { bootstrap(std::optional<API::Lessons::LessonsFeedResponse>()); }
    // Fetches the feed and applies it; a failure is printed and leaves the feed as it was. Does
    // not look for a load in flight: a second call sends a second request, and the feed of an
    // earlier call that ends after it is not applied.
    QCoro::Task<void> load();
    // The screen's Retry: starts a load and returns. A load that fails at once still shows its
    // progress for a moment (ShownWait).
    Q_INVOKABLE void retry();
    // Replaces the state from a response, unless nothing the shelves show has changed.
    void apply(API::Lessons::LessonsFeedResponse response);
    static bool sameLessons(const std::vector<TutorLesson>& a, const std::vector<LessonRef>& b) {
        return Feed::sameLessons(a, b);
    }
    LessonRef lesson(const std::string& id) const { return feed_.lesson(id); }

    // ---- Filter selections and seen lessons
    std::map<std::string, std::string> loadSelections() const { return store_.loadSelections(); }
    void saveSelections(const std::map<std::string, std::string>& selections) { store_.saveSelections(selections); }
    void setSelection(const std::string& value, const std::string& filterId);
    void pruneSelections();
    std::string selectedValue(const API::Lessons::FeedFilterDefinition& filter) const { return feed_.selectedValue(filter); }
    std::string selectionKey() const { return feed_.selectionKey(); }
    std::string defaultSelectionKey() const { return feed_.defaultSelectionKey(); }
    std::vector<LessonRef> orderedLessons() const { return feed_.orderedLessons(); }
    void updateNewLessonIds(const std::vector<std::string>& ids);
    std::optional<std::set<std::string>> loadSeenLessonIds() const { return store_.loadSeenLessonIds(); }
    void saveSeenLessonIds(const std::set<std::string>& ids) { store_.saveSeenLessonIds(ids); }
    void markSeen(const std::string& id);
    const API::Lessons::FeedFilterDefinition* tutorFilter() const { return feed_.tutorFilter(); }
    std::optional<std::string> selectedTutorId() const { return feed_.selectedTutorId(); }
    std::vector<Tutor> filterTutors() const { return feed_.filterTutors(); }
    std::vector<Tutor> resolveTutors(const std::vector<std::string>& ids, const std::vector<Tutor>& extra = {}) const {
        return feed_.resolveTutors(ids, extra);
    }
    std::vector<std::string> tutorRowIds() const { return feed_.tutorRowIds(); }

    // ---- Shelves
    std::vector<LessonRef> heroLessons() const { return feed_.heroLessons(); }
    std::vector<LessonRef> recentLessons() const { return feed_.recentLessons(); }
    std::vector<LessonRef> newLessons(const std::optional<std::string>& tutorId = std::nullopt) const {
        return feed_.newLessons(tutorId);
    }
    std::optional<HeroTag> heroTag(const std::string& lessonId) const { return feed_.heroTag(lessonId); }
    std::vector<LessonRef> newDisplayLessons() const { return feed_.newDisplayLessons(); }

    // ---- Fetching ahead
    void prefetchFullLesson(const std::string& id);
    std::optional<TutorLesson> mergedFullLesson(const std::string& id) const;
    void prefetchThumbnailsAfter(std::int64_t position) { prefetchThumbnails(feed_.thumbnailWindowAfter(position)); }
    void prefetchThumbnails(const std::vector<LessonRef>& lessons);

    // ---- The learner's place in the feed, and local changes
    std::vector<LessonRef> unseenLessonsBefore(const std::optional<std::string>& id) const {
        return feed_.unseenLessonsBefore(id);
    }
    std::size_t unseenCountBefore(const std::optional<std::string>& id) const { return feed_.unseenCountBefore(id); }
    std::vector<Tutor> unseenTutorsBefore(const std::optional<std::string>& id, std::int64_t limit) const {
        return feed_.unseenTutorsBefore(id, limit);
    }
    std::set<std::string> tutorIdsWithUnseenNewLessons() const { return feed_.tutorIdsWithUnseenNewLessons(); }
    bool isPastResumeWindow(std::optional<std::chrono::system_clock::time_point> last,
                            std::chrono::system_clock::time_point now) const {
        return feed_.isPastResumeWindow(last, now);
    }
    std::optional<std::string> resumeLessonId() const { return feed_.resumeLessonId(); }
    std::optional<std::string> nextLessonId(const std::optional<std::string>& anchor) const {
        return feed_.nextLessonId(anchor);
    }
    std::vector<LessonRef> lessonsInGroup(const TutorLesson& lesson) const { return feed_.lessonsInGroup(lesson); }
    std::optional<std::int64_t> completedPartsCount(const TutorLesson& lesson) const {
        return feed_.completedPartsCount(lesson);
    }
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
    void setLoadFailure(std::optional<QString> failure);
    QCoro::Task<void> fetchFullLesson(std::string id);
    // A load whose failure waits until wait has been in view for its least time.
    QCoro::Task<void> load(ShownWait wait);

    Environment environment_;
    FeedStore store_;
    Feed feed_;
    bool isLoading_ = false;
    bool hasLoadedOnce_ = false;
    std::unordered_map<std::string, LessonRef> fullLessons_;
    std::set<std::string> prefetchingIds_;
    bool didBootstrap_ = false;
    std::set<std::string> prefetchedThumbnailUrls_;
    // Loads in the order they started, and the latest of them whose feed was applied.
    std::uint64_t loadsStarted_ = 0;
    std::uint64_t newestApplied_ = 0;
    std::optional<QString> lastFailure_;  // the last load's, none once one succeeds
    // A load or fetch that resumes after the model is gone touches nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
