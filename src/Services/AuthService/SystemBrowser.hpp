#pragma once

// The person's web browser, reached through the desktop's opener (xdg-open), whose outcome is
// watched: QDesktopServices only says whether the opener could be started, and xdg-open with
// no browser to run prints "no method available" and exits non-zero some moments later. Once
// installed as the handler of http and https addresses, every QDesktopServices::openUrl of
// them comes here; an opener that is missing, cannot start or fails is announced as
// openFailed, so a sign-in waiting for the browser can say so instead of waiting on.
//
// Where a desktop portal opens addresses (inside Flatpak or Snap) it is not installed:
// QDesktopServices asks the portal, as before. A handler installed later (a test's browser)
// replaces it. Addresses are never printed: a sign-in page's query is nobody's business.

#include <QObject>
#include <QString>
#include <QUrl>

class SystemBrowser : public QObject {
    Q_OBJECT

public:
    // The one of the process, created on first use.
    static SystemBrowser& shared();

    // Makes the shared browser the handler of http and https addresses, unless a portal serves
    // them; true when it did.
    static bool install();

    // The opener run for an address: xdg-open, looked up on PATH at each open.
    QString opener() const;
    void setOpenerName(QString name) { openerName_ = std::move(name); }

public slots:
    // Runs the opener with url, on its own; a failure comes later as openFailed.
    void open(const QUrl& url);

signals:
    // The opener could not show url: it is missing, did not start, crashed or exited non-zero.
    void openFailed(const QUrl& url);

private:
    void fail(const QUrl& url, const char* why);

    QString openerName_ = QStringLiteral("xdg-open");
};
