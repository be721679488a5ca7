#include "Config/Network.hpp"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>

#include "Foundation/SafeAddress.hpp"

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

bool isLoopbackHost(const QString& host) { return SafeAddress::isLoopbackHost(host.toStdString()); }

bool isSafeServiceUrl(const QUrl& url) {
    // QUrl has already put the host in its canonical form ("127.1" reads "127.0.0.1", an
    // IPv6 literal is compressed), which is the form the rule knows.
    return url.isValid() && SafeAddress::isSafe(url.scheme().toStdString(), url.host().toStdString());
}

bool isSafeRedirect(const QUrl& from, const QUrl& to) {
    return to.isValid() && SafeAddress::isSafeRedirect(from.scheme().toStdString(), to.scheme().toStdString(),
                                                       to.host().toStdString());
}

QNetworkAccessManager* makeSession(QObject* parent, Redirects redirects) {
    auto* manager = new QNetworkAccessManager(parent);
    manager->setCookieJar(new NoCookies(manager));
    manager->setRedirectPolicy(redirects == Redirects::sameHostOnly ? QNetworkRequest::ManualRedirectPolicy
                                                                    : QNetworkRequest::NoLessSafeRedirectPolicy);
    manager->setAutoDeleteReplies(false);
    manager->setProxyFactory(new LoopbackBypassingProxies());
    return manager;
}

QNetworkAccessManager& sharedSession() {
    static QNetworkAccessManager* session = makeSession(nullptr, Redirects::sameHostOnly);
    return *session;
}

}  // namespace Network
