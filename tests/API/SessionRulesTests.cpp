// The rules of the application's sessions hold for every request they make.
//
// Every transfer of the application speaks HTTP/1.1 to a TLS server that offers HTTP/2 beside it
// by ALPN, as real hosts do: the service client's exchange, the images, the clip downloads, the
// hosted services' clients (Fetch) and a request a library builds itself on a session of the
// application (QtNetworkAuth's token request). Qt 6.4 would take HTTP/2 wherever it is offered,
// and its HTTP/2 reads without regard for a reply's read bound and strands a request sent again
// after a GOAWAY. The double records what each request's connection chose; a connection that
// chose HTTP/2 carries no request it can read.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <qcoro6/qcoro/qcorotask.h>

#include "API/BackendError.hpp"
#include "API/Exchange.hpp"
#include "Config/Fetch.hpp"
#include "Config/Network.hpp"
#include "Services/Audio/AnnotationAudioPlayer.hpp"
#include "Services/Network/BoundedDownload.hpp"
#include "service/ServiceDouble.hpp"
#include "support/TlsSuite.hpp"
#include "support/WaitUntil.hpp"

namespace session_rules_tests {

using testing_support::waitUntil;
using Response = ServiceDouble::Response;

namespace {

enum class Transfer { exchange, image, clip, fetch, builtElsewhere };

struct Row {
    const char* name;
    Transfer transfer;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class HttpVersion : public testing_support::TlsSuite<::testing::TestWithParam<Row>> {
protected:
    void SetUp() override {
        ASSERT_EQ(authority->failure(), "");
        QSslConfiguration tls = authority->serverConfiguration(QStringLiteral("trusted"));
        tls.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2, QSslConfiguration::NextProtocolHttp1_1});
        ASSERT_TRUE(server.listen(tls));
        trustTheAuthority();
    }

    ServiceDouble server;
};

// The double offers HTTP/2 indeed: a client that asks for it gets it.
TEST_F(HttpVersion, TheDoubleOffersHttp2ToAClientThatAsksForIt) {
    QSslSocket client;
    QSslConfiguration asking = QSslConfiguration::defaultConfiguration();
    asking.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2});
    client.setSslConfiguration(asking);
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port());
    ASSERT_TRUE(waitUntil([&] { return client.isEncrypted(); }, 10000)) << client.errorString().toStdString();
    EXPECT_EQ(client.sslConfiguration().nextNegotiatedProtocol(), QSslConfiguration::ALPNProtocolHTTP2);
}

TEST_P(HttpVersion, EveryTransferSpeaksHttp11WhereHttp2IsOffered) {
    QFile clip(QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR "/clips/tone.m4a"));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    server.setRoute("GET", "/r/tone.m4a", Response::bytes(clip.readAll(), "audio/mp4"));
    server.setRoute("GET", "/thing", Response::json(R"({"ok":true})"));
    server.setRoute("POST", "/thing", Response::json(R"({"ok":true})"));
    std::unique_ptr<QNetworkAccessManager> session(Network::makeSession(nullptr));

    bool done = false;
    bool answered = false;
    std::unique_ptr<Network::Fetch> fetch;
    std::unique_ptr<QNetworkReply> reply;
    QTemporaryDir folder;
    std::unique_ptr<AnnotationAudioPlayer> player;
    const auto run = [&]() -> QCoro::Task<void> {
        switch (GetParam().transfer) {
            case Transfer::exchange: {
                // Named: temporaries inside a co_await expression are not safe with GCC 12.
                const APIClient::Outgoing outgoing{QNetworkRequest(server.url("/thing"))};
                const APIClient::Limits limits;
                try {
                    answered = (co_await APIClient::exchange(*session, outgoing, limits)).status == 200;
                } catch (const TransportError&) {
                }
                break;
            }
            case Transfer::image: {
                const BoundedDownload::Request request{server.url("/thing"), 1024 * 1024};
                answered = (co_await boundedDownload(Network::sharedSession(), request)).status == 200;
                break;
            }
            default: co_return;  // not a coroutine's
        }
        done = true;
    };
    auto running = run();
    switch (GetParam().transfer) {
        case Transfer::exchange:
        case Transfer::image: break;
        case Transfer::clip: {
            AnnotationAudioPlayer::Options options;
            options.cacheDirectory = folder.path();
            player = std::make_unique<AnnotationAudioPlayer>(options);
            player->prefetch({server.url("/r/tone.m4a")});
            ASSERT_TRUE(waitUntil([&] { return player->preparing() == 0; }, 15000));
            answered = player->isPrepared(server.url("/r/tone.m4a"));
            done = true;
            break;
        }
        case Transfer::fetch: {
            QNetworkRequest request(server.url("/thing"));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            fetch = std::make_unique<Network::Fetch>(
                *session, Network::Fetch::Request{.request = request, .method = "POST", .body = "{}"});
            QObject::connect(fetch.get(), &Network::Fetch::done, [&] {
                answered = fetch->result().succeeded();
                done = true;
            });
            break;
        }
        case Transfer::builtElsewhere: {
            QNetworkRequest request(server.url("/thing"));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            reply.reset(session->post(request, QByteArray("grant_type=authorization_code")));
            QObject::connect(reply.get(), &QNetworkReply::finished, [&] {
                answered = reply->error() == QNetworkReply::NoError &&
                           reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
                done = true;
            });
            break;
        }
    }
    ASSERT_TRUE(waitUntil([&] { return done; }, 15000));
    EXPECT_TRUE(answered);
    ASSERT_FALSE(server.requests().empty());
    for (const auto& request : server.requests()) EXPECT_NE(request.protocol, QSslConfiguration::ALPNProtocolHTTP2);
}

// A request a library builds on a session of the application, and reads only once it has
// finished, is refused past Network::kUnreadAnswerBytes: promptly, rather than left waiting for a
// reader while the network thread holds its bound.
TEST(SessionRules, AnAnswerToARequestBuiltElsewhereIsRefusedPastItsBound) {
    ServiceDouble server;
    ASSERT_TRUE(server.listen());
    std::unique_ptr<QNetworkAccessManager> session(Network::makeSession(nullptr));
    session->setTransferTimeout(60000);
    server.setRoute("POST", "/within", Response::bytes(QByteArray(Network::kUnreadAnswerBytes, 'x'), "text/plain"));
    server.setRoute("POST", "/past", Response::bytes(QByteArray(Network::kUnreadAnswerBytes + 1, 'x'), "text/plain"));
    server.setRoute("POST", "/endless", Response::huge(qint64(1) << 40, Response::Framing::untilClose));
    for (const char* path : {"/within", "/past", "/endless"}) {
        SCOPED_TRACE(path);
        QNetworkRequest request(server.url(QString::fromLatin1(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        std::unique_ptr<QNetworkReply> reply(session->post(request, QByteArray("a=b")));
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, 20000));
        if (QByteArray(path) == "/within") {
            EXPECT_EQ(reply->error(), QNetworkReply::NoError);
            EXPECT_EQ(reply->readAll().size(), Network::kUnreadAnswerBytes);
        } else {
            EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HttpVersion,
                         ::testing::Values(Row{"theExchange", Transfer::exchange}, Row{"anImage", Transfer::image},
                                           Row{"aClip", Transfer::clip}, Row{"aFetch", Transfer::fetch},
                                           Row{"aRequestBuiltElsewhere", Transfer::builtElsewhere}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace session_rules_tests
