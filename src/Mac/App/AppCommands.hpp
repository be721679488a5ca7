#pragma once

// The commands of the application menu: what runs when a person chooses them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

class AppCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    static AppCommands* create(QQmlEngine* engine, QJSEngine*);
    explicit AppCommands(QQmlEngine* engine = nullptr, QObject* parent = nullptr);

    QString version() const;

    // "Check for Updates…": raises "application-mac_check_for_updates_tapped", then asks the
    // updater to check and show the outcome. Always enabled.
    Q_INVOKABLE void checkForUpdates();
    // "New Window": another window over the same session.
    Q_INVOKABLE void openNewWindow();

private:
    QQmlEngine* engine_ = nullptr;
};
