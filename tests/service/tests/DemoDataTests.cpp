/*
 * Checks the demo data installed in a local ServiceDouble: completions, feed, full lessons,
 * thumbnails, tutor pictures and the account. The first test takes completions straight from
 * DemoData and downloads their media; the second starts from the served feed and follows the
 * addresses inside it. Both listen first, install the generated fixtures and then request through
 * get(), which runs an event loop so that the double can answer on the same thread.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

#include "service/DemoData.hpp"
#include "service/ServiceDouble.hpp"

namespace demo_data_tests {
namespace {

// The parts of a reply the tests compare, copied out so that they outlive it; status 0 stands for
// no HTTP answer.
struct Got {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

// Makes an asynchronous GET look synchronous by running a local event loop until the reply
// finishes.
Got get(QNetworkAccessManager& network, const QUrl& url) {
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Without this limit an answer that never comes would hang the test run; after ten seconds the
    // unfinished reply is read as it is.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    Got got{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
    // The status, body and type are already copied, so the reply can be released once control is
    // back in an event loop.
    reply->deleteLater();
    return got;
}

TEST(DemoData, EveryFeedLessonHasStableCompletionsWhoseMediaTheDoubleServes) {
    ServiceDouble service;
    ASSERT_TRUE(service.listen());
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    const std::vector<QString> lessons =
        DemoData::feedLessonIds(QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR "/lessons_feed.json"));
    // A wrong count ends the test before front() is called on a list that might be empty.
    ASSERT_EQ(lessons.size(), 2500u) << "the generated feed's lessons";
    EXPECT_EQ(lessons.front(), QStringLiteral("lesson-00000"));
    QString error;
    ASSERT_TRUE(DemoData::install(service, QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR), &error))
        << error.toStdString();
    // A failed install must return false and say why, and the media requests below still expect
    // the data of the first one.
    EXPECT_FALSE(DemoData::install(service, QStringLiteral("/nonexistent"), &error));
    EXPECT_FALSE(error.isEmpty());

    // Two separate calls must agree, so the content may not depend on chance or on the time.
    EXPECT_EQ(DemoData::completions("lesson-00007"), DemoData::completions("lesson-00007"));
    int pictures = 0, recordings = 0, emptyLessons = 0;
    for (const QString& id :
         {QStringLiteral("lesson-00000"), QStringLiteral("lesson-00001"), QStringLiteral("lesson-00002"),
          QStringLiteral("lesson-00003"), QStringLiteral("lesson-02499")}) {
        SCOPED_TRACE(id.toStdString());
        // The completions a lesson of the feed carries; the sheet shows them as they are.
        const QJsonObject body = DemoData::completions(id);
        const QJsonArray users = body.value("users").toArray();
        if (users.isEmpty()) ++emptyLessons;
        EXPECT_GE(body.value("total_completions").toInt(), users.size());
        for (const auto& value : users) {
            const QJsonObject user = value.toObject();
            for (const char* key : {"profile_picture_url", "free_response_audio_url"}) {
                if (!user.contains(key)) continue;
                const QUrl url(user.value(key).toString().replace("{{baseUrl}}", service.baseUrl().toString()));
                EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1")) << "nothing of the demo leaves the machine";
                const Got media = get(network, url);
                EXPECT_EQ(media.status, 200) << url.toString().toStdString();
                if (QByteArray(key) == "profile_picture_url") {
                    ++pictures;
                    EXPECT_EQ(QImage::fromData(media.body).size(), QSize(96, 96));
                } else {
                    ++recordings;
                    EXPECT_EQ(media.contentType, "audio/mp4");
                    // The first four bytes of an MP4 file are a box size, and the type "ftyp"
                    // follows them.
                    EXPECT_EQ(media.body.mid(4, 4), "ftyp") << "an MP4 file";
                }
            }
        }
    }
    // Shows that the loop really met both kinds of media, as a sample without users would skip the
    // checks above.
    EXPECT_GT(pictures, 0);
    EXPECT_GT(recordings, 0);
    // Five lessons are sampled, and some may have no completions, but not all of them.
    EXPECT_LT(emptyLessons, 5);

    // Neither an unknown lesson nor another path under /lessons/ is answered by the demo; a
    // lesson's completions come inside the feed, never from a request of their own.
    EXPECT_EQ(get(network, service.url("/lessons/lesson-99999/full")).status, 404);
    EXPECT_EQ(get(network, service.url("/lessons/lesson-00001/completions")).status, 404);
    EXPECT_EQ(get(network, service.url("/lessons/lesson-00001/comments")).status, 404);
    EXPECT_EQ(get(network, service.url("/demo/thumbnails/lesson-99999.png")).status, 404);
}

TEST(DemoData, TheFeedsPicturesAndTheCompletersTheCardsShowAreTheDoublesOwn) {
    ServiceDouble service;
    ASSERT_TRUE(service.listen());
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    // The error argument can be left out when the reason for a failure isn't needed.
    ASSERT_TRUE(DemoData::install(service, QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR)));

    const Got feed = get(network, service.url("/lessons/feed"));
    ASSERT_EQ(feed.status, 200);
    // Neither a remote media host nor an unfilled placeholder may remain in the served text; the
    // whole body is searched, not just the sampled lessons.
    for (const char* host : {"cdn.tavlio.app", "images.tavlio.app", "media.tavlio.app", "{{baseUrl}}"})
        EXPECT_FALSE(feed.body.contains(host)) << host;
    const QJsonArray lessons = QJsonDocument::fromJson(feed.body).object().value("lessons").toArray();
    // The exact size is asserted first because the last index used below is 2499.
    ASSERT_EQ(lessons.size(), 2500);
    // The first lesson, one near the start and the last.
    for (const int index : {0, 7, 2499}) {
        const QJsonObject lesson = lessons.at(index).toObject();
        const QString id = lesson.value("id").toString();
        SCOPED_TRACE(id.toStdString());
        const QUrl thumbnail(lesson.value("content").toObject().value("thumbnail_url").toString());
        EXPECT_EQ(thumbnail.host(), QStringLiteral("127.0.0.1"));
        const Got picture = get(network, thumbnail);
        ASSERT_EQ(picture.status, 200);
        EXPECT_EQ(QImage::fromData(picture.body).size(), QSize(360, 450));
        // A lesson may have no tutor; if it has one, the picture must be downloadable.
        if (lesson.contains("tutor")) {
            const QUrl tutor(lesson.value("tutor").toObject().value("profile_picture_url").toString());
            EXPECT_EQ(get(network, tutor).status, 200) << tutor.toString().toStdString();
        }
        // The full lesson is the feed's lesson.
        const Got full = get(network, service.url("/lessons/" + id + "/full"));
        ASSERT_EQ(full.status, 200);
        // QJsonObject compares keys and values, so the two answers may differ in spacing but not
        // in content.
        EXPECT_EQ(QJsonDocument::fromJson(full.body).object().value("lesson").toObject(), lesson);
    }
    // The account's own picture, too.
    const Got account = get(network, service.url("/account"));
    ASSERT_EQ(account.status, 200);
    const QJsonObject user = QJsonDocument::fromJson(account.body).object().value("user").toObject();
    // Fails with a clear reason if the address is absent, instead of requesting an empty one
    // below.
    ASSERT_TRUE(user.contains("profile_picture_url"));
    EXPECT_EQ(get(network, QUrl(user.value("profile_picture_url").toString())).status, 200);
}

}  // namespace
}  // namespace demo_data_tests
