#include "Mac/Shelves/FeedViewModel.hpp"

#include <algorithm>

#include <QTimer>

#include "API/Lessons.hpp"
#include "API/Timing.hpp"
#include "Config/Process.hpp"
#include "Config/UserDefaults.hpp"
#include "Foundation/Console.hpp"
#include "Foundation/Error.hpp"
#include "Foundation/Observable.hpp"
#include "Mac/Ui/ShownWait.hpp"
#include "Services/ImageService/ImageService.hpp"

using API::Lessons::LessonsFeedResponse;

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
    : QObject(parent), environment_(std::move(environment)), store_(environment_.defaults) {}

FeedViewModel::~FeedViewModel() { *alive_ = false; }

LoadState FeedViewModel::loadState() const {
    const bool nothingToShelve =
        hasLoadedOnce_ && feed_.heroLessons().empty() && feed_.recentLessons().empty() && feed_.newLessons().empty();
    return LoadState::of(isLoading_, hasLoadedOnce_, lastFailure_, nothingToShelve);
}

void FeedViewModel::setIsLoading(bool value) {
    if (setIfChanged(this, isLoading_, value, &FeedViewModel::isLoadingChanged)) emit stateChanged();
}

void FeedViewModel::setHasLoadedOnce(bool value) {
    if (setIfChanged(this, hasLoadedOnce_, value, &FeedViewModel::hasLoadedOnceChanged)) emit stateChanged();
}

void FeedViewModel::setLoadFailure(std::optional<QString> failure) {
    setIfChanged(this, lastFailure_, std::move(failure), &FeedViewModel::stateChanged);
}

// ---- Loading

void FeedViewModel::bootstrap(std::optional<LessonsFeedResponse> initial) {
    if (didBootstrap_) return;
    didBootstrap_ = true;
    feed_.setSelections(loadSelections());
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

void FeedViewModel::retry() { auto running = load(ShownWait::beginning()); }

QCoro::Task<void> FeedViewModel::load() { return load(ShownWait()); }

QCoro::Task<void> FeedViewModel::load(ShownWait wait) {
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
        setLoadFailure(std::nullopt);
    } else {
        Console::print("FeedViewModel.load error: " + failure);
        // A Retry that failed at once is seen to have run before its failure shows.
        auto holding = wait.held();
        co_await std::move(holding);
        if (!*alive) co_return;
        setLoadFailure(QString::fromStdString(failure));
    }
    setIsLoading(false);
}

void FeedViewModel::apply(LessonsFeedResponse response) {
    if (hasLoadedOnce_ && feed_.showsTheSameAs(response)) return;
    if (feed_.apply(std::move(response))) emit selectionsChanged();
    updateNewLessonIds(feed_.publishedIds());
    emit feedChanged();
    emit stateChanged();
    qCDebug(tavlioTiming) << "feed applied" << feed_.lessons().size();
}

// ---- Filter selections and seen lessons

void FeedViewModel::setSelection(const std::string& value, const std::string& filterId) {
    feed_.setSelection(value, filterId);
    emit selectionsChanged();
    saveSelections(feed_.selections());
}

void FeedViewModel::pruneSelections() {
    if (feed_.pruneSelections()) emit selectionsChanged();
}

void FeedViewModel::updateNewLessonIds(const std::vector<std::string>& ids) {
    if (ids.empty()) return;
    const std::optional<std::set<std::string>> seen = loadSeenLessonIds();
    // The first run stores everything there is now as seen.
    if (!seen) saveSeenLessonIds(std::set<std::string>(ids.begin(), ids.end()));
    feed_.setNewLessonIds(Feed::newIds(ids, seen));
    emit newLessonIdsChanged();
}

void FeedViewModel::markSeen(const std::string& id) {
    if (!feed_.markSeen(id)) return;
    emit newLessonIdsChanged();
    std::set<std::string> seen = loadSeenLessonIds().value_or(std::set<std::string>{});
    seen.insert(id);
    saveSeenLessonIds(seen);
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
    return feed_.mergedFullLesson(*full->second);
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

// ---- Local changes

void FeedViewModel::upsertLesson(TutorLesson lesson) {
    feed_.upsertLesson(std::move(lesson));
    emit feedChanged();
}

void FeedViewModel::recordCompletion(const std::string& lessonId, MiniCompletionUser user) {
    if (feed_.recordCompletion(lessonId, std::move(user))) emit feedChanged();
}

#include "moc_FeedViewModel.cpp"
