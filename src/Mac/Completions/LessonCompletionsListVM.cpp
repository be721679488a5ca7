#include "Mac/Completions/LessonCompletionsListVM.hpp"

#include "Foundation/Localization.hpp"
#include "Mac/Session/MacSessionStore.hpp"
#include "Mac/Ui/RemotePicture.hpp"
#include "Models/Users/User.hpp"
#include "Services/Audio/AnnotationAudioPlayer.hpp"
#include "Services/ImageService/ImageService.hpp"
#include "Tracking/Track.hpp"
#include "Tracking/TrackTemplate.hpp"

namespace {

QUrl toQUrl(const std::optional<URL>& url) {
    return url ? QUrl(QString::fromStdString(url->absoluteString())) : QUrl();
}

bool hasWrittenAnswer(const MiniCompletionUser& user) {
    return user.freeResponseText && !user.freeResponseText->empty();
}

// The sections a row shows, in this order; learn and listen never show.
constexpr LessonSectionType kShownSections[] = {LessonSectionType::guidedInput, LessonSectionType::shadowing,
                                                LessonSectionType::speaking, LessonSectionType::conversation};

QStringList sectionIcons(const MiniCompletionUser& user) {
    QStringList icons;
    for (const LessonSectionType section : kShownSections)
        if (std::find(user.completedSections.begin(), user.completedSections.end(), section) !=
            user.completedSections.end())
            icons.append(QString::fromStdString(icon(section).name));
    return icons;
}

LessonCompletionsListVM::SelfId sessionUserId() {
    return []() -> std::optional<std::string> {
        const auto& user = MacSessionStore::shared().user();
        if (!user) return std::nullopt;
        return user->id;
    };
}

}  // namespace

LessonCompletionsListVM::LessonCompletionsListVM(QObject* parent)
    : LessonCompletionsListVM(sessionUserId(), nullptr, nullptr, parent) {
    // The sheet's own rows follow the signed-in user (the star, the order).
    connect(&MacSessionStore::shared(), &MacSessionStore::userChanged, this, &LessonCompletionsListVM::rebuildRows);
}

LessonCompletionsListVM::LessonCompletionsListVM(SelfId selfId, AnnotationAudioPlayer* player, ImageService* images,
                                                 QObject* parent)
    : QAbstractListModel(parent),
      selfId_(std::move(selfId)),
      player_(player ? player : new AnnotationAudioPlayer(this)),
      images_(images ? images : &ImageService::shared()) {
    connect(player_, &AnnotationAudioPlayer::isPlayingChanged, this, &LessonCompletionsListVM::onPlayerChanged);
    connect(player_, &AnnotationAudioPlayer::currentUrlChanged, this, &LessonCompletionsListVM::onPlayerChanged);
}

LessonCompletionsListVM::~LessonCompletionsListVM() {
    player_->disconnect(this);
    player_->close();
}

void LessonCompletionsListVM::setCompletions(LessonCompletions completions) {
    completions_ = std::move(completions);
    rebuildRows();
    prefetchMedia();
}

void LessonCompletionsListVM::prefetchMedia() {
    std::vector<QUrl> avatars;
    std::vector<QUrl> recordings;
    for (const MiniCompletionUser& user : completions_.users) {
        if (user.profilePictureUrl) avatars.push_back(toQUrl(user.profilePictureUrl));
        if (user.freeResponseAudioUrl) recordings.push_back(toQUrl(user.freeResponseAudioUrl));
    }
    if (!avatars.empty()) images_->prefetchSecondaryImages(std::move(avatars));
    if (!recordings.empty()) player_->prefetch(recordings);
}

void LessonCompletionsListVM::rebuildRows() {
    beginResetModel();
    users_ = completions_.orderedUsers(selfId_ ? selfId_() : std::nullopt);
    endResetModel();
    emit rowsChanged();
}

QString LessonCompletionsListVM::subtitle() const {
    const std::string format = Localization::localizedString("%lld Completions", Localization::kLocalizable);
    return QString::fromStdString(Localization::format(format, {std::to_string(completions_.totalCompletions)}));
}

QUrl LessonCompletionsListVM::playingUrl() const { return player_->isPlaying() ? player_->currentUrl() : QUrl(); }

bool LessonCompletionsListVM::isPlaying(const QUrl& url) const {
    return player_->isPlaying() && player_->lastUrl() == url;
}

double LessonCompletionsListVM::duration(const QUrl& url) const { return player_->duration(url).value_or(-1.0); }

void LessonCompletionsListVM::toggle(int row) {
    if (row < 0 || row >= count()) return;
    const MiniCompletionUser& user = users_[std::size_t(row)];
    if (!user.freeResponseAudioUrl) return;
    Track::shared().track(Track::TrackObject::community, "lesson_completions_played_audio",
                          {{"responder_user_id", JSONValue(user.id)}, {"platform", JSONValue("macos")}});
    player_->toggle(toQUrl(user.freeResponseAudioUrl));
}

void LessonCompletionsListVM::close() { player_->close(); }

void LessonCompletionsListVM::onPlayerChanged() {
    const QUrl now = playingUrl();
    if (now == playingUrl_) return;
    const QUrl before = std::exchange(playingUrl_, now);
    for (int row = 0; row < count(); ++row) {
        const QUrl url = toQUrl(users_[std::size_t(row)].freeResponseAudioUrl);
        if (!url.isEmpty() && (url == before || url == now)) emit dataChanged(index(row), index(row), {IsPlayingRole});
    }
    emit playingUrlChanged();
}

QString LessonCompletionsListVM::initials(const QString& name) { return RemotePicture::initialsOf(name); }

int LessonCompletionsListVM::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant LessonCompletionsListVM::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const MiniCompletionUser& user = users_[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case NameRole: return QString::fromStdString(user.name);
        case UserIdRole: return QString::fromStdString(user.id);
        case InitialsRole: return initials(QString::fromStdString(user.name));
        case ProfilePictureUrlRole: return toQUrl(user.profilePictureUrl);
        case WrittenAnswerRole:
            return hasWrittenAnswer(user) ? QString::fromStdString(*user.freeResponseText) : QString();
        case AudioUrlRole: return toQUrl(user.freeResponseAudioUrl);
        case HasAnswerRole: return hasWrittenAnswer(user) || user.freeResponseAudioUrl.has_value();
        case IsSelfRole: {
            const auto self = selfId_ ? selfId_() : std::nullopt;
            return self && *self == user.id;
        }
        case IsHiddenFromOthersRole: return user.isHiddenFromOthers;
        case SectionIconsRole: return sectionIcons(user);
        case IsLastRole: return index.row() == count() - 1;
        case IsPlayingRole: return user.freeResponseAudioUrl && isPlaying(toQUrl(user.freeResponseAudioUrl));
        default: return {};
    }
}

QHash<int, QByteArray> LessonCompletionsListVM::roleNames() const {
    return {{NameRole, "name"},
            {UserIdRole, "userId"},
            {InitialsRole, "initials"},
            {ProfilePictureUrlRole, "profilePictureUrl"},
            {WrittenAnswerRole, "writtenAnswer"},
            {AudioUrlRole, "audioUrl"},
            {HasAnswerRole, "hasAnswer"},
            {IsSelfRole, "isSelf"},
            {IsHiddenFromOthersRole, "isHiddenFromOthers"},
            {SectionIconsRole, "sectionIcons"},
            {IsLastRole, "isLast"},
            {IsPlayingRole, "isPlaying"}};
}

#include "moc_LessonCompletionsListVM.cpp"
