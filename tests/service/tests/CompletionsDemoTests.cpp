/*
 * Checks that the demo completions are the same on every call for a lesson and that the media they
 * point to can be downloaded from the local double. The test reads the lesson ids from the
 * generated feed, installs completions for them, then requests five sample lessons through get()
 * and follows the picture and recording addresses in the answers. Client and double share one
 * thread, so get() waits by running an event loop, in which the double answers too.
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

#include "service/CompletionsDemo.hpp"
#include "service/ServiceDouble.hpp"

namespace {

// A status of 0 means no HTTP answer arrived, as the missing attribute converts to 0.
struct Got {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

Got get(QNetworkAccessManager& network, const QUrl& url) {
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Bounds the wait at ten seconds; after that the reply is read as it stands and the caller's
    // status check fails.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    Got got{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
    reply->deleteLater();
    return got;
}

TEST(CompletionsDemo, EveryFeedLessonHasStableCompletionsWhoseMediaTheDoubleServes) {
    ServiceDouble service;
    ASSERT_TRUE(service.listen());
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    const std::vector<QString> lessons =
        CompletionsDemo::feedLessonIds(QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR "/lessons_feed.json"));
    // Stops the test here on a wrong count, as front() on an empty list would be undefined.
    ASSERT_EQ(lessons.size(), 2500u) << "the generated feed's lessons";
    EXPECT_EQ(lessons.front(), QStringLiteral("lesson-00000"));
    QString error;
    ASSERT_TRUE(
        CompletionsDemo::install(service, lessons, QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR "/clips"), &error))
        << error.toStdString();
    // A missing clip directory must be reported, and the requests below still expect the
    // completions of the first install.
    EXPECT_FALSE(CompletionsDemo::install(service, lessons, QStringLiteral("/nonexistent"), &error));

    EXPECT_EQ(CompletionsDemo::completions("lesson-00007"), CompletionsDemo::completions("lesson-00007"));
    int pictures = 0, recordings = 0, emptyLessons = 0;
    for (const QString& id :
         {QStringLiteral("lesson-00000"), QStringLiteral("lesson-00001"), QStringLiteral("lesson-00002"),
          QStringLiteral("lesson-00003"), QStringLiteral("lesson-02499")}) {
        SCOPED_TRACE(id.toStdString());
        const Got answer = get(network, service.url("/lessons/" + id + "/completions"));
        ASSERT_EQ(answer.status, 200);
        const QJsonObject body = QJsonDocument::fromJson(answer.body).object();
        const QJsonArray users = body.value("users").toArray();
        if (users.isEmpty()) ++emptyLessons;
        // The total may exceed the number of users listed, but not fall below it.
        EXPECT_GE(body.value("total_completions").toInt(), users.size());
        for (const auto& value : users) {
            const QJsonObject user = value.toObject();
            for (const char* key : {"profile_picture_url", "free_response_audio_url"}) {
                // A user may lack a picture or a recording, so an absent address is no failure.
                if (!user.contains(key)) continue;
                const QUrl url(user.value(key).toString());
                EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1")) << "nothing of the demo leaves the machine";
                const Got media = get(network, url);
                EXPECT_EQ(media.status, 200) << url.toString().toStdString();
                if (QByteArray(key) == "profile_picture_url") {
                    ++pictures;
                    EXPECT_EQ(QImage::fromData(media.body).size(), QSize(96, 96));
                } else {
                    ++recordings;
                    EXPECT_EQ(media.contentType, "audio/mp4");
                    // An MP4 file opens with a four-byte box size followed by the box type, hence
                    // offset 4.
                    EXPECT_EQ(media.body.mid(4, 4), "ftyp") << "an MP4 file";
                }
            }
        }
    }
    // Without these counts the test would pass even if no user had any media, since the checks in
    // the loop would not run.
    EXPECT_GT(pictures, 0);
    EXPECT_GT(recordings, 0);
    EXPECT_LT(emptyLessons, 5);
}

}  // namespace
