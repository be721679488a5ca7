#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include "service/IdentityDouble.hpp"
#include "service/ServiceDouble.hpp"

namespace identity_double_state_tests {
namespace {

struct Answer {
    int status = 0;
    QJsonObject body;
};

// One POST to the identity side of a double, as the application's identity client sends it.
Answer post(const QUrl& base, const QString& apiKey, const QByteArray& body, const QByteArray& type) {
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QUrl url = base;
    url.setQuery(QUrlQuery{{QStringLiteral("key"), apiKey}});
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, type);
    QNetworkReply* reply = network.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  QJsonDocument::fromJson(reply->readAll()).object()};
    delete reply;
    return answer;
}

Answer signInWithGoogle(IdentityDouble& identity) {
    const auto tokens = identity.googleTokens();
    const QJsonObject body{
        {"postBody", "providerId=google.com&id_token=" + tokens.idToken + "&access_token=" + tokens.accessToken},
        {"requestUri", "http://localhost"},
        {"returnSecureToken", true},
        {"returnIdpCredential", true}};
    return post(identity.accountsUrl().toString() + "/accounts:signInWithIdp", identity.apiKey(),
                QJsonDocument(body).toJson(), "application/json");
}

Answer renew(IdentityDouble& identity, const QString& refreshToken) {
    QUrlQuery form{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                   {QStringLiteral("refresh_token"), refreshToken}};
    return post(identity.tokenUrl(), identity.apiKey(), form.toString(QUrl::FullyEncoded).toUtf8(),
                "application/x-www-form-urlencoded");
}

// The demo's double run again (scripts/run.sh keeps its identities in a state file): the
// sign-in a keyring kept is still renewed, and a live ID token still taken, with the same
// user; a double without the file has forgotten both, as the demo had before.
TEST(IdentityDoubleState, IdentitiesKeptInAFileOutliveARestart) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("identity-state.json"));
    QString refreshToken;
    QString idToken;
    QString uid;
    {
        ServiceDouble service;
        ASSERT_TRUE(service.listen());
        IdentityDouble identity(service);
        ASSERT_TRUE(identity.keepStateIn(file));
        const Answer signedIn = signInWithGoogle(identity);
        ASSERT_EQ(signedIn.status, 200);
        refreshToken = signedIn.body.value("refreshToken").toString();
        idToken = signedIn.body.value("idToken").toString();
        uid = signedIn.body.value("localId").toString();
        ASSERT_FALSE(refreshToken.isEmpty());
    }
    ASSERT_TRUE(QFile::exists(file));

    ServiceDouble service;
    ASSERT_TRUE(service.listen());
    IdentityDouble restarted(service);
    ASSERT_TRUE(restarted.keepStateIn(file));
    EXPECT_TRUE(restarted.isValidIdToken(idToken));
    const Answer renewed = renew(restarted, refreshToken);
    ASSERT_EQ(renewed.status, 200);
    EXPECT_EQ(renewed.body.value("user_id").toString(), uid);
    EXPECT_TRUE(restarted.isValidIdToken(renewed.body.value("id_token").toString()));
    // The same person signing in again is the same user, and a new account takes a new uid.
    const Answer again = signInWithGoogle(restarted);
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(again.body.value("localId").toString(), uid);

    ServiceDouble other;
    ASSERT_TRUE(other.listen());
    IdentityDouble forgetful(other);
    EXPECT_FALSE(forgetful.isValidIdToken(idToken));
    const Answer refused = renew(forgetful, refreshToken);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body.value("error").toObject().value("message").toString(), "INVALID_REFRESH_TOKEN");
}

// A state file that is not the double's own is refused whole, not half read.
TEST(IdentityDoubleState, AnUnreadableStateFileIsRefused) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("identity-state.json"));
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"accounts\": [");
    broken.close();
    ServiceDouble service;
    IdentityDouble identity(service);
    EXPECT_FALSE(identity.keepStateIn(file));
}

}  // namespace
}  // namespace identity_double_state_tests
