#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "Services/Audio/AnnotationAudioPlayer.hpp"
#include "Services/Audio/ClipDecoder.hpp"
#include "service/ServiceDouble.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/SoundServer.hpp"
#include "support/WaitUntil.hpp"

using testing_support::waitUntil;

namespace {

QByteArray clipBytes(const char* name) {
    QFile file(QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR "/clips/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "the generated clip " << name;
    return file.readAll();
}

// What a player went through, in order: "loading", "playing", "finished", "idle", "failed".
struct Journal {
    explicit Journal(AnnotationAudioPlayer& player) : player_(player) {
        QObject::connect(&player, &AnnotationAudioPlayer::isLoadingChanged, &player, [this] { note(); });
        QObject::connect(&player, &AnnotationAudioPlayer::isPlayingChanged, &player, [this] { note(); });
        QObject::connect(&player, &AnnotationAudioPlayer::finished, &player,
                         [this](const QUrl&) { steps.push_back("finished"); });
        QObject::connect(&player, &AnnotationAudioPlayer::failed, &player,
                         [this](const QUrl&, const QString&) { steps.push_back("failed"); });
    }
    void note() {
        const char* state = player_.isPlaying() ? "playing" : player_.isLoading() ? "loading" : "idle";
        if (steps.empty() || steps.back() != state) steps.push_back(state);
    }
    std::vector<std::string> steps;

private:
    AnnotationAudioPlayer& player_;
};

class AnnotationAudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::hasSoundServer());
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(cache.isValid());
        tone = clipBytes("tone.m4a");
        speech = clipBytes("answer-coffee.m4a");
        server.setRoute("GET", "/r/tone.m4a", ServiceDouble::Response::bytes(tone, "audio/mp4"));
        server.setRoute("GET", "/r/speech.m4a", ServiceDouble::Response::bytes(speech, "audio/mp4"));
    }
    std::unique_ptr<AnnotationAudioPlayer> makePlayer(std::optional<QAudioDevice> output = std::nullopt,
                                                      qint64 maxClipBytes = AnnotationAudioPlayer::kMaxClipBytes) {
        AnnotationAudioPlayer::Options options;
        options.cacheDirectory = cache.path();
        options.output = std::move(output);
        options.maxClipBytes = maxClipBytes;
        return std::make_unique<AnnotationAudioPlayer>(options);
    }
    int requestsFor(const QString& path) const {
        return int(std::count_if(server.requests().begin(), server.requests().end(),
                                 [&](const auto& request) { return request.path == path; }));
    }
    bool prepare(AnnotationAudioPlayer& player, const QUrl& url) {
        player.prefetch({url});
        return waitUntil([&] { return player.isPrepared(url); }, 15000);
    }
    QUrl toneUrl() const { return server.url("/r/tone.m4a"); }
    QUrl speechUrl() const { return server.url("/r/speech.m4a"); }

    ServiceDouble server;
    QTemporaryDir cache;
    QByteArray tone;
    QByteArray speech;
};

// The one test that listens: a clip downloaded, decoded and played to the sound server's null
// sink, heard on its monitor.
TEST_F(AnnotationAudioPlayerTest, PlaysARealClipToTheSoundServerFromLoadingToIdle) {
    auto player = makePlayer();
    Journal journal(*player);
    testing_support::MonitorRecording recording(cache.filePath("monitor.wav"));
    ASSERT_TRUE(recording.started()) << "parecord (pulseaudio-utils) is needed to listen to the monitor";
    testing_support::settle(200);

    player->toggle(toneUrl());
    EXPECT_TRUE(player->isLoading());
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying(); }, 15000));
    EXPECT_EQ(player->currentUrl(), toneUrl());
    ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }, 10000));
    testing_support::settle(300);
    recording.stop();

    EXPECT_EQ(journal.steps, (std::vector<std::string>{"loading", "playing", "finished", "idle"}));
    EXPECT_EQ(player->currentUrl(), toneUrl()) << "the last clip's address stays";
    const auto peak = testing_support::peakLevel(recording.path());
    ASSERT_TRUE(peak.has_value()) << "sox could not read the recording";
    EXPECT_GT(*peak, 0.2) << "the monitor heard nothing of a clip at half of full scale";
}

TEST_F(AnnotationAudioPlayerTest, APreparedClipStartsAtOnceWithoutTheNetwork) {
    auto player = makePlayer();
    ASSERT_TRUE(prepare(*player, toneUrl()));
    const auto before = server.requests().size();

    player->play(toneUrl());
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(player->isLoading());
    EXPECT_EQ(server.requests().size(), before);
    ASSERT_TRUE(player->duration(toneUrl()).has_value());
    EXPECT_NEAR(*player->duration(toneUrl()), 1.0, 0.05);
    EXPECT_FALSE(player->duration(speechUrl()).has_value()) << "never prepared";
    EXPECT_EQ(requestsFor("/r/speech.m4a"), 0) << "asking a duration downloads nothing";
}

TEST_F(AnnotationAudioPlayerTest, ToggleStopsThePlayingClipAndPlaysItAgain) {
    auto player = makePlayer();
    ASSERT_TRUE(prepare(*player, speechUrl()));
    player->toggle(speechUrl());
    ASSERT_TRUE(player->isPlaying());
    player->toggle(speechUrl());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isLoading());
    EXPECT_EQ(player->currentUrl(), speechUrl());
    player->toggle(speechUrl());
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(AnnotationAudioPlayerTest, OneClipPlaysAtATime) {
    auto player = makePlayer();
    ASSERT_TRUE(prepare(*player, speechUrl()));
    ASSERT_TRUE(prepare(*player, toneUrl()));
    QSignalSpy finished(player.get(), &AnnotationAudioPlayer::finished);
    player->play(speechUrl());
    player->play(toneUrl());
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->currentUrl(), toneUrl());
    // The tone (1 s) ends well before the speech (about 4 s) would have: only it reports an end.
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 10000));
    EXPECT_EQ(finished.first().first().toUrl(), toneUrl());
    testing_support::settle(500);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(player->isPlaying());
}

// A stopped output is deleted at the next turn of the event loop, wherever it was stopped (here
// from the test's own code, outside any running loop), and quitting stops a clip and deletes
// every output: none is left for the sound library's teardown after main returns.
TEST_F(AnnotationAudioPlayerTest, NoOutputOutlivesItsClipOrTheApplicationsLoop) {
    auto player = makePlayer();
    ASSERT_TRUE(prepare(*player, toneUrl()));
    ASSERT_TRUE(prepare(*player, speechUrl()));
    ASSERT_EQ(AnnotationAudioPlayer::liveOutputs(), 0u) << "left over by an earlier test";

    player->play(toneUrl());
    ASSERT_TRUE(player->isPlaying());
    EXPECT_EQ(AnnotationAudioPlayer::liveOutputs(), 1u);
    player->stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(AnnotationAudioPlayer::liveOutputs(), 0u) << "stopped";

    player->play(speechUrl());
    auto other = makePlayer();
    ASSERT_TRUE(prepare(*other, toneUrl()));
    other->play(toneUrl());
    ASSERT_EQ(AnnotationAudioPlayer::liveOutputs(), 2u);
    other.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(AnnotationAudioPlayer::liveOutputs(), 1u) << "a player destroyed while playing";

    QSignalSpy stopped(player.get(), &AnnotationAudioPlayer::isPlayingChanged);
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(stopped.size(), 1);
    EXPECT_EQ(AnnotationAudioPlayer::liveOutputs(), 0u) << "at once when the application quits";
}

TEST_F(AnnotationAudioPlayerTest, PlayingAnUnpreparedClipWhileAnotherPlaysStopsTheFirst) {
    auto player = makePlayer();
    ASSERT_TRUE(prepare(*player, speechUrl()));
    player->play(speechUrl());
    player->play(toneUrl());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->isLoading());
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying(); }, 15000));
    EXPECT_EQ(player->currentUrl(), toneUrl());
}

TEST_F(AnnotationAudioPlayerTest, AClipWhoseOutputDoesNotStartReturnsToIdle) {
    auto player = makePlayer(QAudioDevice());  // an output that does not exist
    ConsoleCapture console;
    Journal journal(*player);
    ASSERT_TRUE(prepare(*player, toneUrl()));
    player->play(toneUrl());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isLoading());
    EXPECT_TRUE(console.printedStartingWith("AnnotationAudioPlayer: playback did not start for "));
    // Not prepared: it loads, then fails to start, and is idle again.
    auto other = makePlayer(QAudioDevice());
    Journal otherJournal(*other);
    other->play(speechUrl());
    ASSERT_TRUE(waitUntil([&] { return !other->isLoading(); }, 15000));
    EXPECT_EQ(otherJournal.steps, (std::vector<std::string>{"loading", "failed", "idle"}));
}

TEST_F(AnnotationAudioPlayerTest, PrefetchDownloadsEachClipOnceAndKeepsTheFirst) {
    auto player = makePlayer();
    player->prefetch({});
    player->prefetch({toneUrl(), toneUrl()});
    ASSERT_TRUE(waitUntil([&] { return player->isPrepared(toneUrl()); }, 15000));
    testing_support::settle(300);
    const int downloads = requestsFor("/r/tone.m4a");
    EXPECT_EQ(downloads, 2) << "a clip passed twice before its first download ends is downloaded twice";
    player->prefetch({toneUrl()});
    testing_support::settle(200);
    EXPECT_EQ(requestsFor("/r/tone.m4a"), downloads) << "a prepared clip is not downloaded again";
    EXPECT_TRUE(QFile::exists(player->cacheFilePath(toneUrl())));
}

TEST_F(AnnotationAudioPlayerTest, EveryDownloadRewritesTheCacheFileWhole) {
    auto player = makePlayer();
    QFile stale(player->cacheFilePath(toneUrl()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("not the clip");
    stale.close();
    ASSERT_TRUE(prepare(*player, toneUrl()));
    QFile cached(player->cacheFilePath(toneUrl()));
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), tone);
    EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left behind";
}

struct RefusedClip {
    const char* name;
    const char* path;  // on the double; empty: the address itself
    std::function<ServiceDouble::Response()> answer;
    const char* address = "";
    bool reachesServer = true;
    bool keepsFile = false;
    qint64 cap = AnnotationAudioPlayer::kMaxClipBytes;
};

TEST_F(AnnotationAudioPlayerTest, AClipThatCannotBeHadLeavesThePlayerIdleAndTheCacheClean) {
    const RefusedClip cases[] = {
        {"not found", "/r/missing.m4a", [] { return ServiceDouble::Response::bytes("gone", "text/plain", 404); }},
        {"server error", "/r/broken.m4a", [] { return ServiceDouble::Response::json(R"({"message":"x"})", 500); }},
        {"larger than 64 MiB, announced", "/r/huge.m4a",
         [] { return ServiceDouble::Response::huge(65ll * 1024 * 1024); }},
        // Counted as it arrives, against a smaller cap: the double writes 64 MiB slowly.
        {"larger than the cap, chunked", "/r/endless.m4a",
         [] { return ServiceDouble::Response::huge(3ll * 1024 * 1024, ServiceDouble::Response::Framing::chunked); }, "",
         true, false, 1024 * 1024},
        {"not audio", "/r/page.m4a", [] { return ServiceDouble::Response::bytes("<html>hello</html>", "text/html"); },
         "", true, true},
        {"connection dropped", "/r/dropped.m4a", [] { return ServiceDouble::Response::dropped(); }},
        {"plain http to another host", "", nullptr, "http://example.com/a.m4a", false},
        {"a file of this machine", "", nullptr, "file:///etc/passwd", false},
        {"no address", "", nullptr, "", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        if (row.answer) server.setRoute("GET", row.path, row.answer());
        const QUrl url = row.answer ? server.url(row.path) : QUrl(row.address);
        auto player = makePlayer(std::nullopt, row.cap);
        ConsoleCapture console;
        Journal journal(*player);
        player->play(url);
        ASSERT_TRUE(waitUntil([&] { return !player->isLoading(); }, 20000));
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(journal.steps, (std::vector<std::string>{"loading", "failed", "idle"}));
        EXPECT_TRUE(console.printedStartingWith("AnnotationAudioPlayer: download fallback failed for "));
        EXPECT_EQ(!server.requests().empty(), row.reachesServer);
        EXPECT_EQ(QFile::exists(player->cacheFilePath(url)), row.keepsFile);
        EXPECT_FALSE(player->isPrepared(url));
    }
}

TEST_F(AnnotationAudioPlayerTest, StopCancelsTheDownloadItFellBackTo) {
    server.setRoute("GET", "/r/slow.m4a", ServiceDouble::Response::bytes(tone, "audio/mp4").withDelay(1500));
    auto player = makePlayer();
    ConsoleCapture console;
    player->play(server.url("/r/slow.m4a"));
    ASSERT_TRUE(server.waitForRequests(1));
    player->stop();
    EXPECT_FALSE(player->isLoading());
    testing_support::settle(2000);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isPrepared(server.url("/r/slow.m4a")));
    EXPECT_TRUE(console.lines.empty()) << "a cancelled download is nobody's failure";
}

TEST_F(AnnotationAudioPlayerTest, ToggleOfTheLoadingClipStartsItsDownloadAgain) {
    server.setRoute("GET", "/r/slow.m4a", ServiceDouble::Response::bytes(tone, "audio/mp4").withDelay(800));
    auto player = makePlayer();
    const QUrl url = server.url("/r/slow.m4a");
    player->toggle(url);
    ASSERT_TRUE(server.waitForRequests(1));
    player->toggle(url);
    EXPECT_TRUE(player->isLoading());
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying(); }, 15000));
    EXPECT_EQ(requestsFor("/r/slow.m4a"), 2);
}

TEST_F(AnnotationAudioPlayerTest, ClosingAbandonsPrefetchesAndDestroyingAPlayerMidDownloadIsSafe) {
    server.setRoute("GET", "/r/slow.m4a", ServiceDouble::Response::bytes(tone, "audio/mp4").withDelay(1000));
    auto player = makePlayer();
    ConsoleCapture console;
    player->prefetch({server.url("/r/slow.m4a")});
    ASSERT_TRUE(server.waitForRequests(1));
    player->close();
    testing_support::settle(1500);
    EXPECT_FALSE(player->isPrepared(server.url("/r/slow.m4a")));
    EXPECT_FALSE(QFile::exists(player->cacheFilePath(server.url("/r/slow.m4a"))));
    EXPECT_TRUE(console.lines.empty());

    auto doomed = makePlayer();
    doomed->prefetch({server.url("/r/slow.m4a")});
    doomed->play(server.url("/r/slow.m4a"));
    ASSERT_TRUE(server.waitForRequests(3));
    doomed.reset();
    testing_support::settle(1500);
}

TEST_F(AnnotationAudioPlayerTest, ResetForgetsPreparedClipsAndAPreparedLocalFilePlays) {
    auto player = makePlayer();
    ASSERT_TRUE(prepare(*player, toneUrl()));
    player->play(toneUrl());
    player->reset();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isPrepared(toneUrl()));

    const QUrl local(QStringLiteral("https://cdn.example/recorded.m4a"));
    player->preparePlayerIfNeeded(QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR "/clips/tone.m4a"), local);
    ASSERT_TRUE(player->isPrepared(local));
    player->play(local);
    EXPECT_TRUE(player->isPlaying());

    ConsoleCapture console;
    player->preparePlayerIfNeeded(cache.filePath("missing.m4a"), QUrl(QStringLiteral("https://cdn.example/x.m4a")));
    EXPECT_TRUE(console.printedStartingWith("AnnotationAudioPlayer: AVAudioPlayer init failed for "));
}

TEST(AnnotationAudioPlayerCache, FileNamesHashTheAddressAndKeepOnlyPlainExtensions) {
    const struct {
        const char* url;
        const char* extension;
    } cases[] = {
        {"https://cdn.tavlio.app/r/u1.m4a", "m4a"},
        {"https://cdn.tavlio.app/r/u1.M4A?sig=abc.def", "M4A"},
        {"https://cdn.tavlio.app/r/u1", "audio"},
        {"https://cdn.tavlio.app/r/", "audio"},
        {"https://cdn.tavlio.app/r/.hidden", "audio"},
        {"https://cdn.tavlio.app/r/a.toolongext", "audio"},
        {"https://cdn.tavlio.app/r/a.12345678", "12345678"},
        {"https://cdn.tavlio.app/r/a.m%2F4a", "audio"},
        {"https://cdn.tavlio.app/r/a.m-4", "audio"},
        {"https://cdn.tavlio.app/r/a.%E2%80%AEm4a", "audio"},
    };
    AnnotationAudioPlayer::Options options;
    options.cacheDirectory = QStringLiteral("/cache");
    AnnotationAudioPlayer player(options);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.url);
        const QUrl url(QString::fromLatin1(row.url));
        const QString md5 =
            QString::fromLatin1(QCryptographicHash::hash(QByteArray(row.url), QCryptographicHash::Md5).toHex());
        EXPECT_EQ(AnnotationAudioPlayer::md5Hex(url), md5);
        EXPECT_EQ(player.cacheFilePath(url),
                  QStringLiteral("/cache/annotation-") + md5 + "." + QString::fromLatin1(row.extension));
    }
    // Worked out apart: MD5 of the address's text, lowercase hexadecimal.
    EXPECT_EQ(AnnotationAudioPlayer::md5Hex(QUrl(QStringLiteral("https://cdn.tavlio.app/r/u1.m4a"))),
              QStringLiteral("0c5131de5614b79fd6898fcd8bd182d9"));
}

TEST(ClipDecoder, DecodesTheGeneratedClipsToStereo48kAndRefusesWhatIsNotAudio) {
    const DecodedClip clip = ClipDecoder::decode(QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR "/clips/tone.m4a"));
    EXPECT_EQ(clip.format, ClipDecoder::playbackFormat());
    EXPECT_NEAR(clip.duration, 1.0, 0.05);
    EXPECT_EQ(clip.pcm.size() % 4, 0);
    EXPECT_THROW(ClipDecoder::decode(QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR "/clips/tone.m4a"), 1000),
                 ClipDecodingError)
        << "longer than the cap";
    QTemporaryDir dir;
    QFile text(dir.filePath("text.m4a"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("RIFF but not really; a playlist: file:///etc/passwd\n");
    text.close();
    EXPECT_THROW(ClipDecoder::decode(text.fileName()), ClipDecodingError);
    EXPECT_THROW(ClipDecoder::decode(dir.filePath("absent.m4a")), ClipDecodingError);
}

}  // namespace
