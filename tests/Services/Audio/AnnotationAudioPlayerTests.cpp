#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <set>
#include <sstream>
#include <chrono>
#include <iostream>
#include <thread>

#include <QAudioDevice>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThreadPool>

#include "Services/Audio/AnnotationAudioPlayer.hpp"
#include "Models/Vocabulary/VocabAnnotations.hpp"
#include "Services/Audio/ClipDecoder.hpp"
#include "Tracking/RecordingTracker.hpp"
#include "Tracking/Track.hpp"
#include "service/ServiceDouble.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/FloodServer.hpp"
#include "support/SoundServer.hpp"
#include "support/WaitUntil.hpp"

namespace annotation_audio_player_tests {

using testing_support::FloodServer;
using testing_support::waitUntil;

namespace {

QByteArray clipBytes(const char* name) {
    QFile file(QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR "/clips/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "the generated clip " << name;
    return file.readAll();
}

// A PCM WAV file's bytes, 16-bit mono: its header states the rate, whatever its samples are.
QByteArray wavBytes(quint32 rate, int dataBytes) {
    QByteArray wav;
    auto u32 = [&](quint32 value) {
        for (int i = 0; i < 4; ++i) wav.append(char((value >> (8 * i)) & 0xff));
    };
    auto u16 = [&](quint16 value) {
        wav.append(char(value & 0xff));
        wav.append(char(value >> 8));
    };
    wav.append("RIFF");
    u32(36 + quint32(dataBytes));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(dataBytes));
    for (int i = 0; i < dataBytes / 2; ++i) u16(quint16(qint16(i % 16 < 8 ? 8000 : -8000)));
    return wav;
}

QString writeWav(const QString& path, const QByteArray& wav) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size());
    return path;
}

QString writeWav(const QString& path, quint32 rate, int dataBytes) { return writeWav(path, wavBytes(rate, dataBytes)); }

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
    // A player caching in a folder of its own, so that no clip of an earlier round is at hand.
    static std::unique_ptr<AnnotationAudioPlayer> playerCachingIn(const QTemporaryDir& folder) {
        AnnotationAudioPlayer::Options options;
        options.cacheDirectory = folder.path();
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

// The one test that listens: a recorded answer of several seconds downloaded, decoded and played
// to the sound server's null sink, heard on its monitor to its end. The output asks for nothing
// now and then while it plays; only the clip's own end ends it.
TEST_F(AnnotationAudioPlayerTest, PlaysARealClipToTheSoundServerFromLoadingToIdle) {
    const auto length =
        testing_support::audibleSeconds(QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR "/clips/answer-coffee.m4a"));
    ASSERT_TRUE(length.has_value()) << "ffmpeg could not read the clip";
    ASSERT_GT(*length, 3.0) << "a clip of several seconds";
    auto player = makePlayer();
    Journal journal(*player);
    testing_support::MonitorRecording recording(cache.filePath("monitor.wav"));
    ASSERT_TRUE(recording.started()) << "parecord (pulseaudio-utils) is needed to listen to the monitor";
    ASSERT_TRUE(recording.recording()) << "the monitor's recording never began";

    player->toggle(speechUrl());
    EXPECT_TRUE(player->isLoading());
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying(); }, 15000));
    QElapsedTimer playing;
    playing.start();
    EXPECT_EQ(player->currentUrl(), speechUrl());
    qint64 finishedAfterMs = -1;
    QObject::connect(player.get(), &AnnotationAudioPlayer::finished, player.get(),
                     [&](const QUrl&) { finishedAfterMs = playing.elapsed(); });
    ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }, 20000));
    testing_support::settle(300);
    recording.stop();

    EXPECT_EQ(journal.steps, (std::vector<std::string>{"loading", "playing", "finished", "idle"}));
    EXPECT_EQ(player->currentUrl(), speechUrl()) << "the last clip's address stays";
    const auto heard = testing_support::audibleSeconds(recording.path());
    ASSERT_TRUE(heard.has_value()) << "ffmpeg could not read the recording";
    std::cout << "the clip is heard for " << *length << " s; the monitor heard " << *heard << " s; finished after "
              << finishedAfterMs << " ms\n";
    EXPECT_GE(*heard, 0.9 * *length) << "the monitor heard the clip cut short";
    EXPECT_GE(double(finishedAfterMs), 900 * *length) << "finished came before the clip could have been heard";
    const auto peak = testing_support::peakLevel(recording.path());
    ASSERT_TRUE(peak.has_value()) << "sox could not read the recording";
    EXPECT_GT(*peak, 0.2) << "the monitor heard nothing of the clip";
}

// The clip is fed to the output from the audio thread: with the player's own thread (the
// window's) held busy for half a second in mid-clip, the monitor hears the clip whole and
// without a gap. Fed from the window's thread, that half second was a hole of the same length.
// A busy machine makes gaps of its own (the sound server, the recorder or this process's threads
// late), so a steady low tone plays beside the clip through its own output, with as much queued
// as the player's, from a thread nothing holds: the clip's silence that the tone has too, at the
// same moment, is the machine's, and only the silence the tone played through counts against
// the player. A square wave at 3 kHz and the tone at 250 Hz are heard apart in one recording.
TEST_F(AnnotationAudioPlayerTest, AClipIsHeardWithoutAGapWhileThePlayersThreadIsBusy) {
    constexpr int kPlayersQueueMs = 200;  // what the player's output keeps queued ahead of the speaker
    // Four seconds of unbroken sound: a square wave whose every sample is loud.
    const QString steady = writeWav(cache.filePath("steady.wav"), 48000, 4 * 48000 * 2);
    const auto clip = testing_support::audible(steady);
    ASSERT_TRUE(clip.has_value()) << "ffmpeg could not read the clip";
    ASSERT_NEAR(clip->seconds, 4.0, 0.01);
    ASSERT_EQ(clip->longestGap, 0.0);
    // Heard alone: other tests play to the default sink meanwhile.
    testing_support::PrivateSink sink;
    ASSERT_FALSE(sink.device().isNull()) << "a null sink of its own could not be made (pactl)";
    auto player = makePlayer(sink.device());
    const QUrl url(QStringLiteral("https://cdn.example/steady.wav"));
    player->preparePlayerIfNeeded(steady, url);
    ASSERT_TRUE(player->isPrepared(url));
    testing_support::MonitorRecording recording(cache.filePath("monitor.wav"), sink.name());
    ASSERT_TRUE(recording.started()) << "parecord (pulseaudio-utils) is needed to listen to the monitor";
    ASSERT_TRUE(recording.recording()) << "the monitor's recording never began";
    testing_support::ControlTone tone(sink.device(), kPlayersQueueMs);
    ASSERT_TRUE(tone.started()) << "the control tone's output did not start";
    testing_support::settle(300);

    QSignalSpy finished(player.get(), &AnnotationAudioPlayer::finished);
    player->play(url);
    ASSERT_TRUE(player->isPlaying());
    testing_support::settle(1000);
    ASSERT_TRUE(player->isPlaying()) << "the clip ended before the thread was held";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }, 20000));
    testing_support::settle(300);
    recording.stop();

    EXPECT_EQ(finished.size(), 1);
    const auto heard = testing_support::audible(recording.path(), testing_support::ControlTone::above());
    const auto toneHeard = testing_support::audible(recording.path(), testing_support::ControlTone::band());
    ASSERT_TRUE(heard.has_value() && toneHeard.has_value()) << "ffmpeg could not read the recording";
    ASSERT_GT(heard->seconds, 0) << "the monitor heard nothing of the clip";
    const double clipEnd = heard->start + heard->seconds;
    ASSERT_TRUE(toneHeard->start < heard->start && toneHeard->start + toneHeard->seconds > clipEnd)
        << "the tone was not heard all through the clip: from " << toneHeard->start << " s for "
        << toneHeard->seconds << " s, the clip from " << heard->start << " s for " << heard->seconds << " s";
    // Of each gap in the clip, the part the tone played through.
    double playersOwn = 0;
    std::ostringstream gaps;
    for (const auto& gap : heard->gaps) {
        double shared = 0;
        for (const auto& toneGap : toneHeard->gaps)
            shared += std::max(0.0, std::min(gap.end(), toneGap.end()) - std::max(gap.start, toneGap.start));
        playersOwn = std::max(playersOwn, gap.seconds - shared);
        gaps << " " << int(gap.seconds * 1000) << " ms at " << gap.start << " s (the tone's " << int(shared * 1000)
             << " ms)";
    }
    double machinesGaps = 0;
    for (const auto& toneGap : toneHeard->gaps)
        if (toneGap.end() > heard->start && toneGap.start < clipEnd) machinesGaps += toneGap.seconds;
    std::cout << "the clip lasts " << clip->seconds << " s; the monitor heard " << heard->seconds
              << " s, its gaps:" << (heard->gaps.empty() ? " none" : gaps.str()) << "; the tone's gaps meanwhile "
              << int(machinesGaps * 1000) << " ms in all\n";
    EXPECT_LE(playersOwn, 0.030) << "silence was put into the clip:" << gaps.str();
    // What the monitor heard of the clip, the machine's gaps left out, is the clip: a stretch the
    // machine held up is heard later, not lost.
    const double played = heard->seconds - heard->gapsTotal();
    EXPECT_GE(played, clip->seconds - 0.05) << "the monitor heard the clip cut short";
    EXPECT_LE(played, clip->seconds + 0.05) << "the monitor heard more than the clip";
}

// A clip is opened for playing on the audio thread, never on the player's: here its file is a
// pipe that gives the clip only once play has returned (and after a few seconds in any case, so
// that a player that opens it itself is not stuck for good); the clip then plays to its end.
TEST_F(AnnotationAudioPlayerTest, PlayReturnsBeforeTheClipsFileIsOpened) {
    const QByteArray wav = wavBytes(48000, 48000 * 2 / 2);  // half a second
    const QString file = writeWav(cache.filePath("slow-to-open.wav"), wav);
    auto player = makePlayer();
    const QUrl url(QStringLiteral("https://cdn.example/slow-to-open.wav"));
    player->preparePlayerIfNeeded(file, url);
    ASSERT_TRUE(player->isPrepared(url));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);

    std::atomic<bool> playReturned{false};
    std::atomic<bool> gaveUpWaiting{false};
    std::thread writer([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!playReturned && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gaveUpWaiting = !playReturned;
        // Blocks until the reader opens the pipe.
        const int pipe = ::open(QFile::encodeName(file).constData(), O_WRONLY);
        if (pipe < 0) return;
        for (qsizetype written = 0; written < wav.size();) {
            const ssize_t put = ::write(pipe, wav.constData() + written, std::size_t(wav.size() - written));
            if (put <= 0) break;
            written += put;
        }
        ::close(pipe);
    });
    QSignalSpy finished(player.get(), &AnnotationAudioPlayer::finished);
    player->play(url);
    playReturned = true;
    EXPECT_TRUE(player->isPlaying());
    const bool ended = waitUntil([&] { return !player->isPlaying(); }, 20000);
    writer.join();
    EXPECT_FALSE(gaveUpWaiting) << "play opened the clip's file on the player's thread";
    ASSERT_TRUE(ended);
    EXPECT_EQ(finished.size(), 1) << "the clip played to its end";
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

// A stopped output is deleted by the audio thread on its own, wherever it was stopped (here from
// the test's own code, outside any running loop, which nothing turns meanwhile), and quitting
// stops a clip and waits until every output is deleted: none is left for the sound library's
// teardown after main returns.
TEST_F(AnnotationAudioPlayerTest, NoOutputOutlivesItsClipOrTheApplicationsLoop) {
    auto player = makePlayer();
    ASSERT_TRUE(prepare(*player, toneUrl()));
    ASSERT_TRUE(prepare(*player, speechUrl()));
    ASSERT_EQ(AnnotationAudioPlayer::liveOutputs(), 0u) << "left over by an earlier test";
    auto outputsBecome = [](std::size_t count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (AnnotationAudioPlayer::liveOutputs() != count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return AnnotationAudioPlayer::liveOutputs() == count;
    };

    player->play(toneUrl());
    ASSERT_TRUE(player->isPlaying());
    EXPECT_EQ(AnnotationAudioPlayer::liveOutputs(), 1u);
    player->stop();
    EXPECT_TRUE(outputsBecome(0)) << "stopped";

    player->play(speechUrl());
    auto other = makePlayer();
    ASSERT_TRUE(prepare(*other, toneUrl()));
    other->play(toneUrl());
    ASSERT_EQ(AnnotationAudioPlayer::liveOutputs(), 2u);
    other.reset();
    EXPECT_TRUE(outputsBecome(1)) << "a player destroyed while playing";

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

// However many rows share an address, and whether a prefetch or a play asks first, the clip is
// fetched once.
TEST_F(AnnotationAudioPlayerTest, EachAddressIsFetchedOnceHoweverManyAskForIt) {
    server.setRoute("GET", "/r/slow.m4a", ServiceDouble::Response::bytes(tone, "audio/mp4").withDelay(400));
    const QUrl slow = server.url("/r/slow.m4a");
    auto player = makePlayer();
    player->prefetch({});
    player->prefetch({toneUrl(), toneUrl(), slow});
    player->prefetch({slow});
    ASSERT_TRUE(server.waitForRequests(1));
    player->play(slow);  // joins the prefetch on its way
    EXPECT_TRUE(player->isLoading());
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying(); }, 15000));
    ASSERT_TRUE(waitUntil([&] { return player->isPrepared(toneUrl()); }, 15000));
    testing_support::settle(300);
    EXPECT_EQ(requestsFor("/r/tone.m4a"), 1);
    EXPECT_EQ(requestsFor("/r/slow.m4a"), 1);
    EXPECT_EQ(player->preparing(), 0u);
    player->prefetch({toneUrl(), slow});
    testing_support::settle(200);
    EXPECT_EQ(requestsFor("/r/tone.m4a"), 1) << "a prepared clip is not fetched again";
    EXPECT_TRUE(QFile::exists(player->cacheFilePath(toneUrl())));
}

// A clip downloaded before, by this player, another or an earlier run, is read back from its
// file: no request.
TEST_F(AnnotationAudioPlayerTest, AClipDownloadedBeforeIsReadBackFromItsFile) {
    ASSERT_TRUE(prepare(*makePlayer(), toneUrl()));
    ASSERT_EQ(requestsFor("/r/tone.m4a"), 1);
    auto later = makePlayer();
    later->play(toneUrl());
    ASSERT_TRUE(waitUntil([&] { return later->isPlaying(); }, 15000));
    EXPECT_EQ(requestsFor("/r/tone.m4a"), 1);
    ASSERT_TRUE(later->duration(toneUrl()).has_value());
    EXPECT_NEAR(*later->duration(toneUrl()), 1.0, 0.05);
}

// The clip files stay within the folder's limit, the least recently used going first; a
// prepared clip whose file went is fetched again when played.
TEST_F(AnnotationAudioPlayerTest, TheClipCacheStaysWithinItsLimitOldestFirst) {
    server.setRoute("GET", "/r/tone-again.m4a", ServiceDouble::Response::bytes(tone, "audio/mp4"));
    const QUrl again = server.url("/r/tone-again.m4a");
    AnnotationAudioPlayer::Options options;
    options.cacheDirectory = cache.path();
    options.maxCacheBytes = tone.size() + speech.size() + 100;
    AnnotationAudioPlayer player(options);
    ASSERT_TRUE(prepare(player, toneUrl()));
    testing_support::settle(20);
    ASSERT_TRUE(prepare(player, speechUrl()));
    testing_support::settle(20);
    ASSERT_TRUE(prepare(player, again));
    EXPECT_FALSE(QFile::exists(player.cacheFilePath(toneUrl()))) << "the oldest";
    EXPECT_TRUE(QFile::exists(player.cacheFilePath(speechUrl())));
    EXPECT_TRUE(QFile::exists(player.cacheFilePath(again)));

    player.play(toneUrl());
    EXPECT_TRUE(player.isLoading()) << "its file is gone: fetched again";
    ASSERT_TRUE(waitUntil([&] { return player.isPlaying(); }, 15000));
    EXPECT_EQ(requestsFor("/r/tone.m4a"), 2);
    EXPECT_FALSE(QFile::exists(player.cacheFilePath(speechUrl()))) << "now the oldest";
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
    qint64 cap = AnnotationAudioPlayer::kMaxClipBytes;
    const char* reason = "";  // what the failure line ends with, where it matters
};

TEST_F(AnnotationAudioPlayerTest, AClipThatCannotBeHadLeavesThePlayerIdleAndTheCacheClean) {
    const RefusedClip cases[] = {
        {"not found", "/r/missing.m4a", [] { return ServiceDouble::Response::bytes("gone", "text/plain", 404); }, "",
         true, AnnotationAudioPlayer::kMaxClipBytes, ": The server answered with status 404."},
        {"server error", "/r/broken.m4a", [] { return ServiceDouble::Response::json(R"({"message":"x"})", 500); }},
        {"larger than 64 MiB, announced", "/r/huge.m4a",
         [] { return ServiceDouble::Response::huge(65ll * 1024 * 1024); }},
        // Counted as it arrives, against a smaller cap: the double writes 64 MiB slowly.
        {"larger than the cap, chunked", "/r/endless.m4a",
         [] { return ServiceDouble::Response::huge(3ll * 1024 * 1024, ServiceDouble::Response::Framing::chunked); }, "",
         true, 1024 * 1024},
        {"not audio", "/r/page.m4a", [] { return ServiceDouble::Response::bytes("<html>hello</html>", "text/html"); }},
        {"an empty body", "/r/empty.m4a", [] { return ServiceDouble::Response::bytes("", "audio/mp4"); }},
        {"random bytes", "/r/noise.m4a",
         [] {
             QByteArray noise(64 * 1024, '\0');
             for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
             return ServiceDouble::Response::bytes(noise, "audio/mp4");
         }},
        {"a clip cut short", "/r/cut.m4a",
         [] { return ServiceDouble::Response::bytes(clipBytes("tone.m4a").left(600), "audio/mp4"); }},
        {"4 KiB that last 2,048 seconds", "/r/slow.wav",
         [] { return ServiceDouble::Response::bytes(wavBytes(1, 4096), "audio/wav"); }, "", true,
         AnnotationAudioPlayer::kMaxClipBytes, "The audio clip cannot be played: it is longer than a clip may be"},
        {"a WAV that states 100 MHz", "/r/fast.wav",
         [] { return ServiceDouble::Response::bytes(wavBytes(100'000'000, 600 * 1024), "audio/wav"); }, "", true,
         AnnotationAudioPlayer::kMaxClipBytes,
         "The audio clip cannot be played: its sample rate is higher than sound files use"},
        {"connection dropped", "/r/dropped.m4a", [] { return ServiceDouble::Response::dropped(); }, "", true,
         AnnotationAudioPlayer::kMaxClipBytes,
         ": Connection closed before the whole answer came, also when the request was sent a second time."},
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
        EXPECT_TRUE(std::any_of(console.lines.begin(), console.lines.end(),
                                [&](const std::string& line) { return line.ends_with(row.reason); }));
        EXPECT_EQ(!server.requests().empty(), row.reachesServer);
        EXPECT_FALSE(QFile::exists(player->cacheFilePath(url))) << "nothing that does not play stays";
        EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files).size(), 0) << "no temporary file is left either";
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

// Holds every thread of a pool with work that waits, until released.
class HeldPool {
public:
    explicit HeldPool(QThreadPool& pool) : pool_(pool), threads_(pool.maxThreadCount()) {
        for (int i = 0; i < threads_; ++i)
            pool_.start([this] {
                held_.release();
                released_.acquire();
            });
    }
    ~HeldPool() {
        release();
        pool_.waitForDone();
    }
    bool holding() { return held_.tryAcquire(threads_, 10000); }
    void release() { released_.release(std::exchange(threads_, 0)); }

private:
    QThreadPool& pool_;
    int threads_;
    QSemaphore held_;
    QSemaphore released_;
};

// A play that was stopped stores nothing, whatever its fetch returns: whether its clip was being
// read back from the cache, or had been downloaded and was being probed, when another play came.
// A prefetch of the same address still lands.
TEST_F(AnnotationAudioPlayerTest, AStoppedPlayStoresNothingWhateverItsFetchReturns) {
    const struct {
        const char* name;
        bool inCache;          // else downloaded, and probed while the next play comes
        bool prefetched;       // a prefetch asked for it too
        bool prefetchedAfter;  // a prefetch asked for it once the play was stopped
        bool stored;
    } cases[] = {
        {"read back from the cache", true, false, false, false},
        {"downloaded, being probed", false, false, false, false},
        {"downloaded for a prefetch too, being probed", false, true, false, true},
        {"downloaded, being probed, asked for by a prefetch after the stop", false, false, true, true},
    };
    ASSERT_TRUE(prepare(*makePlayer(), toneUrl()));
    const QString cached = cache.filePath("kept-tone");
    ASSERT_TRUE(QFile::copy(makePlayer()->cacheFilePath(toneUrl()), cached));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto player = makePlayer();
        ASSERT_TRUE(prepare(*player, speechUrl()));
        const QString file = player->cacheFilePath(toneUrl());
        QFile::remove(file);
        if (row.inCache) {
            ASSERT_TRUE(QFile::copy(cached, file));
        }
        ConsoleCapture console;
        HeldPool probes(AnnotationAudioPlayer::probePool());
        if (!row.inCache) {
            ASSERT_TRUE(probes.holding());
        }
        if (row.prefetched) player->prefetch({toneUrl()});
        player->play(toneUrl());
        ASSERT_TRUE(player->isLoading());
        // Downloaded and moved into the cache: its probe waits for a thread.
        if (!row.inCache) {
            ASSERT_TRUE(waitUntil([&] { return QFile::exists(file); }, 15000));
        }
        player->play(speechUrl());
        EXPECT_TRUE(player->isPlaying());
        if (row.prefetchedAfter) player->prefetch({toneUrl()});
        probes.release();
        ASSERT_TRUE(waitUntil([&] { return player->preparing() == 0; }, 15000));
        testing_support::settle(50);
        EXPECT_EQ(player->isPrepared(toneUrl()), row.stored);
        EXPECT_EQ(player->duration(toneUrl()).has_value(), row.stored);
        EXPECT_EQ(player->currentUrl(), speechUrl());
        EXPECT_TRUE(player->isPlaying()) << "the later play goes on";
        EXPECT_TRUE(QFile::exists(file)) << "the clip's file stays for a later play";
        EXPECT_TRUE(console.lines.empty()) << "a stopped play is nobody's failure";
        player->stop();
    }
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
    doomed->play(server.url("/r/slow.m4a"));  // waits for the prefetch's download
    ASSERT_TRUE(server.waitForRequests(2));
    doomed.reset();
    testing_support::settle(1500);
}

// A sheet of a dozen answers closed, or its player destroyed, while every clip is on its way, at
// each moment a clip can be in: waiting for its first byte, halfway through its body (and the six
// that a host does not take at once still queued), or downloaded and waiting for its probe. An
// abort ends its download inside the call, and the flight it was for lands and goes there: a
// close that walked its flights while it aborted read freed memory. Every transfer ends within
// close, nothing is told, no partial file stays, and the player goes right after.
TEST_F(AnnotationAudioPlayerTest, ClosingWithADozenClipsOnTheirWayEndsEachAndThePlayerCanGoAtOnce) {
    using Response = ServiceDouble::Response;
    const struct {
        const char* name;
        Response answer;
        int probing;  // of the twelve, the first ones are downloaded at once and wait for a probe
    } moments[] = {
        {"before the first byte", Response::bytes(tone, "audio/mp4").withDelay(60000), 0},
        {"halfway through the body", Response::trickled(tone, 5), 0},
        {"six being probed, six halfway through the body", Response::trickled(tone, 5), 6},
    };
    int round = 0;
    for (const auto& moment : moments) {
        for (const bool closed : {true, false}) {
            SCOPED_TRACE(std::string(moment.name) + (closed ? ", closed then destroyed" : ", destroyed"));
            ++round;
            QTemporaryDir folder;
            auto player = playerCachingIn(folder);
            std::vector<QUrl> urls;
            for (int i = 0; i < 12; ++i) {
                const QString path = QStringLiteral("/r/sheet-%1-%2.m4a").arg(round).arg(i);
                server.setRoute("GET", path, i < moment.probing ? Response::bytes(tone, "audio/mp4") : moment.answer);
                urls.push_back(server.url(path));
            }
            server.clearRequests();
            ConsoleCapture console;
            std::optional<HeldPool> probes;
            if (moment.probing > 0) {
                probes.emplace(AnnotationAudioPlayer::probePool());
                ASSERT_TRUE(probes->holding());
            }
            player->prefetch(urls);
            player->play(urls.back());  // waits for its prefetch's download
            const auto downloaded = [&] {
                return QDir(folder.path()).entryList({QStringLiteral("annotation-*")}, QDir::Files).size();
            };
            ASSERT_TRUE(waitUntil([&] { return downloaded() == moment.probing; }, 15000));
            ASSERT_TRUE(server.waitForRequests(std::size_t(moment.probing) + 6, 15000));
            testing_support::settle(100);
            ASSERT_EQ(player->preparing(), urls.size()) << "every clip is still on its way";

            if (closed) {
                player->close();
                EXPECT_EQ(player->preparing(), std::size_t(moment.probing))
                    << "every transfer ended within close; only the probes' ends are still to come";
                EXPECT_FALSE(player->isLoading());
                EXPECT_FALSE(player->isPlaying());
            }
            player.reset();
            if (probes) probes->release();
            testing_support::settle(200);
            EXPECT_TRUE(console.lines.empty()) << "an abandoned clip is nobody's failure";
            EXPECT_EQ(downloaded(), moment.probing) << "a clip downloaded whole stays for a later play";
            EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("download-*")}, QDir::Files).isEmpty())
                << "no partial download stays";
        }
    }
}

// A transfer that the time-out ends says so, whoever wanted it: it is no abandoned one.
TEST_F(AnnotationAudioPlayerTest, ATransferThatTimesOutSaysItTimedOut) {
    server.setRoute("GET", "/r/late.m4a", ServiceDouble::Response::bytes(tone, "audio/mp4").withDelay(20000));
    const QUrl url = server.url("/r/late.m4a");
    for (const bool played : {false, true}) {
        SCOPED_TRACE(played ? "played" : "prefetched");
        AnnotationAudioPlayer::Options options;
        options.cacheDirectory = cache.path();
        options.transferTimeoutMs = 250;
        AnnotationAudioPlayer player(options);
        ConsoleCapture console;
        QSignalSpy failures(&player, &AnnotationAudioPlayer::failed);
        if (played) player.play(url);
        else player.prefetch({url});
        ASSERT_TRUE(waitUntil([&] { return player.preparing() == 0; }, 15000));
        const std::string reason = "The transfer timed out: nothing arrived for 0.25 s.";
        const std::string line = std::string(played ? "AnnotationAudioPlayer: download fallback failed for "
                                                    : "AnnotationAudioPlayer: prefetch failed for ") +
                                 "http://127.0.0.1:" + std::to_string(server.port()) + "/r/late.m4a: " + reason;
        EXPECT_EQ(console.lines, std::vector<std::string>{line});
        ASSERT_EQ(failures.size(), played ? 1 : 0);
        if (played) {
            EXPECT_EQ(failures.at(0).at(1).toString().toStdString(), reason);
        }
        EXPECT_FALSE(player.isLoading());
    }
}

// A sheet of twelve clips prefetched from one host, over connections that clips before them left
// open: six go out at once, the first of them broken off by a reset halfway through its body, and
// six wait for a connection. The reset makes the network layer fail every
// clip still waiting for the host, though none of them reached the server: each is sent once
// more and lands, and only the clip whose answer broke off fails, and says so. Sent once more and
// failed again (another reset while they waited a second time), they are not sent a third time:
// each fails and says so. The double counts what it heard of each clip.
TEST_F(AnnotationAudioPlayerTest, AResetFailsOnlyItsOwnClipAndTheClipsWaitingForTheHostGoOnceMore) {
    using Response = ServiceDouble::Response;
    const struct {
        const char* name;
        int heldMs;                   // how long the five others sent at once wait for their answers
        std::set<int> brokenOff;      // clips whose answer, begun a moment later, a reset breaks off halfway
        std::set<int> lands;          // clips prepared in the end
        std::set<int> unheard;        // clips the server never received
        std::size_t stillOnTheirWay;  // the held clips, when the others are done
    } cases[] = {
        {"one connection reset", 1500, {0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, 0},
        // The second clip that waited goes out first once more, on the connection the reset freed,
        // and is broken off in turn while the other five wait again: the five held answers never
        // come within the test.
        {"another reset while they wait once more", 60000, {0, 6}, {}, {7, 8, 9, 10, 11}, 5},
    };
    // Clips 1 to 5 go out beside the first, and their answers wait.
    const auto held = [](int i) { return i >= 1 && i <= 5; };
    int round = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ++round;
        QTemporaryDir folder;
        auto player = playerCachingIn(folder);
        // The connections kept open: six clips fetched together first, each answered a moment
        // later, so that they take connections of their own.
        std::vector<QUrl> warm;
        for (int i = 0; i < 6; ++i) {
            const QString path = QStringLiteral("/r/warm-%1-%2.m4a").arg(round).arg(i);
            server.setRoute("GET", path, Response::bytes(tone, "audio/mp4").withDelay(100));
            warm.push_back(server.url(path));
        }
        std::vector<QString> paths;
        std::vector<QUrl> sheet;
        for (int i = 0; i < 12; ++i) {
            paths.push_back(QStringLiteral("/r/sheet-reset-%1-%2.m4a").arg(round).arg(i));
            sheet.push_back(server.url(paths.back()));
            server.setRoute("GET", paths.back(),
                            row.brokenOff.count(i) ? Response::brokenOff(tone, tone.size() / 2).withDelay(200)
                            : held(i)              ? Response::bytes(tone, "audio/mp4").withDelay(row.heldMs)
                                                   : Response::bytes(tone, "audio/mp4"));
        }
        server.clearRequests();
        ConsoleCapture console;
        player->prefetch(warm);
        ASSERT_TRUE(waitUntil([&] { return player->preparing() == 0; }, 15000));
        std::set<int> kept;
        for (const auto& request : server.requests()) kept.insert(request.connection);

        player->prefetch(sheet);
        ASSERT_TRUE(waitUntil([&] { return player->preparing() == row.stillOnTheirWay; }, 20000));
        testing_support::settle(100);
        EXPECT_EQ(player->preparing(), row.stillOnTheirWay) << "nothing is sent a third time";
        std::vector<std::string> expectedLines;
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(paths[i].toStdString());
            EXPECT_EQ(requestsFor(paths[i]), row.unheard.count(i) ? 0 : 1);
            EXPECT_EQ(player->isPrepared(sheet[i]), row.lands.count(i) != 0);
            // A broken-off answer says how far it got; a clip that waited, and waited again, that
            // it was sent twice.
            const std::string says =
                row.brokenOff.count(i)
                    ? "Connection closed (the answer, status 200, broke off after " + std::to_string(tone.size() / 2) +
                          " of " + std::to_string(tone.size()) + " bytes of its body)."
                    : "Connection closed before the whole answer came, also when the request was sent a second time.";
            if (!row.lands.count(i) && !(held(i) && row.stillOnTheirWay > 0))
                expectedLines.push_back("AnnotationAudioPlayer: prefetch failed for " +
                                        sheet[i].toString().toStdString() + ": " + says);
        }
        const auto reset = std::find_if(server.requests().begin(), server.requests().end(),
                                        [&](const auto& request) { return request.path == paths[0]; });
        ASSERT_NE(reset, server.requests().end());
        EXPECT_TRUE(kept.count(reset->connection)) << "the connection reset was one kept open";
        std::vector<std::string> printed = console.lines;
        std::sort(printed.begin(), printed.end());
        std::sort(expectedLines.begin(), expectedLines.end());
        EXPECT_EQ(printed, expectedLines);
        player->close();
        EXPECT_EQ(player->preparing(), 0u);
    }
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

// A redirect is taken hop by hop from the address it leaves: https never hands over to plain
// http, not even to this computer; plain http on loopback is for an address that starts there.
TEST_F(AnnotationAudioPlayerTest, AnHttpsClipNeverRedirectsToPlainHttp) {
    QTemporaryDir keys;
    ASSERT_TRUE(keys.isValid());
    QProcess openssl;
    openssl.setWorkingDirectory(keys.path());
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out", "cert.pem",
                              "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                              "-addext", "basicConstraints=critical,CA:TRUE"});
    ASSERT_TRUE(openssl.waitForFinished(30000) && openssl.exitCode() == 0) << "openssl is needed for a TLS double";
    const QSslCertificate certificate = QSslCertificate::fromPath(keys.filePath("cert.pem")).value(0);
    QFile key(keys.filePath("key.pem"));
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    const QSslConfiguration platformTrust = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = platformTrust;
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(platformTrust); });
    ServiceDouble secure;
    ASSERT_TRUE(secure.listen(tls));
    secure.setRoute("GET", "/r/tone.m4a", ServiceDouble::Response::bytes(tone, "audio/mp4"));
    auto movedTo = [](const QUrl& target) {
        return ServiceDouble::Response::empty(302).withHeader("Location", target.toEncoded());
    };

    const struct {
        const char* name;
        ServiceDouble& from;
        QUrl target;
        bool plays;
    } cases[] = {
        {"https to plain http on loopback", secure, server.url("/r/tone.m4a"), false},
        {"https to https", secure, secure.url("/r/tone.m4a"), true},
        {"plain http on loopback to itself", server, server.url("/r/tone.m4a"), true},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/r/moved-%1.m4a").arg(++row);
        c.from.setRoute("GET", path, movedTo(c.target));
        server.clearRequests();
        auto player = makePlayer();
        ConsoleCapture console;
        player->play(c.from.url(path));
        ASSERT_TRUE(waitUntil([&] { return !player->isLoading(); }, 20000));
        EXPECT_EQ(player->isPlaying(), c.plays);
        if (!c.plays) {
            // Refused by its own 3xx answer, which is all the player ever got, and says so.
            EXPECT_EQ(console.lines,
                      std::vector<std::string>{"AnnotationAudioPlayer: download fallback failed for " +
                                               c.from.baseUrl().toString().toStdString() + path.toStdString() +
                                               ": The server answered with status 302, a redirect to " +
                                               c.target.adjusted(QUrl::RemovePath).toString().toStdString() +
                                               " that is not followed."});
            EXPECT_TRUE(server.requests().empty()) << "the plain server never heard of it";
            EXPECT_FALSE(QFile::exists(player->cacheFilePath(c.from.url(path))));
        }
        player->stop();
    }
}

// A redirect that leads back to itself is followed ten times, as the service client's are, and
// then the clip fails and says why: each hop is one request, never more.
TEST_F(AnnotationAudioPlayerTest, ARedirectLoopEndsAfterTenHops) {
    server.setRoute("GET", "/r/loop.m4a",
                    ServiceDouble::Response::empty(302).withHeader("Location", "/r/loop.m4a"));
    auto player = makePlayer();
    ConsoleCapture console;
    player->play(server.url("/r/loop.m4a"));
    ASSERT_TRUE(waitUntil([&] { return !player->isLoading(); }, 20000));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(console.lines, std::vector<std::string>{"AnnotationAudioPlayer: download fallback failed for " +
                                                      server.url("/r/loop.m4a").toString().toStdString() +
                                                      ": The clip was redirected more than 10 times."});
    testing_support::settle(100);
    EXPECT_EQ(requestsFor("/r/loop.m4a"), 11);
}

// What the transfer may take off its socket while nobody reads it: its own read buffer (256 KiB)
// and what the network thread reads in one go before it sees the buffer full (at most 1.4 MiB in
// 50 runs beside eight busy loops), with room to spare. Reading without a bound takes the
// loopback's whole speed, hundreds of megabytes a second.
constexpr qint64 kTakenAheadBound = 4ll * 1024 * 1024;

// While the application is busy (here: its thread sleeps), the transfer reads no further ahead
// than a bounded buffer: a server that sends without end cannot pile its body up in memory, and
// the download still ends at the cap. What the application took off the socket is judged, not
// what the server got out: the kernel's own socket buffers are the machine's, not the
// application's.
TEST_F(AnnotationAudioPlayerTest, ABodyWithoutALengthNeverPilesUpAheadOfTheCap) {
    FloodServer flood;
    ASSERT_TRUE(flood.started());
    auto player = makePlayer(std::nullopt, 8ll * 1024 * 1024);
    ConsoleCapture console;
    player->play(flood.url());
    ASSERT_TRUE(waitUntil([&] { return flood.takenByTheApplication().value_or(0) > 0; }, 10000))
        << "the kernel tells nothing of the connection's queues";
    const qint64 before = *flood.takenByTheApplication();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const auto after = flood.takenByTheApplication();
    ASSERT_TRUE(after.has_value());
    const qint64 whileBusy = *after - before;
    std::cout << "taken by the application while it was busy: " << whileBusy / 1024 << " KiB (sent in all "
              << flood.sent() / 1024 << " KiB)\n";
    EXPECT_LT(whileBusy, kTakenAheadBound);
    ASSERT_TRUE(waitUntil([&] { return !player->isLoading(); }, 20000));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(console.printedStartingWith("AnnotationAudioPlayer: download fallback failed for "));
    EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files).size(), 0);
}

// Probing a clip runs on threads of the player's own: with every thread of the global pool, which
// decodes the window's pictures, held by work that does not end, a clip is still prepared.
TEST_F(AnnotationAudioPlayerTest, ClipsArePreparedOffThePoolThatDecodesPictures) {
    HeldPool pictures(*QThreadPool::globalInstance());
    ASSERT_TRUE(pictures.holding()) << "the global pool's threads were not all taken";
    auto player = makePlayer();
    ASSERT_TRUE(prepare(*player, toneUrl())) << "the probe waited for the global pool";
    EXPECT_NEAR(*player->duration(toneUrl()), 1.0, 0.05);
}

// Pipes in a player's cache folder, in place of clip files: a probe that opens one waits until a
// writer comes, and one that reads it waits for what the writer sends. Whatever the test leaves
// waiting is let go at the end (an empty write end), so no probe thread stays stuck.
class PipeClips {
public:
    PipeClips(AnnotationAudioPlayer& player, const std::vector<QUrl>& urls) {
        for (const QUrl& url : urls) {
            paths_.push_back(QFile::encodeName(player.cacheFilePath(url)));
            ok_ = ok_ && ::mkfifo(paths_.back().constData(), 0600) == 0;
        }
    }
    ~PipeClips() {
        for (const int end : writers_) ::close(end);
        // Each reader still waiting in open or in read meets an end with nothing behind it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (AnnotationAudioPlayer::probePool().activeThreadCount() > 0 && std::chrono::steady_clock::now() < until) {
            for (const QByteArray& path : paths_) {
                const int end = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                if (end >= 0) ::close(end);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (const QByteArray& path : paths_) ::unlink(path.constData());
    }
    bool made() const { return ok_; }
    // Opens the write end of each pipe a probe has opened to read, until count are open; false
    // when fewer probes opened theirs in time.
    bool holdOpened(std::size_t count) {
        return waitUntil(
            [&] {
                for (const QByteArray& path : paths_) {
                    if (writers_.size() >= count || held_.count(path)) continue;
                    const int end = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                    if (end < 0) continue;
                    writers_.push_back(end);
                    held_.insert(path);
                }
                return writers_.size() >= count;
            },
            15000);
    }
    // Sends a piece too small to tell what the file is: a reader reads it and wants more.
    void sendAPiece() {
        for (const int end : writers_) [[maybe_unused]] const auto put = ::write(end, "RIFF", 4);
    }

private:
    std::vector<QByteArray> paths_;
    std::vector<int> writers_;
    std::set<QByteArray> held_;
    bool ok_ = true;
};

// The probes of a sheet that closed, or whose player went, give way to the next sheet's: one not
// started yet is dropped when its turn comes, without opening its file, and one under way stops
// at the next piece it reads. Here the closed sheet's twelve clips are pipes that would keep a
// probe waiting for good; the next sheet's clip is still prepared.
TEST_F(AnnotationAudioPlayerTest, AClosedPlayersProbesGiveWayToTheNextOnes) {
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "the player destroyed" : "the player closed");
        ASSERT_EQ(AnnotationAudioPlayer::probePool().activeThreadCount(), 0) << "a probe left over";
        auto closing = makePlayer();
        std::vector<QUrl> urls;
        for (int i = 0; i < 12; ++i) urls.push_back(server.url(QStringLiteral("/r/pipe-%1-%2.wav").arg(destroyed).arg(i)));
        PipeClips pipes(*closing, urls);
        ASSERT_TRUE(pipes.made());
        ConsoleCapture console;
        closing->prefetch(urls);
        // Both probe threads have opened a pipe and read what it sends: under way.
        ASSERT_TRUE(pipes.holdOpened(2));
        pipes.sendAPiece();
        if (destroyed) closing.reset();
        else closing->close();

        QTemporaryDir otherCache;
        AnnotationAudioPlayer::Options options;
        options.cacheDirectory = otherCache.path();
        AnnotationAudioPlayer next(options);
        next.prefetch({toneUrl()});
        // The probes under way read one more piece, and so see they are no longer wanted.
        testing_support::settle(50);
        pipes.sendAPiece();
        EXPECT_TRUE(waitUntil([&] { return next.isPrepared(toneUrl()); }, 15000))
            << "the next clip waited behind probes nobody wanted";
        EXPECT_TRUE(console.lines.empty()) << "a cancelled probe is nobody's failure";
        if (!destroyed) {
            // Each dropped probe's end reaches the player in its own time.
            EXPECT_TRUE(waitUntil([&] { return closing->preparing() == 0; }, 15000));
            for (const QUrl& url : urls) EXPECT_FALSE(closing->isPrepared(url));
        }
    }
}

// Run by the test below in a process of its own: a player whose probes can never end (its clips
// are pipes nobody writes), then the end the application makes: its loop ends (aboutToQuit) and
// the process exits through its static teardown, as when main returns.
TEST(AnnotationAudioPlayerExit, DISABLED_ExitsWhileProbesWait) {
    const QString folder = qEnvironmentVariable("TAVLIO_TEST_PIPE_CLIPS");
    if (folder.isEmpty()) GTEST_SKIP() << "run by QuittingDoesNotWaitForProbes";
    AnnotationAudioPlayer::Options options;
    options.cacheDirectory = folder;
    AnnotationAudioPlayer player(options);
    std::vector<QUrl> urls;
    for (int i = 0; i < 6; ++i) urls.push_back(QUrl(QStringLiteral("http://127.0.0.1:9/r/pipe-%1.wav").arg(i)));
    PipeClips* pipes = new PipeClips(player, urls);  // the process ends with them
    ASSERT_TRUE(pipes->made());
    player.prefetch(urls);
    ASSERT_TRUE(waitUntil([] { return AnnotationAudioPlayer::probePool().activeThreadCount() == 2; }, 15000));
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    std::fflush(nullptr);
    std::exit(0);
}

// Quitting never waits for probes: the process whose probes wait for good ends as soon as it
// has quit. It used to wait for every probe queued, one hostile clip after another.
TEST(AnnotationAudioPlayerExit, QuittingDoesNotWaitForProbes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAVLIO_TEST_PIPE_CLIPS"), folder.path());
    // The child's own home, which it cannot remove on the way out, goes with the folder.
    environment.insert(QStringLiteral("TMPDIR"), folder.path());
    // It leaves its player and pipes behind on purpose, as a process that exits mid-work does: a
    // sanitizer build's leak check at its exit is not what this test judges. Later options win.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       sanitizer + (sanitizer.isEmpty() ? "" : ":") + QStringLiteral("detect_leaks=0"));
    // The child runs its one test whichever shard of the tests this process is.
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AnnotationAudioPlayerExit.DISABLED_ExitsWhileProbesWait"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    EXPECT_TRUE(ended) << "the process waited for probes that never end";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

TEST_F(AnnotationAudioPlayerTest, PlayAnnotationTogglesTheNotesClipAndRecordsEachActivation) {
    ScopedRecordingTracker tracker;
    auto player = makePlayer();
    ASSERT_TRUE(prepare(*player, toneUrl()));
    TutorVocabAnnotation note;
    note.id = "annotation-1";
    note.vocabTermId = "term-9";
    note.audioUrl = toneUrl().toString().toStdString();

    player->playAnnotation(note, QStringLiteral("커피"));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->currentUrl(), toneUrl());
    player->playAnnotation(note, QStringLiteral("커피"));
    EXPECT_FALSE(player->isPlaying()) << "the second activation stops it";
    ASSERT_EQ(tracker->events.size(), 2u) << "an event whether it started or stopped";
    for (const auto& event : tracker->events) {
        EXPECT_EQ(event.object, Track::TrackObject::lesson);
        EXPECT_EQ(event.action, "tutor_vocab_annotation_audio_played");
        EXPECT_EQ(event.properties, (TrackProperties{{"annotation_id", JSONValue("annotation-1")},
                                                     {"vocab_term_id", JSONValue("term-9")},
                                                     {"surface", JSONValue("커피")}}));
        EXPECT_FALSE(event.set.has_value());
        EXPECT_FALSE(event.setOnce.has_value());
    }

    const auto requests = server.requests().size();
    for (const std::optional<std::string>& address :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("http://a b/%zz")}) {
        SCOPED_TRACE(address.value_or("(none)"));
        note.audioUrl = address;
        player->playAnnotation(note, QStringLiteral("커피"));
        EXPECT_FALSE(player->isPlaying());
        EXPECT_FALSE(player->isLoading());
        EXPECT_EQ(player->currentUrl(), toneUrl()) << "nothing was played";
    }
    EXPECT_EQ(tracker->events.size(), 2u) << "no event without an address";
    EXPECT_EQ(server.requests().size(), requests);
}

TEST(AnnotationAudioPlayerCache, ADownloadMovesIntoItsCacheFileInOneStep) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    AnnotationAudioPlayer::Options options;
    options.cacheDirectory = root.filePath("caches/clips");
    AnnotationAudioPlayer player(options);
    const QUrl url(QStringLiteral("https://cdn.tavlio.app/r/u1.m4a?sig=abc"));
    auto downloaded = [&](const QByteArray& bytes) {
        const QString path = root.filePath("download.part");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };

    QString first = downloaded("first");
    EXPECT_EQ(player.cachedFileURL(first, url), player.cacheFilePath(url)) << "the cache folder is made";
    EXPECT_FALSE(QFile::exists(first));
    QString second = downloaded("second");
    const QString cached = player.cachedFileURL(second, url);
    QFile file(cached);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "second") << "the old file is replaced";
    EXPECT_EQ(QDir(options.cacheDirectory).entryList(QDir::Files).size(), 1);

    // A cache folder that cannot be made: the error reaches the caller, the download goes.
    QFile blocker(root.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    options.cacheDirectory = root.filePath("blocked/clips");
    AnnotationAudioPlayer blocked(options);
    QString third = downloaded("third");
    EXPECT_THROW(blocked.cachedFileURL(third, url), Error);
    EXPECT_FALSE(QFile::exists(third));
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

// The ways of reading a clip: opening it as playback does, probing it, decoding it whole.
void openClip(const QString& path) { ClipStream stream(path); }
void probeClip(const QString& path) { ClipDecoder::probe(path); }
void decodeClip(const QString& path) { ClipDecoder::decode(path); }

// Each way of reading the clip at path refuses it, saying description.
void expectRefusedBy(std::initializer_list<void (*)(const QString&)> ways, const QString& path,
                     const std::string& description) {
    for (auto* way : ways) {
        try {
            way(path);
            ADD_FAILURE() << "not refused";
        } catch (const ClipDecodingError& error) {
            EXPECT_EQ(error.description(), description);
        }
    }
}

// Silence that lasts for seconds, in FLAC written to a pipe: the encoder cannot go back to put
// its length in the header, so the file states none. Empty when ffmpeg cannot make it.
QString writeSilenceWithoutLength(const QString& path, int seconds) {
    QProcess ffmpeg;
    ffmpeg.setStandardOutputFile(path);
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-nostdin", "-f", "lavfi", "-i",
                                            "anullsrc=r=8000:cl=mono:nb_samples=65535", "-t", QString::number(seconds),
                                            "-c:a", "flac", "-frame_size", "65535", "-f", "flac", "pipe:1"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return {};
    return path;
}

// What a clip may decode to is bounded by the cap of PCM bytes, and judged before each piece is
// converted: one packet of a small file whose header states one sample a second would otherwise
// become hundreds of megabytes at the playback rate, in one step; and a clip whose header states
// no length is counted only as far as the cap.
TEST(ClipDecoder, AClipLongerThanTheCapIsRefusedBeforeMoreThanTheCapIsMade) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        std::function<QString()> make;
        double seconds;  // 0: refused as longer than a clip may be
    } cases[] = {
        {"4 KiB of WAV at 8 kHz: a quarter of a second", [&] { return writeWav(dir.filePath("8k.wav"), 8000, 4096); },
         0.256},
        {"4 KiB of WAV at 1 Hz: 2,048 seconds", [&] { return writeWav(dir.filePath("1.wav"), 1, 4096); }, 0},
        {"4 KiB of WAV at 5 Hz: 410 seconds, one packet past the cap",
         [&] { return writeWav(dir.filePath("5.wav"), 5, 4096); }, 0},
        {"20 minutes of FLAC that state no length",
         [&] { return writeSilenceWithoutLength(dir.filePath("silence.flac"), 1200); }, 0},
    };
    const std::string tooLong = "The audio clip cannot be played: it is longer than a clip may be";
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = row.make();
        ASSERT_FALSE(path.isEmpty()) << "ffmpeg could not make the clip";
        if (row.seconds > 0) {
            EXPECT_NEAR(ClipDecoder::decode(path).duration, row.seconds, 0.01);
            EXPECT_NEAR(ClipDecoder::probe(path), row.seconds, 0.01);
            continue;
        }
        // Read as playback reads it: the refusal comes before the cap's worth has been made.
        qint64 delivered = 0;
        std::string refusal;
        try {
            ClipStream stream(path);
            std::vector<char> piece(64 * 1024);
            qint64 got = 0;
            while (delivered <= ClipDecoder::kMaxPcmBytes &&
                   (got = stream.read(piece.data(), qint64(piece.size()))) > 0)
                delivered += got;
        } catch (const ClipDecodingError& error) {
            refusal = error.description();
        }
        EXPECT_EQ(refusal, tooLong);
        EXPECT_LE(delivered, ClipDecoder::kMaxPcmBytes);
        expectRefusedBy({decodeClip, probeClip}, path, tooLong);
    }
    EXPECT_EQ(ClipStream(dir.filePath("silence.flac")).announcedDuration(), 0) << "the FLAC row states no length";
}

// A clip's stated sample rate is judged before a decoder or a resampler is made: the resampler's
// filter grows with the ratio of that rate to the playback rate, and a header stating a gigahertz
// took seconds and gigabytes before a sample was read. The highest rate sound files use plays.
TEST(ClipDecoder, ARateAboveWhatSoundFilesUseIsRefusedBeforeAnythingIsMade) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        quint32 rate;
        int dataBytes;
        bool plays;
    } cases[] = {
        {"768 kHz, the highest in use", 768000, 768000 * 2 / 10, true},
        {"one hertz more", 768001, 4096, false},
        {"100 MHz", 100'000'000, 600 * 1024, false},
        {"1 GHz", 1'000'000'000, 1024 * 1024, false},
    };
    const std::string refusal = "The audio clip cannot be played: its sample rate is higher than sound files use";
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = writeWav(dir.filePath(QString::number(row.rate) + ".wav"), row.rate, row.dataBytes);
        if (row.plays) {
            EXPECT_NEAR(ClipDecoder::probe(path), 0.1, 0.001);
            EXPECT_NEAR(ClipDecoder::decode(path).duration, 0.1, 0.001);
            continue;
        }
        expectRefusedBy({openClip, probeClip, decodeClip}, path, refusal);
    }
}

// Reading stops as soon as whoever asked says it is no longer wanted: before the file is opened,
// or at the next piece of a long reading. A probe counting a clip that states no length is one.
TEST(ClipDecoder, AReadingNobodyWantsStopsAtItsNextPiece) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString silence = writeSilenceWithoutLength(dir.filePath("silence.flac"), 120);
    ASSERT_FALSE(silence.isEmpty()) << "ffmpeg could not make the clip";
    int whole = 0;
    EXPECT_NEAR(ClipDecoder::probe(silence, [&] { return ++whole < 0; }), 120, 0.01)
        << "counted whole when nobody cancels";
    ASSERT_GT(whole, 20) << "asked at every piece";
    const struct {
        const char* name;
        int wantedFor;  // answers "not cancelled" this many times, then "cancelled"
    } cases[] = {{"before it starts", 0}, {"while the file opens", 1}, {"while the samples are counted", whole / 2}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        int asked = 0;
        EXPECT_THROW(ClipDecoder::probe(silence, [&] { return ++asked > row.wantedFor; }), ClipReadingCancelled);
        // Asked once or twice more on the way out, never for another piece.
        EXPECT_LE(asked, row.wantedFor + 3) << "read on after it was cancelled";
    }
}

}  // namespace

}  // namespace annotation_audio_player_tests
