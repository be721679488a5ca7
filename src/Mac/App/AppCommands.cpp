#include "Mac/App/AppCommands.hpp"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "Config/Version.hpp"
#include "Foundation/Console.hpp"
#include "Mac/App/Updater.hpp"
#include "Mac/App/WindowFrame.hpp"
#include "Tracking/TrackTemplate.hpp"

AppCommands* AppCommands::create(QQmlEngine* engine, QJSEngine*) { return new AppCommands(engine); }

AppCommands::AppCommands(QQmlEngine* engine, QObject* parent) : QObject(parent), engine_(engine) {}

QString AppCommands::version() const { return QString::fromStdString(Version::current()); }

void AppCommands::checkForUpdates(QQuickWindow* asking) {
    Track::shared().track(Track::TrackObject::application, "mac_check_for_updates_tapped");
    Updater::shared().checkForUpdates(asking);
}

void AppCommands::openNewWindow(QQuickWindow* opener) {
    if (!engine_) {
        Console::print("Could not open a window: the commands have no engine");
        return;
    }
    QQmlComponent component(engine_, QUrl(QStringLiteral("qrc:/qt/qml/Tavlio/App/Main.qml")));
    QObject* created = component.create();
    auto* window = qobject_cast<QQuickWindow*>(created);
    if (!window) {
        Console::print("Could not open a window: " + component.errorString().toStdString());
        delete created;
        return;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    // Gone before the engine whose objects it binds to.
    static_cast<QObject*>(window)->setParent(this);
    // Placed by frames, title bars included: the screen's area is what frames may take, and
    // measured by their insides a window put at the area's top-left lands over an opener already
    // there. The new window is framed as its opener is. It keeps clear of every window of the
    // app, not only its opener: New Window chosen again in the same window would otherwise put
    // each new window where the last one opened.
    if (opener) {
        const QMargins frame = opener->frameMargins();
        QList<QRect> open;
        for (const QWindow* shown : QGuiApplication::topLevelWindows())
            if (shown != window && shown->isVisible()) open << shown->frameGeometry();
        window->setGeometry(WindowFrame::cascaded(opener->frameGeometry(), WindowFrame::screenAreas(),
                                                  window->minimumSize().grownBy(frame), open)
                                .marginsRemoved(frame));
    }
    // A closed (hidden) window goes away; the last one closed ends the application.
    connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
        if (!visible) window->deleteLater();
    });
}

#include "moc_AppCommands.cpp"
