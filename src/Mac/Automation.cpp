/*
 * Turns text lines read from one local socket into look-ups in the live Qt object tree and into
 * synthetic input, and writes one reply line for each. The constructor opens the server; the first
 * connection closes it to others and ties readyRead to answer, which cuts the stream into lines
 * and hands each to run. run picks the window afresh for every line and searches it by objectName
 * through resolve or collect, so no object found is kept between commands. The same socket carries
 * "open" lines nobody asked for, and a click that opens an address can put one ahead of its own
 * "yes".
 */
#include "Mac/Automation.hpp"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLocalSocket>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

#include "Foundation/Console.hpp"

// Where the windowing system's input enters the application, as Qt Gui exports it for its own test
// library: clicks and keys go the whole way a person's do (shortcuts, popups, grabs).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers modifiers, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString& text = QString(), bool autorepeat = false, ushort count = 1);

namespace {

// With several windows shown, the first in Qt's list is the one driven.
QQuickWindow* shownWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isVisible()) return quick;
    return nullptr;
}

// What lies under an object: an item's visual children (a loaded screen hangs there, not among
// its loader's QObject children), a popup's content, and then its QObject children (a popup is
// not an item and hangs only there).
QList<QObject*> under(QObject* object) {
    QList<QObject*> list;
    if (auto* window = qobject_cast<QQuickWindow*>(object)) {
        list << window->contentItem();
    } else if (auto* item = qobject_cast<QQuickItem*>(object)) {
        for (QQuickItem* child : item->childItems()) list << child;
    } else if (auto* content = object->property("contentItem").value<QQuickItem*>()) {
        list << content;
    }
    // An item is often both a visual child and a QObject child of the same parent, so it can be
    // listed twice; collect drops the repeat.
    list << object->children();
    return list;
}

bool shows(QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    // An object without an "opened" property gives an invalid value, which reads as false, so
    // plain helper objects don't count as shown.
    if (!item) return object->property("opened").toBool();
    // opacity() is the item's own value, not multiplied by its parents', so an opaque child of a
    // fully transparent parent is only found out by walking up.
    for (QQuickItem* at = item; at; at = at->parentItem())
        if (!at->isVisible() || at->opacity() <= 0) return false;
    return item->window() && item->width() > 0 && item->height() > 0;
}

// Every shown object of that name under root, in the order a depth-first walk meets them.
void collect(QObject* at, const QString& name, QSet<QObject*>& seen, QList<QObject*>& found, bool firstOnly) {
    for (QObject* child : under(at)) {
        if (!child || seen.contains(child)) continue;
        // Marked before the name test and shared by the whole recursion: an object reached by two
        // routes is counted once and searched once. Hidden objects are still searched below, since
        // a popup may hang under one.
        seen.insert(child);
        if (child->objectName() == name && shows(child)) {
            found << child;
            if (firstOnly) return;
        }
        collect(child, name, seen, found, firstOnly);
        if (firstOnly && !found.isEmpty()) return;
    }
}

QObject* resolve(QQuickWindow* window, const QString& path) {
    QObject* at = window;
    for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // A fresh set for each name. For "sheet/close" the first shown "sheet" is taken, then the
        // first shown "close" at any depth below it; there is no going back to a second "sheet" if
        // that one has no "close".
        QSet<QObject*> seen;
        QList<QObject*> found;
        collect(at, name, seen, found, true);
        if (found.isEmpty()) return nullptr;
        at = found.first();
    }
    // A path without names leaves the search at the window, which is not a valid target.
    return at == window ? nullptr : at;
}

}  // namespace

Automation::Automation() {
    const QString path = qEnvironmentVariable("TAVLIO_AUTOMATION_SOCKET");
    if (path.isEmpty()) return;
    // This user's socket, and one driver: once it is connected, nobody else can connect.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(path)) {
        Console::print("Automation: cannot listen on " + path.toStdString());
        return;
    }
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        QLocalSocket* socket = server_.nextPendingConnection();
        if (!socket) return;
        // Closing ends only the listening; the socket already taken from the queue stays
        // connected.
        server_.close();
        driver_ = socket;
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
    });
    // Set only once listening has succeeded. Qt calls the handler by name, so the string must
    // match the slot openInBrowser(QUrl). Other schemes still go to the system.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openInBrowser");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openInBrowser");
    Console::print("Automation: driven through " + path.toStdString());
}

Automation::~Automation() {
    // The handlers are set in two states: still waiting for a driver, or having one, when the
    // server no longer listens. Both must be tested; after a failed listen neither holds.
    if (driver_ || server_.isListening()) {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
}

void Automation::openInBrowser(const QUrl& url) {
    // Before a driver connects the address is dropped. The encoded form keeps it on one line.
    if (driver_) driver_->write("open " + url.toEncoded() + "\n");
}

void Automation::answer(QLocalSocket* socket) {
    // One readyRead may bring several lines or half of one; an unfinished line stays buffered
    // until the rest arrives.
    while (socket->canReadLine()) {
        const QString line = QString::fromUtf8(socket->readLine()).trimmed();
        socket->write(run(line) + "\n");
    }
}

// Commands whose argument is not a path (count, grab, key) are answered first, before resolve
// could reject them. For "property sheet/title text" the sections are the command, the path and
// the property name, so object names in a path cannot hold blanks.
QByteArray Automation::run(const QString& line) {
    QQuickWindow* window = shownWindow();
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString argument = line.section(QLatin1Char(' '), 1, 1);
    const QString rest = line.section(QLatin1Char(' '), 1);  // a file name may hold blanks
    if (!window) return "no";
    if (command == QLatin1String("count")) {
        QSet<QObject*> seen;
        QList<QObject*> found;
        collect(window, argument, seen, found, false);
        return QByteArray::number(found.size());
    }
    if (command == QLatin1String("grab")) return window->grabWindow().save(rest, "PNG") ? "yes" : "no";
    if (command == QLatin1String("key")) {
        const QKeySequence sequence = QKeySequence::fromString(argument);
        if (sequence.isEmpty()) return "no";
        const QKeyCombination key = sequence[0];
        // Only the first chord of the sequence is sent, with an empty text, so a field that
        // inserts the event's text gains no characters.
        qt_handleKeyEvent(window, QEvent::KeyPress, key.key(), key.keyboardModifiers());
        qt_handleKeyEvent(window, QEvent::KeyRelease, key.key(), key.keyboardModifiers());
        return "yes";
    }
    QObject* object = resolve(window, argument);
    if (!object) return "no";
    auto* item = qobject_cast<QQuickItem*>(object);
    if (command == QLatin1String("property")) {
        const QVariant value = object->property(line.section(QLatin1Char(' '), 2, 2).toUtf8().constData());
        if (!value.isValid()) return "no";
        // Line breaks in the value become blanks, because the driver reads one line as one reply.
        return "yes " + value.toString().replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8();
    }
    // A popup has no item geometry: find reports it as shown with a zero area, and click refuses
    // it.
    if (!item) return command == QLatin1String("find") ? "yes 0 0 0 0" : "no";
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (command == QLatin1String("find"))
        return QStringLiteral("yes %1 %2 %3 %4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()).toUtf8();
    if (command == QLatin1String("click")) {
        // Where a person's pointer would be; what receives the click is the window's to decide.
        static int timestamp = 0;
        const QPointF at = area.center();
        const QPointF global = window->mapToGlobal(at);
        // The time stamps are made up: presses fall at 1000, 2100, 3200 and so on, far enough
        // apart that two clicks on one spot don't merge into a double click.
        qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                            Qt::NoModifier, timestamp += 1000);
        qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                            Qt::NoModifier, timestamp += 100);
        return "yes";
    }
    return "no";
}

#include "moc_Automation.cpp"
