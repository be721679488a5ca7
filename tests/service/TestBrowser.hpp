#pragma once

// The system browser of the tests: installed as the handler of http and https addresses
// (QDesktopServices::setUrlHandler), it follows what the application opens over real HTTP as a
// browser would: redirects, and the auto-submitting form a form_post answer is. An address of
// the application's own scheme ends the navigation and goes where the operating system would
// send it (a second instance that forwards it to the running one); a loopback redirect is
// simply visited, which is how the Google listener receives its answer.

#include <functional>
#include <vector>

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

class TestBrowser : public QObject {
    Q_OBJECT

public:
    explicit TestBrowser(QString appScheme = QStringLiteral("tavlio"));
    ~TestBrowser() override;

    // Where an address of the application's scheme goes.
    std::function<void(const QUrl&)> openInApp;
    // False: pages are opened but the person never finishes (nothing is followed).
    bool follows = true;

    std::vector<QUrl> opened;       // what the application asked to open
    std::vector<QUrl> handedToApp;  // addresses of the application's scheme reached
    int finishedNavigations = 0;

public slots:
    void open(const QUrl& url);

private:
    void visit(const QUrl& url, const QByteArray& method, const QByteArray& body, int hops);

    QString appScheme_;
    QNetworkAccessManager* network_;
};
