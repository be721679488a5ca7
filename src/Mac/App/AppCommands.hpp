#pragma once

// The commands of the application menu: what runs when a person chooses them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickWindow;

class AppCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    static AppCommands* create(QQmlEngine* engine, QJSEngine*);
    // No default: QML makes a singleton that can be made without arguments that way, not by
    // create(), and the commands would have no engine to open a window with.
    explicit AppCommands(QQmlEngine* engine, QObject* parent = nullptr);

    QString version() const;

    // "Check for Updates…": raises "application-mac_check_for_updates_tapped", then asks the
    // updater to check and show the outcome in asking, the window it was chosen in. Always enabled.
    Q_INVOKABLE void checkForUpdates(QQuickWindow* asking = nullptr);
    // "New Window": another window over the same session, a step below and to the right of
    // opener, the window it was chosen in, and clear of every window of the app, so that it
    // hides behind none of them. It lives until it is closed, or at the latest as long as this
    // engine's commands.
    Q_INVOKABLE void openNewWindow(QQuickWindow* opener);

private:
    QQmlEngine* engine_ = nullptr;
};
