#include "ShelvesScreenModel.hpp"

#include <QVariantMap>

#include "Config/Process.hpp"
#include "Foundation/Localization.hpp"
#include "Mac/Completions/LessonCompletionsListVM.hpp"
#include "Mac/Session/MacSessionStore.hpp"
#include "Models/Lessons/LessonPreviews.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "Tracking/Track.hpp"
#include "Tracking/TrackTemplate.hpp"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QUrl qurl(const std::optional<URL>& url) { return url ? QUrl(qs(url->absoluteString())) : QUrl(); }

constexpr int kCompletersShown = 3;

}  // namespace

// ---- One shelf

ShelfModel::ShelfModel(Kind kind, FeedViewModel* feed, QObject* parent)
    : QAbstractListModel(parent), kind_(kind), feed_(feed) {
    connect(feed, &FeedViewModel::feedChanged, this, &ShelfModel::rebuild);
    rebuild();
}

std::vector<LessonRef> ShelfModel::shelfLessons() const {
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
    available_ = int(lessons.size());
    if (kind_ == Kind::NewReleases && int(lessons.size()) > revealCount_) lessons.resize(std::size_t(revealCount_));
    const bool countChanges = lessons.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(lessons);
    endResetModel();
    if (countChanges || kind_ == Kind::NewReleases) emit countChanged();
}

int ShelfModel::revealMore() {
    if (kind_ != Kind::NewReleases) return revealCount_;
    revealCount_ += kRevealStep;
    const std::vector<LessonRef> lessons = shelfLessons();
    available_ = int(lessons.size());
    const int shown = std::min(revealCount_, available_);
    // Only the new rows are added: the rows already built stay as they are.
    if (shown > count()) {
        beginInsertRows(QModelIndex(), count(), shown - 1);
        rows_.assign(lessons.begin(), lessons.begin() + shown);
        endInsertRows();
    }
    emit countChanged();
    return revealCount_;
}

LessonRef ShelfModel::lessonAt(int row) const {
    return row >= 0 && row < count() ? rows_[std::size_t(row)] : nullptr;
}

int ShelfModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

std::array<QString, 3> ShelfModel::completionsText(std::int64_t total) {
    const std::string format =
        Localization::localizedString(total == 1 ? "%lld Completion" : "%lld Completions", Localization::kLocalizable);
    const QString text = qs(Localization::format(format, {std::to_string(total)}));
    const QString digits = QString::number(total);
    const qsizetype at = text.indexOf(digits);
    if (at < 0) return {text, QString(), QString()};
    return {text.left(at), digits, text.mid(at + digits.size())};
}

QVariant ShelfModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const TutorLesson& lesson = *rows_[std::size_t(index.row())];
    switch (role) {
    case LessonIdRole: return qs(lesson.id);
    case Qt::DisplayRole:
    case TitleRole: return qs(lesson.displayTitle());
    case TitleWithNewlinesRole: return qs(lesson.displayTitleWithNewlines);
    case SubtitleRole: return qs(lesson.subtitle());
    case LengthLabelRole: return qs(lesson.lengthLabel());
    case ThumbnailUrlRole: return qurl(lesson.content.thumbnailURL());
    case HasTutorRole: return lesson.tutor.has_value();
    case TutorNameRole: return lesson.tutor ? qs(lesson.tutor->name) : QString();
    case TutorPictureUrlRole: return lesson.tutor ? qurl(lesson.tutor->profilePictureURL()) : QUrl();
    case TutorInitialRole: return lesson.tutor ? qs(lesson.tutor->initial()) : QString();
    case IsCompletedRole: return lesson.isCompleted;
    case TagRole: {
        if (kind_ != Kind::ForYou || !feed_) return QString();
        const std::optional<HeroTag> tag = feed_->heroTag(lesson.id);
        return tag ? qs(Localization::localizedString(title(*tag), Localization::kLocalizable)) : QString();
    }
    case TotalCompletionsRole: return qint64(lesson.completionsOrEmpty().totalCompletions);
    case CompletionsPrefixRole:
    case CompletionsCountRole:
    case CompletionsSuffixRole:
        return completionsText(lesson.completionsOrEmpty().totalCompletions)[std::size_t(role - CompletionsPrefixRole)];
    case CompletersRole: {
        QVariantList completers;
        if (!lesson.completions) return completers;
        for (const MiniCompletionUser& user : lesson.completions->users) {
            if (!user.profilePictureUrl) continue;
            completers.append(QVariantMap{{QStringLiteral("url"), qurl(user.profilePictureUrl)},
                                          {QStringLiteral("name"), qs(user.name)}});
            if (completers.size() == kCompletersShown) break;
        }
        return completers;
    }
    default: return {};
    }
}

QHash<int, QByteArray> ShelfModel::roleNames() const {
    return {{LessonIdRole, "lessonId"},
            {TitleRole, "title"},
            {TitleWithNewlinesRole, "titleWithNewlines"},
            {SubtitleRole, "subtitle"},
            {LengthLabelRole, "lengthLabel"},
            {ThumbnailUrlRole, "thumbnailUrl"},
            {HasTutorRole, "hasTutor"},
            {TutorNameRole, "tutorName"},
            {TutorPictureUrlRole, "tutorPictureUrl"},
            {TutorInitialRole, "tutorInitial"},
            {IsCompletedRole, "isCompleted"},
            {TagRole, "tag"},
            {TotalCompletionsRole, "totalCompletions"},
            {CompletionsPrefixRole, "completionsPrefix"},
            {CompletionsCountRole, "completionsCount"},
            {CompletionsSuffixRole, "completionsSuffix"},
            {CompletersRole, "completers"}};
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
        QObject::connect(&AuthService::shared(), &AuthService::isAuthenticatedChanged, receiver, changed);
        QObject::connect(&MacSessionStore::shared(), &MacSessionStore::userChanged, receiver, changed);
    };
    if (Process::runtime() == Process::Runtime::previews)
        environment.initialFeed = [] { return std::optional(LessonPreviews::feed()); };
    return environment;
}

ShelvesScreenModel::ShelvesScreenModel(QObject* parent) : ShelvesScreenModel(Environment::standard(), parent) {}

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
    Identity now = environment_.identity ? environment_.identity() : Identity{};
    if (now.displayName == identity_.displayName && now.email == identity_.email && now.pictureUrl == identity_.pictureUrl)
        return;
    identity_ = std::move(now);
    emit accountChanged();
}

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
    feed_->bootstrap(environment_.initialFeed ? environment_.initialFeed() : std::nullopt);
}

void ShelvesScreenModel::revealMoreNewReleases() {
    const int revealed = newReleases_->revealMore();
    Track::shared().track(Track::TrackObject::application, "shelves_new_show_more_tapped",
                          {{"platform", JSONValue("macos")}, {"revealed_count", JSONValue(revealed)}});
}

void ShelvesScreenModel::openCompletions(const QString& lessonId) {
    LessonRef lesson = feed_->lesson(lessonId.toStdString());
    if (!lesson) return;
    Track::shared().track(Track::TrackObject::application, "shelves_completions_tapped",
                          {{"platform", JSONValue("macos")}, {"lesson_id", JSONValue(lesson->id)}});
    presented_ = std::move(lesson);
    emit presentedLessonChanged();
}

void ShelvesScreenModel::fillCompletions(LessonCompletionsListVM* model) const {
    if (model && presented_) model->setCompletions(presented_->completionsOrEmpty());
}

void ShelvesScreenModel::dismissCompletions() {
    if (!presented_) return;
    presented_.reset();
    emit presentedLessonChanged();
}

void ShelvesScreenModel::signOut() {
    if (environment_.signOut) environment_.signOut();
}

#include "moc_ShelvesScreenModel.cpp"
