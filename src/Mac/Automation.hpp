#pragma once

// A driver's way into the running application, for the test that walks the main road through
// the built program. It exists only in tavlio-test-driven, a program of its own that a build makes
// when asked to (TAVLIO_TEST_AUTOMATION) and that nothing installs, never in the tavlio program,
// and even there it stays off unless TAVLIO_AUTOMATION_SOCKET names a local socket: a Unix-domain
// socket of this user only, never a network port. Through it a driver asks what a person sees
// and does what a person does, nothing more:
//   find PATH            "yes X Y W H" (the item's area in the window) when it shows, else "no"
//   count NAME           how many items of that name show
//   property PATH NAME   "yes VALUE" (on one line) or "no"
//   click PATH           a left click at the item's centre, as mouse events to the window
//   key KEY              a key press and release (QKeySequence text, e.g. "Escape") to the window
//   grab FILE            a PNG of the window as drawn
// A PATH is object names joined by "/", each looked up under the one before. An item shows when
// it and its ancestors are visible and not transparent and it has an area; a popup, when open.
// The application also tells the driver, as "open URL", every web address it hands to the
// browser: the driver stands in for the person's browser.

#include <QLocalServer>
#include <QObject>
#include <QUrl>

class QLocalSocket;

class Automation : public QObject {
    Q_OBJECT

public:
    // Listens only when TAVLIO_AUTOMATION_SOCKET is set.
    Automation();
    ~Automation() override;

public slots:
    // The browser: the address goes to the driver instead of the system's browser.
    void openInBrowser(const QUrl& url);

private:
    void answer(QLocalSocket* socket);
    QByteArray run(const QString& line);

    QLocalServer server_;
    QLocalSocket* driver_ = nullptr;
};
