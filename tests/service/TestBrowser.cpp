/*
 * Stands in for the system browser by taking over http and https URLs that the application opens
 * through QDesktopServices. Each URL is recorded and, when following is on, fetched from the event
 * loop. Redirects and form_post pages lead from one visit to the next until a link with the
 * application's scheme is handed back, a page is left showing or the chain is cut off. Each of
 * these endings counts one finished navigation.
 */
#include "service/TestBrowser.hpp"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>

namespace {

// The one form of a form_post page: its action and hidden fields.
bool readForm(const QString& page, QUrl& action, QByteArray& body) {
    static const QRegularExpression formPattern(QStringLiteral("<form method=\"post\" action=\"([^\"]*)\">"));
    static const QRegularExpression fieldPattern(
        QStringLiteral("<input type=\"hidden\" name=\"([^\"]*)\" value=\"([^\"]*)\"/>"));
    const auto form = formPattern.match(page);
    if (!form.hasMatch()) return false;
    // The ampersand goes last so that text is unescaped only once: "&amp;lt;" becomes "&lt;", not
    // "<".
    auto unescape = [](QString text) {
        return text.replace("&quot;", "\"")
            .replace("&lt;", "<")
            .replace("&gt;", ">")
            .replace("&#39;", "'")
            .replace("&amp;", "&");
    };
    action = QUrl(unescape(form.captured(1)));
    for (auto it = fieldPattern.globalMatch(page); it.hasNext();) {
        const auto field = it.next();
        if (!body.isEmpty()) body.append('&');
        body.append(QUrl::toPercentEncoding(unescape(field.captured(1))))
            .append('=')
            .append(QUrl::toPercentEncoding(unescape(field.captured(2))));
    }
    return true;
}

}  // namespace

TestBrowser::TestBrowser(QString appScheme)
    : appScheme_(std::move(appScheme)), network_(new QNetworkAccessManager(this)) {
    // Redirects have to come back as replies, because visit() must see each Location itself to
    // catch one that points to the application's scheme.
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    network_->setProxy(QNetworkProxy::NoProxy);
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
}

TestBrowser::~TestBrowser() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TestBrowser::open(const QUrl& url) {
    const QUrl target = url;  // url may be one of opened's own elements
    opened.push_back(target);
    if (!follows) return;
    // A browser loads the page after the application's call has returned.
    QMetaObject::invokeMethod(
        this, [this, target] { visit(target, "GET", {}, 0); }, Qt::QueuedConnection);
}

// Runs one step of a navigation and calls itself from the reply's finished handler for the next.
// The application's scheme is tested before the hop limit, so a link reached on hop 11 is still
// handed over, while an http URL there ends the navigation unfetched.
void TestBrowser::visit(const QUrl& url, const QByteArray& method, const QByteArray& body, int hops) {
    if (url.scheme().compare(appScheme_, Qt::CaseInsensitive) == 0) {
        handedToApp.push_back(url);
        ++finishedNavigations;
        if (openInApp) openInApp(url);
        return;
    }
    if (hops > 10 || (url.scheme() != "http" && url.scheme() != "https")) {
        ++finishedNavigations;
        return;
    }
    QNetworkRequest request(url);
    QNetworkReply* reply = nullptr;
    if (method == "POST") {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        reply = network_->post(request, body);
    } else {
        reply = network_->get(request);
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, hops] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = reply->rawHeader("Location");
        if (status >= 300 && status < 400 && !location.isEmpty()) {
            // Location may be relative, so it is resolved against the URL just fetched.
            visit(url.resolved(QUrl::fromEncoded(location)), "GET", {}, hops + 1);
            return;
        }
        const QString page = QString::fromUtf8(reply->readAll());
        QUrl action;
        QByteArray form;
        if (status == 200 && readForm(page, action, form)) {
            visit(url.resolved(action), "POST", form, hops + 1);
            return;
        }
        ++finishedNavigations;  // a page is shown; the person is done here
    });
}

#include "moc_TestBrowser.cpp"
