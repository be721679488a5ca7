/*
 * Connects the feed model to the shelves and the account menu. Each ShelfModel rebuilds its rows
 * when the feed signals a change, and New Releases also grows on request without a rebuild.
 * ShelvesScreenModel creates the feed before the shelves that listen to it, and loading waits for
 * appear. Account details and sign-out go through the functions in its environment, so a screen
 * can run with other sources.
 */
#include "Mac/Shelves/ShelvesScreenModel.hpp"

#include <algorithm>

#include "Config/Process.hpp"
#include "Foundation/Observable.hpp"
#include "Mac/Completions/LessonCompletionsListVM.hpp"
#include "Mac/Session/MacSessionStore.hpp"
#include "Models/Lessons/LessonPreviews.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "Tracking/Track.hpp"
#include "Tracking/TrackTemplate.hpp"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---- One shelf

ShelfModel::ShelfModel(Kind kind, FeedViewModel* feed, QObject* parent)
    : DescribedListModel(
          [this](const LessonRef& lesson) {
              // The base class receives this function before kind_ and feed_ are initialised, so
              // it may run only once a card is asked for, not during the base's construction.
              const bool tagged = kind_ == Kind::ForYou && feed_;
              return lessonCard(*lesson, tagged ? feed_->heroTag(lesson->id) : std::nullopt);
          },
          parent),
      kind_(kind),
      feed_(feed) {
    connect(feed, &FeedViewModel::feedChanged, this, &ShelfModel::rebuild);
    // The feed may already hold lessons, and no signal would announce those.
    rebuild();
}

std::vector<LessonRef> ShelfModel::shelfLessons() const {
    // The QPointer turns null once the feed is destroyed; the shelf is then empty.
    if (!feed_) return {};
    switch (kind_) {
    case Kind::ForYou: return feed_->heroLessons();
    case Kind::NewReleases: return feed_->newDisplayLessons();
    case Kind::Recent: return feed_->recentLessons();
    }
    return {};
}

void ShelfModel::rebuild() {
    std::vector<LessonRef> lessons = shelfLessons();
    // Counted before the cut below, because canRevealMore compares it with revealCount_. With 14
    // lessons and 6 revealed, 6 rows show and 14 is kept.
    available_ = int(lessons.size());
    if (kind_ == Kind::NewReleases && int(lessons.size()) > revealCount_) lessons.resize(std::size_t(revealCount_));
    // Compared before setSources replaces the rows that count() reports.
    const bool countChanges = int(lessons.size()) != count();
    setSources(std::move(lessons));
    // New Releases signals even at an equal row count, since canRevealMore shares this signal:
    // going from 6 to 9 lessons still shows 6 rows, but more can now be revealed.
    if (countChanges || kind_ == Kind::NewReleases) emit countChanged();
}

int ShelfModel::revealMore() {
    if (kind_ != Kind::NewReleases) return revealCount_;
    revealCount_ += kRevealStep;
    const std::vector<LessonRef> lessons = shelfLessons();
    available_ = int(lessons.size());
    // The reveal count may pass the number of lessons: with 8 of them, the first call raises it
    // from 6 to 12 and shows 8, after which canRevealMore is false.
    const int shown = std::min(revealCount_, available_);
    // Only the new rows are added: the rows already built stay as they are.
    if (shown > count()) appendSources(std::vector<LessonRef>(lessons.begin() + count(), lessons.begin() + shown));
    emit countChanged();
    return revealCount_;
}

LessonRef ShelfModel::lessonAt(int row) const {
    // A row outside the list, negative ones included, gives a null lesson.
    return row >= 0 && row < count() ? sources()[std::size_t(row)] : nullptr;
}

QVariant ShelfModel::data(const QModelIndex& index, int role) const {
    return DescribedListModel::data(index, role == Qt::DisplayRole ? ShelfModel::role(&LessonCard::title) : role);
}

// ---- The screen

ShelvesScreenModel::Environment ShelvesScreenModel::Environment::standard() {
    Environment environment;
    environment.feed = FeedViewModel::Environment::standard();
    environment.identity = [] {
        AuthService& auth = AuthService::shared();
        Identity identity{auth.displayName(), auth.email(), std::nullopt};
        const auto& user = MacSessionStore::shared().user();
        if (user && user->profilePictureUrl) identity.pictureUrl = user->profilePictureUrl->absoluteString();
        return identity;
    };
    environment.signOut = [] { MacSessionStore::shared().requestSignOut(); };
    environment.watchIdentity = [](QObject* receiver, std::function<void()> changed) {
        // Identity combines the authentication service with the session store's user, so both are
        // watched. Using receiver as the context ends the connections when it is destroyed.
        QObject::connect(&AuthService::shared(), &AuthService::isAuthenticatedChanged, receiver, changed);
        QObject::connect(&MacSessionStore::shared(), &MacSessionStore::userChanged, receiver, changed);
    };
    if (Process::runtime() == Process::Runtime::previews)
        environment.initialFeed = [] { return std::optional(LessonPreviews::feed()); };
    return environment;
}

ShelvesScreenModel::ShelvesScreenModel(QObject* parent) : ShelvesScreenModel(Environment::standard(), parent) {}

// Initialisation follows the declaration order in the class: environment_ must come before feed_,
// which is built from it, and feed_ before the shelves, which connect to it at once. All four
// models are children of the screen, which deletes them.
ShelvesScreenModel::ShelvesScreenModel(Environment environment, QObject* parent)
    : QObject(parent),
      environment_(std::move(environment)),
      feed_(new FeedViewModel(environment_.feed, this)),
      forYou_(new ShelfModel(ShelfModel::Kind::ForYou, feed_, this)),
      newReleases_(new ShelfModel(ShelfModel::Kind::NewReleases, feed_, this)),
      recent_(new ShelfModel(ShelfModel::Kind::Recent, feed_, this)) {
    if (environment_.watchIdentity) environment_.watchIdentity(this, [this] { refreshIdentity(); });
    refreshIdentity();
}

ShelvesScreenModel::~ShelvesScreenModel() = default;

void ShelvesScreenModel::refreshIdentity() {
    // Identity's own equality decides whether accountChanged is emitted, so a callback that brings
    // the same name, e-mail and picture stays silent. Without an identity function, all three are
    // absent.
    setIfChanged(this, identity_, environment_.identity ? environment_.identity() : Identity{},
                 &ShelvesScreenModel::accountChanged);
}

// An absent name and an empty one both read as empty text here; hasAccountName tells them apart.
QString ShelvesScreenModel::accountName() const { return qs(identity_.displayName.value_or(std::string())); }
QString ShelvesScreenModel::accountEmail() const { return qs(identity_.email.value_or(std::string())); }
QUrl ShelvesScreenModel::accountPictureUrl() const {
    return identity_.pictureUrl ? QUrl(qs(*identity_.pictureUrl)) : QUrl();
}
QString ShelvesScreenModel::presentedLessonId() const { return presented_ ? qs(presented_->id) : QString(); }
QString ShelvesScreenModel::presentedLessonTitle() const {
    return presented_ ? qs(presented_->displayTitle()) : QString();
}

void ShelvesScreenModel::appear() {
    // This may run on each appearance, because bootstrap takes effect once per model. An empty
    // optional makes it load the feed.
    feed_->bootstrap(environment_.initialFeed ? environment_.initialFeed() : std::nullopt);
}

void ShelvesScreenModel::revealMoreNewReleases() {
    // Revealing comes first so that the event carries the new count, 12 after the first tap.
    const int revealed = newReleases_->revealMore();
    Track::shared().track(Track::TrackObject::application, "shelves_new_show_more_tapped",
                          {{"platform", JSONValue("macos")}, {"revealed_count", JSONValue(revealed)}});
}

void ShelvesScreenModel::openCompletions(const QString& lessonId) {
    LessonRef lesson = feed_->lesson(lessonId.toStdString());
    // An id the feed doesn't know records no event and leaves the presented lesson as it was.
    if (!lesson) return;
    Track::shared().track(Track::TrackObject::application, "shelves_completions_tapped",
                          {{"platform", JSONValue("macos")}, {"lesson_id", JSONValue(lesson->id)}});
    // Moved only after the event has read the id. The screen keeps this lesson until another is
    // opened or the sheet is dismissed, even if the feed is replaced meanwhile.
    presented_ = std::move(lesson);
    emit presentedLessonChanged();
}

void ShelvesScreenModel::fillCompletions(LessonCompletionsListVM* model) const {
    if (model && presented_) model->setCompletions(presented_->completionsOrEmpty());
}

void ShelvesScreenModel::dismissCompletions() {
    // A repeated dismissal emits no second signal.
    if (!presented_) return;
    presented_.reset();
    emit presentedLessonChanged();
}

void ShelvesScreenModel::signOut() {
    if (environment_.signOut) environment_.signOut();
}

#include "moc_ShelvesScreenModel.cpp"
