#pragma once

// The application's updater. It reads a small JSON feed over https (or http to a loopback
// host) from a build setting, compares the version it names with this build's, tells the
// person, and on request opens the download page (https only) in the browser. It never
// downloads or runs anything itself.
//
// The feed: {"version": "1.2.0", "url": "https://tavlio.app/download", "notes": "..."}
// "version" is a three-part version, "url" an https page; "notes" is optional text.

#include <optional>
#include <string>
#include <variant>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
#ifndef Q_MOC_RUN  // moc cannot read the coroutine headers
#include <qcoro6/qcoro/qcorotask.h>
#endif

class QNetworkAccessManager;
class QTimer;

class Updater : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool presenting READ presenting WRITE setPresenting NOTIFY presentingChanged)
    // The window whose dialog shows the outcome while presenting; none when no window is open.
    Q_PROPERTY(QWindow* presenter READ presenter NOTIFY presentingChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY stateChanged)
    Q_PROPERTY(bool canDownload READ canDownload NOTIFY stateChanged)

public:
    enum State { Idle, Checking, UpToDate, UpdateAvailable, Failed };
    Q_ENUM(State)

    struct Feed {
        std::string version;
        QUrl url;
        QString notes;
    };
    static constexpr qint64 kMaxFeedBytes = 64 * 1024;

    // The feed as read, or why it is not usable.
    static std::variant<Feed, QString> parseFeed(const QByteArray& body);

    // The feed address of this build: the environment variable TAVLIO_UPDATE_FEED_URL when set,
    // else the compiled-in setting. Empty (no checks) when unset or not an allowed address.
    static QUrl configuredFeedUrl();

    // The application's updater over the shared session, made on first use.
    static Updater& shared();
    static Updater* create(QQmlEngine*, QJSEngine*);

    Updater(QUrl feedUrl, std::string currentVersion, QNetworkAccessManager& session, QObject* parent = nullptr);

    // Starts the updater's own schedule: a quiet check now and every day, which speaks up only
    // when a newer version exists. Nothing happens when no feed is configured.
    void start();

    // The person asked in window asking: check and show the outcome there, whatever it is. A
    // running check's outcome moves there. Without a window, it shows where presenting does.
    Q_INVOKABLE void checkForUpdates(QWindow* asking = nullptr);
    // The dialog in window was closed: the outcome is no longer shown. Another window's closing
    // changes nothing.
    Q_INVOKABLE void dismiss(QWindow* window);
    // Opens the newer version's download page in the browser; false when there is none or it
    // is not an https page.
    Q_INVOKABLE bool openDownloadPage();

    // One check; when quiet, only a newer version is shown.
    QCoro::Task<void> check(bool quiet);

    State state() const { return state_; }
    bool presenting() const { return presenting_; }
    // Shows the outcome (in the window that asked last, or, gone or never named, the active one)
    // or stops showing it.
    void setPresenting(bool presenting);
    QWindow* presenter() const { return presenter_; }
    QString title() const;
    QString message() const;
    QString releaseNotes() const { return state_ == UpdateAvailable ? feed_.notes : QString(); }
    bool canDownload() const { return state_ == UpdateAvailable; }
    const QUrl& feedUrl() const { return feedUrl_; }
    const std::optional<Feed>& availableUpdate() const { return available_; }

signals:
    void stateChanged();
    void presentingChanged();

private:
    QCoro::Task<QByteArray> fetchFeed();
    void setState(State state);
    // Shows the outcome in window in (none: the presenter's, or the active one) or stops.
    void present(bool presenting, QWindow* in);

    QUrl feedUrl_;
    std::string currentVersion_;
    QNetworkAccessManager& session_;
    QTimer* schedule_ = nullptr;
    State state_ = Idle;
    bool presenting_ = false;
    QPointer<QWindow> presenter_;
    bool checking_ = false;
    Feed feed_;
    std::optional<Feed> available_;
    QString failure_;
};
