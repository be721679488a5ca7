/*
 * Feeds the completions sheet: it turns a lesson's learners into ordered rows and keeps their
 * playing marks in step with one audio player. setCompletions stores the data, rebuilds all rows
 * and starts fetching pictures and recordings ahead. From then on toggle only commands the player;
 * the marks change when the player's signals reach onPlayerChanged, which touches just the rows
 * concerned. A change of the signed-in user rebuilds everything, since it alters the order as well
 * as the marks.
 */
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

LessonCompletionsListVM::SelfId sessionUserId() {
    // A function rather than a value, so each rebuild reads the user signed in at that moment.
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

// Without a player the model makes its own, as its child; without an image service it uses the
// shared one. An injected selfId is read only when rows are rebuilt, as nothing here listens for
// its changes.
LessonCompletionsListVM::LessonCompletionsListVM(SelfId selfId, AnnotationAudioPlayer* player, ImageService* images,
                                                 QObject* parent)
    : DescribedListModel([](const PlacedCompletion& entry) { return completionRow(entry.user, entry.place); },
                         parent),
      selfId_(std::move(selfId)),
      player_(player ? player : new AnnotationAudioPlayer(this)),
      images_(images ? images : &ImageService::shared()) {
    connect(player_, &AnnotationAudioPlayer::isPlayingChanged, this, &LessonCompletionsListVM::onPlayerChanged);
    // Both signals matter: a switch straight from one recording to another may change only the
    // address.
    connect(player_, &AnnotationAudioPlayer::currentUrlChanged, this, &LessonCompletionsListVM::onPlayerChanged);
}

LessonCompletionsListVM::~LessonCompletionsListVM() {
    // Disconnected first, so that whatever close() makes the player emit doesn't reach a model
    // being destroyed.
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
    const std::optional<std::string> self = selfId_ ? selfId_() : std::nullopt;
    std::vector<MiniCompletionUser> users = completions_.orderedUsers(self);
    std::vector<PlacedCompletion> entries;
    entries.reserve(users.size());
    for (MiniCompletionUser& user : users) {
        // Worked out before the user is moved from below. The last test counts the rows already
        // made: with three users, the third sees 2 + 1 == 3.
        const CompletionRowPlace place{.isSelf = self && *self == user.id,
                                       .isLast = entries.size() + 1 == users.size(),
                                       .isPlaying = playsRecordingOf(user)};
        entries.push_back({std::move(user), place});
    }
    setSources(std::move(entries));
    emit rowsChanged();
}

bool LessonCompletionsListVM::playsRecordingOf(const MiniCompletionUser& user) const {
    return user.freeResponseAudioUrl && isPlaying(toQUrl(user.freeResponseAudioUrl));
}

QString LessonCompletionsListVM::subtitle() const {
    const std::string format = Localization::localizedString("%lld Completions", Localization::kLocalizable);
    // The total comes from the completions data, not from the number of rows, so the two may
    // differ.
    return QString::fromStdString(Localization::format(format, {std::to_string(completions_.totalCompletions)}));
}

QUrl LessonCompletionsListVM::playingUrl() const { return player_->isPlaying() ? player_->currentUrl() : QUrl(); }

bool LessonCompletionsListVM::isPlaying(const QUrl& url) const {
    return player_->isPlaying() && player_->lastUrl() == url;
}

// An unknown length is given to QML as -1.
double LessonCompletionsListVM::duration(const QUrl& url) const { return player_->duration(url).value_or(-1.0); }

void LessonCompletionsListVM::toggle(int row) {
    // The row number comes from outside, so it is checked before it indexes the sources.
    if (row < 0 || row >= count()) return;
    const MiniCompletionUser& user = sources()[std::size_t(row)].user;
    if (!user.freeResponseAudioUrl) return;
    Track::shared().track(Track::TrackObject::community, "lesson_completions_played_audio",
                          {{"responder_user_id", JSONValue(user.id)}, {"platform", JSONValue("macos")}});
    player_->toggle(toQUrl(user.freeResponseAudioUrl));
}

void LessonCompletionsListVM::close() { player_->close(); }

void LessonCompletionsListVM::onPlayerChanged() {
    const QUrl now = playingUrl();
    // One player action can raise both signals; the second finds the address unchanged and stops
    // here.
    if (now == playingUrl_) return;
    const QUrl before = std::exchange(playingUrl_, now);
    for (int row = 0; row < count(); ++row) {
        const QUrl url = toQUrl(sources()[std::size_t(row)].user.freeResponseAudioUrl);
        // Going from A to B touches only the rows with A, which lose the mark, and with B, which
        // gain it. Empty addresses are skipped first: when nothing plays, before or now is empty
        // too, and every row without a recording would match.
        if (url.isEmpty() || (url != before && url != now)) continue;
        PlacedCompletion entry = sources()[std::size_t(row)];
        entry.place.isPlaying = playsRecordingOf(entry.user);
        // Naming the one changed role spares the row's other bindings a refresh.
        replaceSource(row, std::move(entry), {role(&CompletionRow::isPlaying)});
    }
    emit playingUrlChanged();
}

QString LessonCompletionsListVM::initials(const QString& name) { return RemotePicture::initialsOf(name); }

QVariant LessonCompletionsListVM::data(const QModelIndex& index, int role) const {
    // Views that ask for the standard display text get the learner's name; other roles pass
    // through unchanged.
    return DescribedListModel::data(index, role == Qt::DisplayRole ? LessonCompletionsListVM::role(&CompletionRow::name)
                                                                   : role);
}

#include "moc_LessonCompletionsListVM.cpp"
