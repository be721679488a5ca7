/*
 * Makes up learners and their answers for given lesson ids and serves them from a ServiceDouble. A
 * text seed is hashed into a small number generator, so completions(), avatarPng() and the choice
 * of clip give the same result for the same id. install() reads the clips, then walks the lessons,
 * building the JSON with completions() and adding routes for the pictures and recordings that JSON
 * mentions. The order of draws is part of the output: a draw added or moved changes what comes
 * after it.
 */
#include "service/CompletionsDemo.hpp"

#include <map>
#include <memory>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>

#include "service/ServiceDouble.hpp"

namespace {

// A stable stream of numbers from a text, so a lesson's learners never change between runs.
class Seeded {
public:
    // The first eight bytes of the digest become the 64-bit state, first byte highest. Zero is
    // replaced by 1, because shifting and xoring zero gives zero for good.
    explicit Seeded(const QString& seed) {
        const QByteArray digest = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha256);
        for (int i = 0; i < 8; ++i) state_ = (state_ << 8) | static_cast<unsigned char>(digest[i]);
        if (state_ == 0) state_ = 1;
    }
    quint64 next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Takes the remainder, so the result runs from 0 to bound - 1 and bound must be above zero.
    // chance(10) is true for draws 0 to 9 out of 0 to 99.
    int below(int bound) { return static_cast<int>(next() % quint64(bound)); }
    bool chance(int percent) { return below(100) < percent; }

private:
    quint64 state_ = 0;
};

const QStringList kNames = {
    QStringLiteral("Hana Kim"),     QStringLiteral("Minjun Park"),  QStringLiteral("Sora Lee"),
    QStringLiteral("Daniel Cho"),   QStringLiteral("Emily Rhee"),   QStringLiteral("Jisoo"),
    QStringLiteral("Leo Martin"),   QStringLiteral("Mei Tanaka"),   QStringLiteral("Kai Nakamura"),
    QStringLiteral("Ari Goldberg"), QStringLiteral("서연 정"),      QStringLiteral("Lucía Fernández"),
    QStringLiteral("Tom O'Neill"),  QStringLiteral("Priya Sharma"), QStringLiteral("Noah"),
};
const QStringList kWrittenAnswers = {
    QStringLiteral("아이스 아메리카노 한 잔 주세요. 얼음은 조금만요."),
    QStringLiteral("I'd order a latte and ask for it to go."),
    QStringLiteral("시장에서 사과하고 김치를 샀어요."),
    QStringLiteral("This weekend I'm going hiking near Seoul with friends."),
    QStringLiteral("저는 커피보다 차를 더 좋아해요."),
    QStringLiteral("Could I get that without whipped cream, please?"),
};
// completions() makes one draw per entry here, so a longer or shorter list shifts the later draws
// of the same lesson. A pick from the two lists above costs one draw whatever their length.
const char* const kSections[] = {"guided_input", "shadowing", "speaking", "conversation", "learn", "listen"};

// Index 1 of lesson-00042 gives 294 + 131 = 425, so user-00425. Lessons can share learners: index
// 0 of lesson-00131 and index 7 of lesson-00000 both give 917. A lesson id with no number after
// its last dash counts as lesson 0.
QString userId(const QString& lessonId, int index) {
    // The feed's numbering: lesson-00042's learners are user-((42 * 7 + i * 131) % 40000).
    const int lesson = lessonId.section(QLatin1Char('-'), -1).toInt();
    return QStringLiteral("user-%1").arg((lesson * 7 + index * 131) % 40000, 5, 10, QLatin1Char('0'));
}

}  // namespace

std::vector<QString> CompletionsDemo::feedLessonIds(const QString& feedPath) {
    QFile file(feedPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::vector<QString> ids;
    // Text that is not valid JSON gives a null document, from which an empty array comes out, so
    // the result is an empty list.
    const QJsonArray lessons =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("lessons")).toArray();
    ids.reserve(std::size_t(lessons.size()));
    for (const auto& lesson : lessons) {
        const QString id = lesson.toObject().value(QStringLiteral("id")).toString();
        if (!id.isEmpty()) ids.push_back(id);
    }
    return ids;
}

QJsonObject CompletionsDemo::completions(const QString& lessonId) {
    Seeded random(lessonId);
    // One lesson in ten has nobody yet.
    const int shown = random.chance(10) ? 0 : 1 + random.below(8);
    QJsonArray users;
    for (int i = 0; i < shown; ++i) {
        const QString id = userId(lessonId, i);
        QJsonObject user{{QStringLiteral("id"), id},
                         {QStringLiteral("name"), kNames[random.below(int(kNames.size()))]}};
        if (random.chance(70))
            user.insert(QStringLiteral("profile_picture_url"),
                        QStringLiteral("{{baseUrl}}/demo/avatars/") + id + ".png");
        if (random.chance(55))
            user.insert(QStringLiteral("free_response_text"),
                        kWrittenAnswers[random.below(int(kWrittenAnswers.size()))]);
        if (random.chance(55))
            user.insert(QStringLiteral("free_response_audio_url"),
                        QStringLiteral("{{baseUrl}}/demo/answers/") + lessonId + "/" + id + ".m4a");
        QJsonArray sections;
        for (const char* section : kSections)
            if (random.chance(55)) sections.append(QString::fromLatin1(section));
        user.insert(QStringLiteral("completed_sections"), sections);
        user.insert(QStringLiteral("is_hidden_from_others"), random.chance(8));
        users.append(user);
    }
    // At least the number of learners listed: 3 shown and a draw of 120 give 123. With nobody
    // shown it stays 0.
    const int total = shown == 0 ? 0 : shown + random.below(400);
    return {{QStringLiteral("total_completions"), total}, {QStringLiteral("users"), users}};
}

QByteArray CompletionsDemo::avatarPng(const QString& userId) {
    Seeded random(userId);
    const QColor background = QColor::fromHsv(random.below(360), 90 + random.below(80), 150 + random.below(70));
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(background);
    {
        // The inner block ends the painter before the image is encoded below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(background.lighter(150));
        painter.drawEllipse(QRectF(30, 18, 36, 36));  // head
        QPainterPath shoulders;
        shoulders.addEllipse(QRectF(14, 60, 68, 60));
        painter.drawPath(shoulders);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool CompletionsDemo::install(ServiceDouble& service, const std::vector<QString>& lessonIds,
                              const QString& clipsDirectory, QString* error) {
    std::vector<QByteArray> clips;
    // Sorted by name, so that an index picks the same clip whatever order the file system lists
    // them in. A clip that cannot be opened is passed over.
    for (const QString& name : QDir(clipsDirectory).entryList({QStringLiteral("*.m4a")}, QDir::Files, QDir::Name)) {
        QFile file(QDir(clipsDirectory).filePath(name));
        if (file.open(QIODevice::ReadOnly)) clips.push_back(file.readAll());
    }
    // Comes before the first route, so a failure leaves the service as it was, and it keeps
    // below() from a bound of zero.
    if (clips.empty()) {
        if (error) *error = QStringLiteral("no answer clips (*.m4a) in ") + clipsDirectory;
        return false;
    }
    // Pictures are drawn when first asked for, once per learner.
    auto pictures = std::make_shared<std::map<QString, QByteArray>>();
    for (const QString& lessonId : lessonIds) {
        const QJsonObject body = completions(lessonId);
        ServiceDouble::Response answer = ServiceDouble::Response::json(QJsonDocument(body));
        answer.expandBaseUrl = true;
        service.setRoute("GET", QStringLiteral("/lessons/") + lessonId + "/completions", answer);
        for (const auto& value : body.value(QStringLiteral("users")).toArray()) {
            const QJsonObject user = value.toObject();
            const QString id = user.value(QStringLiteral("id")).toString();
            if (user.contains(QStringLiteral("profile_picture_url"))) {
                const QString path = QStringLiteral("/demo/avatars/") + id + ".png";
                // A learner can turn up in several lessons, while the picture depends on the user
                // id alone, so one handler per learner is enough.
                if (!service.hasRoute("GET", path))
                    service.setHandler("GET", path, [pictures, id](const ServiceDouble::Request&) {
                        QByteArray& png = (*pictures)[id];
                        if (png.isEmpty()) png = avatarPng(id);
                        return ServiceDouble::Response::bytes(png, "image/png");
                    });
            }
            if (user.contains(QStringLiteral("free_response_audio_url"))) {
                // Seeded by lesson and learner together, so one learner can have different clips
                // in different lessons.
                const QByteArray& clip = clips[std::size_t(Seeded(lessonId + id).below(int(clips.size())))];
                service.setRoute("GET", QStringLiteral("/demo/answers/") + lessonId + "/" + id + ".m4a",
                                 ServiceDouble::Response::bytes(clip, "audio/mp4"));
            }
        }
    }
    return true;
}
