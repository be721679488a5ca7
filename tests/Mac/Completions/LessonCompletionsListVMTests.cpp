/*
 * Tests the list model behind the completions sheet without any QML. makeModel() builds a model
 * over its own audio player and the fixture's image service, the tests feed it through
 * setCompletions(), and Rows reads the result back through the model's roles. A server double
 * serves clips and pictures and records the requests, which shows what was prefetched. The tests
 * cover row order, row contents, initials, prefetching, playback with its tracking events, and
 * closing. Downloads run in the background, so tests wait for a clip's duration before they play
 * it, and let some time pass before they claim that nothing happened.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <qcoro6/qcoro/qcorotimer.h>

#include "Mac/Completions/LessonCompletionsListVM.hpp"
#include "Services/Audio/AnnotationAudioPlayer.hpp"
#include "Tracking/RecordingTracker.hpp"
#include "Tracking/Track.hpp"
#include "Services/ImageService/ImageCache.hpp"
#include "Services/ImageService/ImageManager.hpp"
#include "Services/ImageService/ImageService.hpp"
#include "service/DemoData.hpp"
#include "service/ServiceDouble.hpp"
#include "support/SoundServer.hpp"
#include "support/WaitUntil.hpp"

namespace lesson_completions_list_vm_tests {

using testing_support::waitUntil;

namespace {

// Builds a learner with only the parts a test cares about. An unset text and an empty one stay
// distinct, because the optional is passed on as it is.
MiniCompletionUser learner(std::string id, std::string name, bool picture = false, std::optional<std::string> text = {},
                           std::optional<std::string> audio = {}, std::vector<LessonSectionType> sections = {},
                           bool hidden = false) {
    MiniCompletionUser user;
    user.id = std::move(id);
    user.name = std::move(name);
    // Uses user.id and not the parameter, whose content has already been moved away.
    if (picture) user.profilePictureUrl = URL::parse("https://cdn.example/avatars/" + user.id + ".png");
    user.freeResponseText = std::move(text);
    if (audio) user.freeResponseAudioUrl = URL::parse(*audio);
    user.completedSections = std::move(sections);
    user.isHiddenFromOthers = hidden;
    return user;
}

// Reads rows as a view would, through index and role. It holds only a reference, so the model must
// outlive it.
struct Rows {
    LessonCompletionsListVM& model;
    template <class T>
    QVariant at(int row, T CompletionRow::*member) const {
        // The pointer to member picks the role, so tests name a CompletionRow field and don't
        // depend on role numbers.
        return model.data(model.index(row), LessonCompletionsListVM::role(member));
    }
    QStringList names() const {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row) out << at(row, &CompletionRow::name).toString();
        return out;
    }
};

class LessonCompletionsListVMTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::hasSoundServer());
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(cache.isValid());
        auto tracker = std::make_unique<RecordingTracker>();
        // Track takes over ownership in the next line, so the plain pointer is taken first. It may
        // be used only until TearDown puts another tracker in place.
        events = tracker.get();
        Track::setShared(std::move(tracker));
    }
    // Leaves a fresh tracker behind, so later tests don't add to this test's events.
    void TearDown() override { Track::setShared(std::make_unique<RecordingTracker>()); }

    // A model over its own player (caching into the test's folder) and the test's image service,
    // with the given signed-in user.
    std::unique_ptr<LessonCompletionsListVM> makeModel(std::optional<std::string> self = std::nullopt) {
        // Keeps downloaded clips inside the temporary folder, away from any real cache.
        AnnotationAudioPlayer::Options options;
        options.cacheDirectory = cache.path();
        auto* player = new AnnotationAudioPlayer(options);
        auto model = std::make_unique<LessonCompletionsListVM>([self] { return self; }, player, images.get());
        // The player has to exist before the model that takes it, so it gets its parent
        // afterwards. From then on Qt deletes it together with the model.
        player->setParent(model.get());
        // Checks the model's signals and indexes on each change and aborts at the first broken
        // rule. There is one tester per fixture, so a second makeModel() call ends the checking of
        // the first model.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        return model;
    }

    QByteArray clip(const char* name) {
        QFile file(QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR "/clips/") + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    ServiceDouble server;
    QTemporaryDir cache;
    QTemporaryDir imageCache;
    // Declared after imageCache because it reads that folder's path. Members are destroyed in
    // reverse order, so the service is also gone before its folder is removed.
    std::unique_ptr<ImageService> images =
        std::make_unique<ImageService>(ImageServiceOptions{.cacheRoot = imageCache.path()});
    RecordingTracker* events = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(LessonCompletionsListVMTest, RowsPutPictureOwnersAndTheSignedInUserFirstEachInServerOrder) {
    auto model = makeModel("me");
    LessonCompletions completions;
    completions.totalCompletions = 40;
    completions.users = {learner("a", "Ana"), learner("b", "Bo", true), learner("c", "Cy"), learner("d", "Di", true),
                         learner("me", "Me Myself")};
    model->setCompletions(completions);
    Rows rows{*model};
    // The server sent a, b, c, d, me. Bo and Di have pictures and "me" is signed in, so these
    // three move up in that order; Ana and Cy follow in theirs.
    EXPECT_EQ(rows.names(), (QStringList{"Bo", "Di", "Me Myself", "Ana", "Cy"}));
    EXPECT_EQ(model->count(), 5);
    EXPECT_EQ(model->totalCompletions(), 40);
    EXPECT_EQ(model->subtitle(), QStringLiteral("40 Completions"));
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(rows.at(row, &CompletionRow::isSelf).toBool(), row == 2) << row;
        EXPECT_EQ(rows.at(row, &CompletionRow::isLast).toBool(), row == 4) << row;
    }
    EXPECT_FALSE(model->empty());

    auto nobody = makeModel();
    nobody->setCompletions(completions);
    // With nobody signed in, the same learner has no claim to the front: without a picture the row
    // stays last.
    EXPECT_EQ(Rows{*nobody}.names(), (QStringList{"Bo", "Di", "Ana", "Cy", "Me Myself"}));
    EXPECT_FALSE(Rows{*nobody}.at(4, &CompletionRow::isSelf).toBool());
}

TEST_F(LessonCompletionsListVMTest, EachRowSaysWhatItsLearnerAnsweredAndDid) {
    using S = LessonSectionType;
    auto model = makeModel();
    LessonCompletions completions;
    completions.totalCompletions = 1;
    completions.users = {
        learner("1", "Both", false, "맛있어요", "https://cdn.example/r/1.m4a",
                {S::conversation, S::learn, S::shadowing, S::guidedInput, S::shadowing, S::listen, S::speaking}),
        learner("2", "Empty text", false, "", std::nullopt, {S::learn, S::listen}),
        learner("3", "Recording only", false, std::nullopt, "https://cdn.example/r/3.m4a", {}, true),
        learner("4", "Text only", false, "Hello", std::nullopt, {S::speaking}),
    };
    model->setCompletions(completions);
    Rows rows{*model};
    EXPECT_EQ(model->subtitle(), QStringLiteral("1 Completions")) << "always the plural key";
    // One entry per learner above: text and recording, empty text, recording only, text only. The
    // second shows that an empty text gives no answer, and that learn and listen alone give no
    // icons.
    const struct {
        QString written;
        QString audio;
        bool hasAnswer;
        bool hidden;
        QStringList icons;
    } expected[] = {
        {"맛있어요",
         "https://cdn.example/r/1.m4a",
         true,
         false,
         {"play-fill", "microphone-fill", "chat-circle-text-fill", "talk"}},
        {"", "", false, false, {}},
        {"", "https://cdn.example/r/3.m4a", true, true, {}},
        {"Hello", "", true, false, {"chat-circle-text-fill"}},
    };
    // None of these learners has a picture and nobody is signed in, so the rows keep the server's
    // order and the row number can index the table.
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rows.at(row, &CompletionRow::writtenAnswer).toString(), expected[row].written);
        EXPECT_EQ(rows.at(row, &CompletionRow::audioUrl).toUrl().toString(), expected[row].audio);
        EXPECT_EQ(rows.at(row, &CompletionRow::hasAnswer).toBool(), expected[row].hasAnswer);
        EXPECT_EQ(rows.at(row, &CompletionRow::isHiddenFromOthers).toBool(), expected[row].hidden);
        EXPECT_EQ(rows.at(row, &CompletionRow::sectionIcons).toStringList(), expected[row].icons);
        EXPECT_FALSE(rows.at(row, &CompletionRow::isPlaying).toBool());
    }
}

TEST_F(LessonCompletionsListVMTest, InitialsFollowTheNamesWords) {
    // Two or more words give the first character of the first two; a single word gives the first
    // two characters of the name as it stands, so " mora " keeps its leading space. Only spaces
    // separate words, so a tab doesn't, and doubled spaces count as one. A character is what a
    // reader sees as one: a letter with its combining accent or a joined emoji stays whole.
    const std::pair<const char*, const char*> cases[] = {
        {"mo ra", "MR"},
        {"mo ra ti", "MR"},
        {"mora", "MO"},
        {"m", "M"},
        {"mo  ra", "MR"},
        {"", ""},
        {" mora ", " M"},
        {"é\u0301lan x", "É\u0301X"},
        {"👩‍👩‍👧 kim", "👩‍👩‍👧K"},
        {"mo\tra", "MO"},
        {"서연 정", "서정"},
    };
    for (const auto& [name, initials] : cases)
        EXPECT_EQ(LessonCompletionsListVM::initials(QString::fromUtf8(name)), QString::fromUtf8(initials)) << name;
}

TEST_F(LessonCompletionsListVMTest, PrefetchesEveryRecordingAndNothingWithoutUsers) {
    server.setRoute("GET", "/r/1.m4a", ServiceDouble::Response::bytes(clip("tone.m4a"), "audio/mp4"));
    auto empty = makeModel();
    empty->setCompletions(LessonCompletions{});
    LessonCompletions written;
    written.users = {learner("w", "Writer", false, "only words")};
    // Sets completions a second time on the same model: a learner with only a written answer must
    // not cause a request either.
    empty->setCompletions(written);
    // That nothing was requested can only be seen after giving a stray request time to reach the
    // server.
    testing_support::settle(200);
    EXPECT_TRUE(server.requests().empty());

    auto model = makeModel();
    const std::string url = server.url("/r/1.m4a").toString().toStdString();
    LessonCompletions completions;
    completions.users = {learner("a", "Ana", false, std::nullopt, url),
                         learner("b", "Bo", false, std::nullopt, url, {}, true)};
    model->setCompletions(completions);
    const QUrl clipUrl(QString::fromStdString(url));
    ASSERT_TRUE(waitUntil([&] { return model->duration(clipUrl) > 0; }, 15000));
    // The clip is about one second long, so this shows that the duration is in seconds.
    EXPECT_NEAR(model->duration(clipUrl), 1.0, 0.05);
    // An address the model never loaded answers -1, which is why the waits ask for more than 0.
    EXPECT_EQ(model->duration(QUrl(QStringLiteral("https://cdn.example/other.m4a"))), -1.0);
    // A second fetch might come later than the first, so the count is taken after a pause.
    testing_support::settle(200);
    EXPECT_EQ(server.requests().size(), 1u) << "an address two learners share is fetched once";
}

// Opening the sheet hands the learners' pictures to the image service's secondary prefetcher at
// once, before any row is drawn: each picture is requested and lands in the secondary cache.
TEST_F(LessonCompletionsListVMTest, OpeningTheSheetPrefetchesTheAvatarsIntoTheSecondaryCache) {
    for (const char* user : {"a", "b"})
        server.setRoute("GET", QStringLiteral("/avatars/%1.png").arg(user),
                        ServiceDouble::Response::bytes(DemoData::avatarPng(user), "image/png"));
    auto model = makeModel();
    LessonCompletions completions;
    completions.users = {learner("a", "Ana"), learner("b", "Bo"), learner("c", "Cy")};
    // The helper's picture addresses point at a fixed host, so these are set by hand to reach the
    // server double. Cy gets none and must not add a request.
    completions.users[0].profilePictureUrl = URL::parse(server.url("/avatars/a.png").toString().toStdString());
    completions.users[1].profilePictureUrl = URL::parse(server.url("/avatars/b.png").toString().toStdString());
    model->setCompletions(completions);
    // Waits for at least two, so that an unexpected third ends the wait as well and then fails the
    // comparison of paths.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() >= 2; }, 10000));
    std::vector<QString> paths;
    for (const auto& request : server.requests()) paths.push_back(request.path);
    // The downloads may reach the server in either order, so the paths are sorted before
    // comparing.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<QString>{"/avatars/a.png", "/avatars/b.png"}));
    for (const char* user : {"a", "b"}) {
        const QUrl url = server.url(QStringLiteral("/avatars/%1.png").arg(user));
        // A request seen by the server isn't stored yet: the reply still has to arrive and be
        // written to disk, so this waits as well.
        EXPECT_TRUE(waitUntil([&] { return images->secondaryCache().diskImageDataExists(ImageManager::cacheKey(url)); }, 10000))
            << user;
    }
}

TEST_F(LessonCompletionsListVMTest, ToggleTracksEachActivationAndOnlyThePlayingRowPlays) {
    server.setRoute("GET", "/r/1.m4a", ServiceDouble::Response::bytes(clip("answer-coffee.m4a"), "audio/mp4"));
    server.setRoute("GET", "/r/2.m4a", ServiceDouble::Response::bytes(clip("answer-market.m4a"), "audio/mp4"));
    auto model = makeModel();
    const QUrl one = server.url("/r/1.m4a");
    const QUrl two = server.url("/r/2.m4a");
    LessonCompletions completions;
    completions.users = {learner("u1", "Ana", false, "hi", one.toString().toStdString()),
                         learner("u2", "Bo", false, std::nullopt, two.toString().toStdString()),
                         learner("u3", "Cy", false, "no recording")};
    model->setCompletions(completions);
    // The checks after each toggle read the state at once, without waiting, so both clips must be
    // ready beforehand.
    ASSERT_TRUE(waitUntil([&] { return model->duration(one) > 0 && model->duration(two) > 0; }, 15000));
    // Attached only now, so changes reported while the rows were set up and the clips loaded
    // aren't counted.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    Rows rows{*model};

    model->toggle(0);
    EXPECT_TRUE(model->isPlaying(one));
    EXPECT_FALSE(model->isPlaying(two));
    EXPECT_EQ(model->playingUrl(), one);
    EXPECT_TRUE(rows.at(0, &CompletionRow::isPlaying).toBool());
    EXPECT_FALSE(rows.at(1, &CompletionRow::isPlaying).toBool());
    ASSERT_EQ(changed.size(), 1);

    // Starting another row ends the one that was playing; the same row toggled again, as below,
    // just stops.
    model->toggle(1);
    EXPECT_FALSE(rows.at(0, &CompletionRow::isPlaying).toBool());
    EXPECT_TRUE(rows.at(1, &CompletionRow::isPlaying).toBool());
    model->toggle(1);
    EXPECT_FALSE(model->isPlaying(two));
    EXPECT_TRUE(model->playingUrl().isEmpty());
    model->toggle(2);  // no recording: nothing, and no event
    // There are only three rows, so a row number out of range must be ignored, again without an
    // event.
    model->toggle(7);

    // Five calls leave three events: start u1, start u2, stop u2. Stopping counts as an activation
    // too. The assertion is fatal because the loop below indexes into the list.
    ASSERT_EQ(events->events.size(), 3u);
    const char* responders[] = {"u1", "u2", "u2"};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& event = events->events[i];
        EXPECT_EQ(event.object, Track::TrackObject::community);
        EXPECT_EQ(event.action, "lesson_completions_played_audio");
        EXPECT_EQ(event.properties.at("responder_user_id"), JSONValue(responders[i]));
        EXPECT_EQ(event.properties.at("platform"), JSONValue("macos"));
        EXPECT_FALSE(event.set.has_value());
        EXPECT_FALSE(event.setOnce.has_value());
    }
}

TEST_F(LessonCompletionsListVMTest, ClosingStopsPlaybackAndAbandonsDownloads) {
    server.setRoute("GET", "/r/1.m4a", ServiceDouble::Response::bytes(clip("tone.m4a"), "audio/mp4"));
    // The reply is held back for a second, so this download is still under way when the model
    // closes.
    server.setRoute("GET", "/r/slow.m4a",
                    ServiceDouble::Response::bytes(clip("tone.m4a"), "audio/mp4").withDelay(1000));
    auto model = makeModel();
    const QUrl one = server.url("/r/1.m4a");
    const QUrl slow = server.url("/r/slow.m4a");
    LessonCompletions completions;
    completions.users = {learner("u1", "Ana", false, std::nullopt, one.toString().toStdString()),
                         learner("u2", "Bo", false, std::nullopt, slow.toString().toStdString())};
    model->setCompletions(completions);
    // Waits for the first clip only; waiting for the slow one would leave nothing to abandon.
    ASSERT_TRUE(waitUntil([&] { return model->duration(one) > 0; }, 15000));
    model->toggle(0);
    ASSERT_TRUE(model->isPlaying(one));
    model->close();
    EXPECT_FALSE(model->isPlaying(one));
    // Longer than the delay of 1000, so the slow clip would have had time to arrive if its
    // download had gone on.
    testing_support::settle(1300);
    EXPECT_EQ(model->duration(slow), -1.0) << "the slow clip's download was abandoned";
    // And a model that goes away mid-download takes its downloads with it.
    auto doomed = makeModel();
    doomed->setCompletions(completions);
    // Destroyed right after its downloads begin. No expectation follows: the pause lets late
    // replies come in, and one that still touched the model could show up as a crash.
    doomed.reset();
    testing_support::settle(1200);
}

}  // namespace

}  // namespace lesson_completions_list_vm_tests
