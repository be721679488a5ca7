#pragma once

// The shelves screen's view models. ShelvesScreenModel is the screen: it owns the feed model and
// the three shelves, starts the feed once, reveals New Releases six at a time, opens a lesson's
// completions (with its event) and serves the account menu: the signed-in identity's name and
// e-mail from the authentication service, the account's picture, and Sign Out.
//
// ShelfModel is one shelf as a list of lesson cards: For You (the hero lessons), New Releases
// (one row per display item, as many as revealed) or Recent. It holds only the shelf's lessons,
// shared with the feed; a card is made when the view first asks for it, so a card that never
// scrolls into view costs nothing.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "Mac/Completions/LessonCompletionsListVM.hpp"
#include "Mac/Shelves/FeedViewModel.hpp"
#include "Mac/Shelves/LessonCard.hpp"
#include "Mac/Ui/DescribedListModel.hpp"

class ShelfModel : public DescribedListModel<LessonCard, LessonRef> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A shelf belongs to its screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY countChanged)
    // New Releases: lessons beyond the revealed rows wait for "See more".
    Q_PROPERTY(bool canRevealMore READ canRevealMore NOTIFY countChanged)

public:
    enum class Kind { ForYou, NewReleases, Recent };
    Q_ENUM(Kind)

    static constexpr int kRevealStep = 6;

    ShelfModel(Kind kind, FeedViewModel* feed, QObject* parent = nullptr);

    Kind kind() const { return kind_; }
    int count() const { return rowCount(); }
    bool empty() const { return count() == 0; }
    bool canRevealMore() const { return kind_ == Kind::NewReleases && revealCount_ < available_; }
    int revealCount() const { return revealCount_; }
    // Adds six rows to New Releases; answers the new reveal count.
    int revealMore();
    // The lesson of a row, or none.
    LessonRef lessonAt(int row) const;

    // The display role is the title on one line.
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    void countChanged();

private:
    std::vector<LessonRef> shelfLessons() const;
    void rebuild();

    Kind kind_;
    QPointer<FeedViewModel> feed_;
    int revealCount_ = kRevealStep;
    int available_ = 0;  // New Releases: all display lessons, revealed or not
};

class ShelvesScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(FeedViewModel* feed READ feed CONSTANT)
    Q_PROPERTY(ShelfModel* forYou READ forYou CONSTANT)
    Q_PROPERTY(ShelfModel* newReleases READ newReleases CONSTANT)
    Q_PROPERTY(ShelfModel* recent READ recent CONSTANT)
    Q_PROPERTY(QString accountName READ accountName NOTIFY accountChanged)
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY accountChanged)
    Q_PROPERTY(bool hasAccountName READ hasAccountName NOTIFY accountChanged)
    Q_PROPERTY(bool hasAccountEmail READ hasAccountEmail NOTIFY accountChanged)
    Q_PROPERTY(QUrl accountPictureUrl READ accountPictureUrl NOTIFY accountChanged)
    // The lesson whose completions are open; empty while none is.
    Q_PROPERTY(QString presentedLessonId READ presentedLessonId NOTIFY presentedLessonChanged)
    Q_PROPERTY(QString presentedLessonTitle READ presentedLessonTitle NOTIFY presentedLessonChanged)

public:
    // Who is signed in, as the account menu shows it.
    struct Identity {
        std::optional<std::string> displayName;
        std::optional<std::string> email;
        std::optional<std::string> pictureUrl;  // the account's picture
        bool operator==(const Identity&) const = default;
    };
    struct Environment {
        FeedViewModel::Environment feed;
        std::function<Identity()> identity;
        std::function<void()> signOut;
        // Calls back whenever what identity answers may have changed.
        std::function<void(QObject* receiver, std::function<void()> changed)> watchIdentity;
        // A feed to start with instead of loading one; none loads the service's.
        std::function<std::optional<API::Lessons::LessonsFeedResponse>()> initialFeed;
        // The application's: the authentication service's current user, the session store's
        // account and sign-out; under design-time previews the sample feed, and no request.
        static Environment standard();
    };

    explicit ShelvesScreenModel(QObject* parent = nullptr);
    ShelvesScreenModel(Environment environment, QObject* parent = nullptr);
    ~ShelvesScreenModel() override;

    FeedViewModel* feed() const { return feed_; }
    ShelfModel* forYou() const { return forYou_; }
    ShelfModel* newReleases() const { return newReleases_; }
    ShelfModel* recent() const { return recent_; }

    QString accountName() const;
    QString accountEmail() const;
    bool hasAccountName() const { return identity_.displayName.has_value(); }
    bool hasAccountEmail() const { return identity_.email.has_value(); }
    QUrl accountPictureUrl() const;
    QString presentedLessonId() const;
    QString presentedLessonTitle() const;

    // The screen came into view: the feed starts, once, from the initial feed when there is one.
    Q_INVOKABLE void appear();
    // "See more" under New Releases.
    Q_INVOKABLE void revealMoreNewReleases();
    // The completers of a card were activated: records the event, then presents the sheet.
    Q_INVOKABLE void openCompletions(const QString& lessonId);
    // Hands the presented lesson's completions to the sheet's model, so it shows them at once.
    Q_INVOKABLE void fillCompletions(LessonCompletionsListVM* model) const;
    Q_INVOKABLE void dismissCompletions();
    Q_INVOKABLE void signOut();

signals:
    void accountChanged();
    void presentedLessonChanged();

private:
    void refreshIdentity();

    Environment environment_;
    FeedViewModel* feed_;
    ShelfModel* forYou_;
    ShelfModel* newReleases_;
    ShelfModel* recent_;
    Identity identity_;
    LessonRef presented_;
};
