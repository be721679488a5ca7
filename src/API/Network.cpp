/*
 * Creates the one QNetworkAccessManager and decides which redirects its replies may follow. The
 * two belong together: the session's policy holds a redirect until the reply emits
 * redirectAllowed, and guardRedirects either emits it or aborts. A reply of this session must
 * therefore be passed to guardRedirects before a redirect can arrive.
 */
#include "API/Network.hpp"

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
// The system proxy for the service; never for the developer's own machine, whose server a
// proxy could not reach.
class LoopbackBypassingProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        const QString host = query.peerHostName();
        const QHostAddress address(host);
        if (host.compare("localhost", Qt::CaseInsensitive) == 0 || (!address.isNull() && address.isLoopback()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};
}  // namespace

namespace Network {

QNetworkAccessManager& sharedSession() {
    static QNetworkAccessManager* session = [] {
        auto* manager = new QNetworkAccessManager();
        manager->setCookieJar(new NoCookies(manager));
        manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
        // Finished replies are not deleted by the manager; whoever receives one must delete it.
        manager->setAutoDeleteReplies(false);
        manager->setProxyFactory(new LoopbackBypassingProxies());
        return manager;
    }();
    return *session;
}

void guardRedirects(QNetworkReply* reply) {
    // Copied up front, so each hop of a chain is compared with the first request, not with the hop
    // before it.
    const QUrl origin = reply->request().url();
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, origin](const QUrl& target) {
        // A port left out counts as the origin scheme's default on both sides, so a step from http
        // to https with no port written compares 80 with 80 and passes.
        const bool sameHost = target.host().compare(origin.host(), Qt::CaseInsensitive) == 0 &&
                              target.port(origin.scheme() == "https" ? 443 : 80) ==
                                  origin.port(origin.scheme() == "https" ? 443 : 80);
        const bool schemeOk = target.scheme() == origin.scheme() ||
                              (origin.scheme() == "http" && target.scheme() == "https");
        if (sameHost && schemeOk) emit reply->redirectAllowed();
        else reply->abort();
    });
}

}  // namespace Network
