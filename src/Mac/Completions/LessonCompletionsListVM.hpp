#pragma once

// The model behind one opening of the completions sheet: the learners who completed a lesson,
// one row each (a CompletionRow, built when first shown), in the sheet's order (learners with a
// picture and the signed-in user first, each group in the service's order). From the moment it
// has its completions it warms the image service's secondary cache with the avatars and its own
// clip player with the recorded answers; it answers the play controls (toggle, which row plays,
// how long a clip is). It makes no request of its own: the presenter hands it the lesson's own
// completions.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "Mac/Completions/CompletionRow.hpp"
#include "Mac/Ui/DescribedListModel.hpp"
#include "Models/Lessons/LessonCompletions.hpp"

class AnnotationAudioPlayer;
class ImageService;

class LessonCompletionsListVM : public DescribedListModel<CompletionRow, PlacedCompletion> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(int totalCompletions READ totalCompletions NOTIFY rowsChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY rowsChanged)
    // The recorded answer playing now; empty when none plays.
    Q_PROPERTY(QUrl playingUrl READ playingUrl NOTIFY playingUrlChanged)

public:
    // The signed-in user's id, or none (the session store's user, by default).
    using SelfId = std::function<std::optional<std::string>()>;

    explicit LessonCompletionsListVM(QObject* parent = nullptr);
    // player none: one of its own; images none: the shared image service.
    LessonCompletionsListVM(SelfId selfId, AnnotationAudioPlayer* player, ImageService* images = nullptr,
                            QObject* parent = nullptr);
    // Closing the sheet stops playback and abandons the clip downloads.
    ~LessonCompletionsListVM() override;

    // Shows these completions at once and starts their prefetches; no request is made.
    void setCompletions(LessonCompletions completions);
    const LessonCompletions& completions() const { return completions_; }

    bool empty() const { return count() == 0; }
    int count() const { return rowCount(); }
    int totalCompletions() const { return int(completions_.totalCompletions); }
    // "%lld Completions" for the total, whatever the number.
    QString subtitle() const;
    QUrl playingUrl() const;
    AnnotationAudioPlayer* player() const { return player_; }

    // Records "lesson_completions_played_audio" for the row's learner, then starts or stops
    // the row's recording. A row without a recording does nothing.
    Q_INVOKABLE void toggle(int row);
    // True exactly when the player plays url.
    Q_INVOKABLE bool isPlaying(const QUrl& url) const;
    // The prepared clip's length in seconds; -1 while there is none.
    Q_INVOKABLE double duration(const QUrl& url) const;
    // Stops playback and abandons the downloads: the sheet closes.
    Q_INVOKABLE void close();

    // The first two letters of a one-word name, else the first letters of its first two words
    // (words split at U+0020 only); user-perceived characters, upper-cased.
    static QString initials(const QString& name);

    // The display role is the learner's name.
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    void rowsChanged();
    void playingUrlChanged();

private:
    void prefetchMedia();
    void rebuildRows();
    void onPlayerChanged();
    bool playsRecordingOf(const MiniCompletionUser& user) const;

    SelfId selfId_;
    AnnotationAudioPlayer* player_;
    ImageService* images_;
    LessonCompletions completions_;
    QUrl playingUrl_;
};
