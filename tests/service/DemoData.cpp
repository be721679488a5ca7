/*
 * Serves a generated fixture directory as a demo, finding lessons by byte position instead of
 * parsing. prepare() parses the feed once, puts the demo's own pictures and learners into it and
 * writes the new text with an index of where each lesson stands. install() loads both files
 * through readPrepared(), calling prepare() first when they cannot be used, and hands the data to
 * two prefix handlers through one shared Demo. Those cut a lesson out of the feed text, draw a
 * picture or pick a clip on request. Learners, pictures and clips follow from number streams
 * seeded with the ids.
 */
#include "service/DemoData.hpp"

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <simdjson.h>

#include "service/ServiceDouble.hpp"

namespace {

// A stable stream of numbers from a text, so a lesson's learners never change between runs.
class Seeded {
public:
    // CompletionsDemo.cpp holds a class with the same steps, and both are local to their files.
    // The same seed gives the same numbers in both as long as the two are changed together.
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
const char* const kSections[] = {"guided_input", "shadowing", "speaking", "conversation", "learn", "listen"};

// The number is padded to five digits: lesson-00042 with index 2 gives 294 + 262 = 556, hence
// user-00556. Indexes 0 to 7 add at most 917, far under 40000, so the learners of one lesson have
// different ids.
QString userId(const QString& lessonId, int index) {
    // The feed's numbering: lesson-00042's learners are user-((42 * 7 + i * 131) % 40000).
    const int lesson = lessonId.section(QLatin1Char('-'), -1).toInt();
    return QStringLiteral("user-%1").arg((lesson * 7 + index * 131) % 40000, 5, 10, QLatin1Char('0'));
}

}  // namespace

std::vector<QString> DemoData::feedLessonIds(const QString& feedPath) {
    // simdjson, not QJsonDocument: the tests that ask for the ids run with AddressSanitizer, where a
    // tree of 40 MB of JSON in Qt's values cost seconds of allocations for 2,500 strings.
    simdjson::dom::parser parser;
    // The element, the array and the string views point into memory the parser owns, so the parser
    // has to outlive them and the ids are copied into QString.
    simdjson::dom::element feed;
    // get() returns an error code, where nonzero means failure. Here and at "lessons" that ends in
    // an empty list, while a lesson whose id is missing, empty or not a string is just skipped.
    if (parser.load(QFile::encodeName(feedPath).toStdString()).get(feed)) return {};
    simdjson::dom::array lessons;
    if (feed["lessons"].get(lessons)) return {};
    std::vector<QString> ids;
    ids.reserve(lessons.size());
    for (simdjson::dom::element lesson : lessons) {
        std::string_view id;
        if (!lesson["id"].get(id) && !id.empty())
            ids.push_back(QString::fromUtf8(id.data(), qsizetype(id.size())));
    }
    return ids;
}

// The draws run in a set order: the number of learners, then per learner the name, picture, text,
// recording, one per section and the hidden flag. A written answer costs a second draw to pick it.
// prepare() stores the result in the feed, so a change here shows up in the served feed after the
// files are prepared again.
QJsonObject DemoData::completions(const QString& lessonId) {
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
    const int total = shown == 0 ? 0 : shown + random.below(400);
    return {{QStringLiteral("total_completions"), total}, {QStringLiteral("users"), users}};
}

QByteArray DemoData::png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray DemoData::avatarPng(const QString& userId) {
    Seeded random(userId);
    const QColor background = QColor::fromHsv(random.below(360), 90 + random.below(80), 150 + random.below(70));
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(background);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(background.lighter(150));
        painter.drawEllipse(QRectF(30, 18, 36, 36));  // head
        QPainterPath shoulders;
        shoulders.addEllipse(QRectF(14, 60, 68, 60));
        painter.drawPath(shoulders);
    }
    return png(image);
}

QByteArray DemoData::thumbnailPng(const QString& lessonId) {
    // The prefix gives this picture a stream of its own; with the bare id it would replay the
    // draws that completions() makes for the lesson.
    Seeded random(QStringLiteral("thumbnail-") + lessonId);
    const int hue = random.below(360);
    const QColor sky = QColor::fromHsv(hue, 70 + random.below(60), 200 + random.below(40));
    // Turned 150 to 209 degrees round the colour wheel from the sky, so the two stand apart. A hue
    // of 300 with a draw of 30 gives 480, which wraps to 120.
    const QColor ground =
        QColor::fromHsv((hue + 150 + random.below(60)) % 360, 120 + random.below(80), 90 + random.below(60));
    QImage image(360, 450, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient air(0, 0, 0, 450);
    air.setColorAt(0, sky.lighter(115));
    air.setColorAt(1, sky.darker(130));
    painter.fillRect(image.rect(), air);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((hue + 40) % 360, 60, 255));
    const int sun = 50 + random.below(60);
    painter.drawEllipse(QPointF(60 + random.below(240), 70 + random.below(100)), sun, sun);
    // Two hills, the nearer darker.
    for (int layer = 0; layer < 2; ++layer) {
        QPainterPath hill;
        // The left end lies at 260 to 299 for the far hill and 330 to 369 for the near one, so the
        // near hill starts lower whatever is drawn.
        const qreal base = 260 + layer * 70 + random.below(40);
        hill.moveTo(0, base);
        hill.cubicTo(120, base - 60 - random.below(80), 240, base + 40, 360, base - 30 - random.below(60));
        hill.lineTo(360, 450);
        hill.lineTo(0, 450);
        hill.closeSubpath();
        painter.setBrush(layer == 0 ? ground.lighter(120) : ground.darker(140));
        painter.drawPath(hill);
    }
    // The painter has to be finished before the image is encoded, and without an inner block that
    // is done by hand.
    painter.end();
    return png(image);
}

namespace {

QByteArray readFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read ") + path;
        return {};
    }
    return file.readAll();
}

// The hosts of the generated data, answered by the double under /demo/ instead (pictures of
// learners are drawn; anything else is a 404 that never leaves the machine).
QByteArray toDemoHosts(QByteArray body) {
    // Comes before the line for the whole image host, which would otherwise turn these addresses
    // into images/avatars/ and so into 404 answers.
    body.replace("https://images.tavlio.app/avatars/", "{{baseUrl}}/demo/avatars/");
    body.replace("https://images.tavlio.app/", "{{baseUrl}}/demo/images/");
    body.replace("https://cdn.tavlio.app/", "{{baseUrl}}/demo/cdn/");
    body.replace("https://media.tavlio.app/", "{{baseUrl}}/demo/media/");
    return body;
}

ServiceDouble::Response notFound(const QString& path) {
    return ServiceDouble::Response::json(
        QJsonDocument(QJsonObject{{QStringLiteral("message"), QStringLiteral("No demo data at ") + path}}), 404);
}

// What the handlers share: the feed's lessons by id, the clips and the pictures drawn so far.
struct Demo {
    // Must stay unchanged once loaded, since the pairs in lessons are byte offsets and lengths
    // into it.
    QByteArray feed;
    std::unordered_map<QString, std::pair<qsizetype, qsizetype>> lessons;
    std::vector<QByteArray> clips;
    std::map<QString, QByteArray> pictures;

    // Draws on the first request for a key and returns the kept bytes later. The reference stays
    // good when other pictures are added, as a std::map does not move its elements. The map has no
    // lock, so calls must not overlap.
    const QByteArray& picture(const QString& key, QByteArray (*draw)(const QString&), const QString& id) {
        QByteArray& png = pictures[key];
        if (png.isEmpty()) png = draw(id);
        return png;
    }
};

}  // namespace

namespace {

constexpr const char* kPreparedFeed = "demo_feed.json";
constexpr const char* kPreparedIndex = "demo_lessons.tsv";
// The first line of the index. readPrepared() refuses an index that starts with anything else, so
// changing this text makes install() prepare the files anew, which is needed when the layout or
// completions() has changed. The age test there compares file times and does not notice changed
// code.
constexpr const char* kIndexHeader = "tavlio-demo-lessons 1";

// The demo's lessons: the feed's text and where each lesson's object stands in it.
struct Prepared {
    QByteArray feed;
    std::unordered_map<QString, std::pair<qsizetype, qsizetype>> lessons;  // id: offset, length
};

// The prepared files, when they are there, whole and not older than the feed they came from.
std::optional<Prepared> readPrepared(const QDir& fixtures) {
    const QFileInfo feedInfo(fixtures.filePath(QStringLiteral("lessons_feed.json")));
    const QFileInfo preparedInfo(fixtures.filePath(QString::fromLatin1(kPreparedFeed)));
    if (!preparedInfo.exists() || preparedInfo.lastModified() < feedInfo.lastModified()) return std::nullopt;
    QFile index(fixtures.filePath(QString::fromLatin1(kPreparedIndex)));
    QFile feed(preparedInfo.filePath());
    if (!index.open(QIODevice::ReadOnly) || !feed.open(QIODevice::ReadOnly)) return std::nullopt;
    Prepared prepared;
    prepared.feed = feed.readAll();
    const QList<QByteArray> lines = index.readAll().split('\n');
    if (lines.value(0) != kIndexHeader) return std::nullopt;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        // The text after the last newline is an empty piece, which has one field and is passed
        // over here.
        if (fields.size() != 3) continue;
        const qsizetype offset = fields[1].toLongLong();
        const qsizetype length = fields[2].toLongLong();
        // One position outside the feed text refuses the whole index. Text that is no number reads
        // as 0, so a garbled length is caught here too.
        if (offset < 0 || length <= 0 || offset + length > prepared.feed.size()) return std::nullopt;
        prepared.lessons.insert_or_assign(QString::fromUtf8(fields[0]), std::make_pair(offset, length));
    }
    if (prepared.lessons.empty()) return std::nullopt;
    return prepared;
}

}  // namespace

bool DemoData::prepare(const QString& fixturesDirectory, QString* error) {
    const QDir fixtures(fixturesDirectory);
    const QByteArray feedText = readFile(fixtures.filePath(QStringLiteral("lessons_feed.json")), error);
    if (feedText.isEmpty()) return false;
    QJsonParseError parsed;
    QJsonObject feed = QJsonDocument::fromJson(feedText, &parsed).object();
    // take() removes the lessons from the object, leaving the other members of the feed to be
    // written after them.
    const QJsonArray lessons = feed.take(QStringLiteral("lessons")).toArray();
    if (parsed.error != QJsonParseError::NoError || lessons.isEmpty()) {
        if (error) *error = QStringLiteral("the demo feed has no lessons: ") + parsed.errorString();
        return false;
    }
    // Every lesson gets a thumbnail, its tutor a picture and its completers those the
    // completions answer lists, all at the double.
    const QString base = QStringLiteral("{{baseUrl}}/demo/");
    QByteArray out = "{\"lessons\":[";
    QByteArray index = QByteArray(kIndexHeader) + '\n';
    for (qsizetype i = 0; i < lessons.size(); ++i) {
        QJsonObject lesson = lessons.at(i).toObject();
        const QString id = lesson.value(QStringLiteral("id")).toString();
        QJsonObject content = lesson.value(QStringLiteral("content")).toObject();
        content.insert(QStringLiteral("thumbnail_url"), base + "thumbnails/" + id + ".png");
        lesson.insert(QStringLiteral("content"), content);
        if (lesson.contains(QStringLiteral("tutor"))) {
            QJsonObject tutor = lesson.value(QStringLiteral("tutor")).toObject();
            tutor.insert(QStringLiteral("profile_picture_url"),
                         base + "avatars/" + tutor.value(QStringLiteral("id")).toString() + ".png");
            lesson.insert(QStringLiteral("tutor"), tutor);
        }
        lesson.insert(QStringLiteral("completions"), completions(id));
        // The addresses are rewritten before the size is taken, as a replacement changes the
        // length.
        const QByteArray text = toDemoHosts(QJsonDocument(lesson).toJson(QJsonDocument::Compact));
        if (i > 0) out += ',';
        // The offset is taken after the comma and before the text is added, so it points at the
        // lesson's opening brace. The opening text is 12 bytes, so the first lesson is at 12; if
        // it is 500 bytes long, the second is at 12 + 500 + 1 = 513. Tabs and newlines separate
        // the index, so an id must hold neither.
        index += id.toUtf8() + '\t' + QByteArray::number(out.size()) + '\t' + QByteArray::number(text.size()) + '\n';
        out += text;
    }
    out += ']';
    const QByteArray rest = toDemoHosts(QJsonDocument(feed).toJson(QJsonDocument::Compact));
    // An object with nothing left is written as {}, two bytes, and just the closing brace is
    // needed. Otherwise its opening brace is swapped for a comma: {"version":2} becomes
    // ,"version":2}.
    out += rest.size() > 2 ? ',' + rest.mid(1) : QByteArray("}");
    for (const auto& [name, bytes] : {std::pair{kPreparedFeed, &out}, std::pair{kPreparedIndex, &index}}) {
        QSaveFile file(fixtures.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
            if (error) *error = QStringLiteral("cannot write ") + file.fileName();
            return false;
        }
    }
    return true;
}

bool DemoData::install(ServiceDouble& service, const QString& fixturesDirectory, QString* error) {
    const QDir fixtures(fixturesDirectory);
    // Both handlers below hold a share of this, which keeps the data alive after install()
    // returns.
    auto demo = std::make_shared<Demo>();
    const QDir clipsDirectory(fixtures.filePath(QStringLiteral("clips")));
    for (const QString& name : clipsDirectory.entryList({QStringLiteral("*.m4a")}, QDir::Files, QDir::Name)) {
        QFile file(clipsDirectory.filePath(name));
        if (file.open(QIODevice::ReadOnly)) demo->clips.push_back(file.readAll());
    }
    if (demo->clips.empty()) {
        if (error) *error = QStringLiteral("no answer clips (*.m4a) in ") + clipsDirectory.path();
        return false;
    }
    // Read ahead of the feed, so a missing snapshot is reported before any slow preparation. No
    // route is added until the last of these checks has passed.
    const QByteArray accountText = readFile(fixtures.filePath(QStringLiteral("account_snapshot.json")), error);
    if (accountText.isEmpty()) return false;
    std::optional<Prepared> prepared = readPrepared(fixtures);
    if (!prepared) {
        // Prepared by the build; without it, once here (slow: the whole feed is parsed).
        if (!prepare(fixturesDirectory, error)) return false;
        prepared = readPrepared(fixtures);
        if (!prepared) {
            if (error) *error = QStringLiteral("the prepared demo feed cannot be read");
            return false;
        }
    }
    demo->feed = std::move(prepared->feed);
    demo->lessons = std::move(prepared->lessons);

    ServiceDouble::Response feedAnswer = ServiceDouble::Response::json(demo->feed);
    feedAnswer.expandBaseUrl = true;
    service.setRoute("GET", QStringLiteral("/lessons/feed"), feedAnswer);
    ServiceDouble::Response accountAnswer = ServiceDouble::Response::json(toDemoHosts(accountText));
    accountAnswer.expandBaseUrl = true;
    service.setRoute("GET", QStringLiteral("/account"), accountAnswer);

    // GET /lessons/{id}/full.
    service.setPrefixHandler("GET", QStringLiteral("/lessons/"), [demo](const ServiceDouble::Request& request) {
        // lesson-00042/full splits into two parts, and another count gives 404. The path
        // /lessons/feed has one part, so it depends on the route set above.
        const QStringList parts = request.path.mid(QStringLiteral("/lessons/").size()).split(QLatin1Char('/'));
        const auto lesson = parts.size() == 2 ? demo->lessons.find(parts[0]) : demo->lessons.end();
        if (lesson == demo->lessons.end()) return notFound(request.path);
        if (parts[1] != QLatin1String("full")) return notFound(request.path);
        const auto [offset, length] = lesson->second;
        // Wraps the lesson's own bytes in an object without parsing them; the offset and length
        // were checked against the feed when the index was read.
        ServiceDouble::Response answer =
            ServiceDouble::Response::json("{\"lesson\":" + demo->feed.mid(offset, length) + "}");
        answer.expandBaseUrl = true;
        return answer;
    });
    // The pictures and clips, drawn or picked when first asked for.
    service.setPrefixHandler("GET", QStringLiteral("/demo/"), [demo](const ServiceDouble::Request& request) {
        const QStringList parts = request.path.mid(QStringLiteral("/demo/").size()).split(QLatin1Char('/'));
        const QString file = parts.value(parts.size() - 1);
        // Cut at the first dot: user-00425.png gives user-00425. A .jpg name therefore finds the
        // same kept picture, and the answer is PNG in both cases.
        const QString stem = file.section(QLatin1Char('.'), 0, 0);
        if (parts.size() == 2 && parts[0] == QLatin1String("avatars") && !stem.isEmpty() &&
            (file.endsWith(QLatin1String(".png")) || file.endsWith(QLatin1String(".jpg"))))
            return ServiceDouble::Response::bytes(demo->picture("avatar/" + stem, &avatarPng, stem), "image/png");
        // Drawn for known lessons only, unlike avatars, which are drawn for whatever name is
        // asked.
        if (parts.size() == 2 && parts[0] == QLatin1String("thumbnails") && file.endsWith(QLatin1String(".png")) &&
            demo->lessons.count(stem))
            return ServiceDouble::Response::bytes(demo->picture("thumbnail/" + stem, &thumbnailPng, stem), "image/png");
        if (parts.size() == 3 && parts[0] == QLatin1String("answers") && file.endsWith(QLatin1String(".m4a"))) {
            // The seed is the lesson id followed by the user id, so a recording is the same on
            // each request. install() refused an empty clip list, so the bound is above zero.
            const QByteArray& clip = demo->clips[std::size_t(Seeded(parts[1] + stem).below(int(demo->clips.size())))];
            return ServiceDouble::Response::bytes(clip, "audio/mp4");
        }
        return notFound(request.path);
    });
    return true;
}
