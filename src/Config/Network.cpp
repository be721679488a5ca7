#include "Config/Network.hpp"

#include <QHostAddress>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>
#include <QNetworkReply>

namespace {
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// The system proxy for outside services; never for the developer's own machine, whose server
// a proxy could not reach.
class LoopbackBypassingProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        if (Network::isLoopbackHost(query.peerHostName())) return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};
}  // namespace

namespace Network {

bool isLoopbackHost(const QString& host) {
    if (host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isSafeServiceUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == "https" || (scheme == "http" && isLoopbackHost(url.host()));
}

QNetworkAccessManager* makeSession(QObject* parent, Redirects redirects) {
    auto* manager = new QNetworkAccessManager(parent);
    manager->setCookieJar(new NoCookies(manager));
    manager->setRedirectPolicy(redirects == Redirects::sameHostOnly ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                                    : QNetworkRequest::NoLessSafeRedirectPolicy);
    manager->setAutoDeleteReplies(false);
    manager->setProxyFactory(new LoopbackBypassingProxies());
    return manager;
}

QNetworkAccessManager& sharedSession() {
    static QNetworkAccessManager* session = makeSession(nullptr, Redirects::sameHostOnly);
    return *session;
}

void guardRedirects(QNetworkReply* reply) {
    const QUrl origin = reply->request().url();
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, origin](const QUrl& location) {
        const QUrl target = origin.resolved(location);
        const int defaultPort = origin.scheme() == "https" ? 443 : 80;
        const bool sameHost = target.host().compare(origin.host(), Qt::CaseInsensitive) == 0 &&
                              target.port(defaultPort) == origin.port(defaultPort);
        const bool schemeOk = target.scheme() == origin.scheme() ||
                              (origin.scheme() == "http" && target.scheme() == "https");
        if (sameHost && schemeOk) emit reply->redirectAllowed();
        else reply->abort();
    });
}

}  // namespace Network
