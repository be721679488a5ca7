// Every transfer of the application sends a request again by one rule: a GET or HEAD whose
// connection closed before a byte of its answer goes once more, on its first try only, and a
// write never. Each row sends requests of one kind at once, through the service client's
// exchange or as the clip player's downloads, over http or https, to a double that counts every
// request it read, and holds the transfer to the rule by those counts (over TLS the double offers
// HTTP/2 beside HTTP/1.1, as real hosts do):
// - waiting behind a break: six connections kept open from earlier requests, the answer on one
//   of them broken off halfway by a reset, five held, and six more requests waiting for a
//   connection. The network layer fails every request still waiting when the reset comes,
//   though none of them went out: a GET or clip goes once more and is answered, each read once;
//   a write is never sent twice. (Whether the network layer fails the waiting requests depends on
//   how it reads the reset: as an error of the socket, it fails them all; as the end of the
//   answer's bytes, only the broken one. So a waiting write either fails unsent or goes out once
//   and is answered.) (A HEAD keeps no connection open to wait behind: its answer is
//   whole at its headers, and the connection, on which the network layer awaits the body the
//   headers announce, is closed.)
// - closed unanswered every time: four requests at once, each read, then its connection reset
//   without a byte of answer. A GET, HEAD or clip is read at most twice and fails; a write once.
//   (Twice, or once where the network layer failed its second try unsent, another's reset coming
//   while it waited for a connection: a third try never goes.)
// - closed unanswered the first time: one request, read and reset, then read once more and
//   answered; a write read once, and failed.
// A request that fails says so in the same words whichever transfer sent it, and whether it was
// sent a second time.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <memory>
#include <set>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <qcoro6/qcoro/qcorotask.h>

#include "API/BackendError.hpp"
#include "API/Exchange.hpp"
#include "Config/Network.hpp"
#include "Services/Audio/AnnotationAudioPlayer.hpp"
#include "Services/ImageService/ImageLoadError.hpp"
#include "service/ServiceDouble.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/TlsSuite.hpp"
#include "support/WaitUntil.hpp"

namespace requests_sent_again_tests {

using testing_support::waitUntil;
using Response = ServiceDouble::Response;

namespace {

enum class Kind { get, head, post, clip };
enum class Situation { waitingBehindABreak, closedUnansweredEveryTime, closedUnansweredOnce };

const char* methodOf(Kind kind) {
    switch (kind) {
        case Kind::head: return "HEAD";
        case Kind::post: return "POST";
        case Kind::get:
        case Kind::clip: return "GET";
    }
    return "GET";
}

// How one request ended.
struct Outcome {
    bool answered = false;
    std::string says;  // the failure's description, where the transfer tells it
};

// Requests of one kind, sent at once in the order given.
class Transfers {
public:
    virtual ~Transfers() = default;
    virtual void start(const std::vector<QUrl>& urls) = 0;
    // Whether every request started has ended.
    virtual bool done() const = 0;
    virtual Outcome outcome(const QUrl& url) const = 0;
};

// Through the service client's exchange, on a session of their own.
class Exchanges : public Transfers {
public:
    explicit Exchanges(Kind kind)
        : method_(methodOf(kind)), session_(Network::makeSession(nullptr)) {}

    void start(const std::vector<QUrl>& urls) override {
        for (const QUrl& url : urls) tasks_.push_back(run(url));
    }
    bool done() const override {
        return std::all_of(tasks_.begin(), tasks_.end(), [](const auto& task) { return task.isReady(); });
    }
    Outcome outcome(const QUrl& url) const override { return outcomes_.at(url); }

private:
    QCoro::Task<void> run(QUrl url) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        APIClient::Outgoing outgoing{request, method_, std::nullopt};
        if (method_ == "POST") outgoing.payload = R"({"note":"n"})";
        const APIClient::Limits limits;  // named: temporaries inside a co_await expression are not safe with GCC 12
        try {
            const APIClient::Answer answer = co_await APIClient::exchange(*session_, outgoing, limits);
            outcomes_[url] = {answer.status == 200, {}};
        } catch (const TransportError& error) {
            outcomes_[url] = {false, error.description()};
        }
    }

    QByteArray method_;
    std::unique_ptr<QNetworkAccessManager> session_;
    std::vector<QCoro::Task<void>> tasks_;
    std::map<QUrl, Outcome> outcomes_;
};

// As the clip player's downloads: prefetched, each answered when its clip is prepared, its
// failure told on the console line of the prefetch that failed.
class Clips : public Transfers {
public:
    explicit Clips(const ConsoleCapture& console) : console_(console) {
        AnnotationAudioPlayer::Options options;
        options.cacheDirectory = folder_.path();
        player_ = std::make_unique<AnnotationAudioPlayer>(options);
    }
    void start(const std::vector<QUrl>& urls) override { player_->prefetch(urls); }
    bool done() const override { return player_->preparing() == 0; }
    Outcome outcome(const QUrl& url) const override {
        const std::string prefix = "AnnotationAudioPlayer: prefetch failed for " + printableAddress(url) + ": ";
        for (const std::string& line : console_.lines)
            if (line.starts_with(prefix)) return {player_->isPrepared(url), line.substr(prefix.size())};
        return {player_->isPrepared(url), {}};
    }

private:
    const ConsoleCapture& console_;
    QTemporaryDir folder_;
    std::unique_ptr<AnnotationAudioPlayer> player_;
};

std::unique_ptr<Transfers> transfersOf(Kind kind, const ConsoleCapture& console) {
    if (kind == Kind::clip) return std::make_unique<Clips>(console);
    return std::make_unique<Exchanges>(kind);
}

struct Row {
    const char* name;
    Kind kind;
    bool tls;
    Situation situation;
    int reads;  // how often the double read each request the situation is about
    // Whether each was answered in the end; none: exactly when it was read.
    std::optional<bool> answered;
    bool atMost = false;  // reads is a bound, not a count
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class RequestsSentAgain : public testing_support::TlsSuite<::testing::TestWithParam<Row>> {
protected:
    void SetUp() override {
        ASSERT_EQ(authority->failure(), "");
        tone = clip();
        ASSERT_FALSE(tone.isEmpty());
        if (GetParam().tls) {
            // As a real host does: HTTP/2 offered beside HTTP/1.1.
            QSslConfiguration tls = authority->serverConfiguration(QStringLiteral("trusted"));
            tls.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2, QSslConfiguration::NextProtocolHttp1_1});
            trustTheAuthority();
            ASSERT_TRUE(server.listen(tls));
        } else {
            ASSERT_TRUE(server.listen());
        }
    }

    static QByteArray clip() {
        QFile file(QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR "/clips/tone.m4a"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    int readsOf(const QString& path) const {
        return int(std::count_if(server.requests().begin(), server.requests().end(),
                                 [&](const auto& request) { return request.path == path; }));
    }
    std::vector<QUrl> urls(const std::vector<QString>& paths) const {
        std::vector<QUrl> all;
        for (const QString& path : paths) all.push_back(server.url(path));
        return all;
    }
    // Starts them all at once and waits until every one has ended.
    bool run(Transfers& transfers, const std::vector<QString>& paths) {
        transfers.start(urls(paths));
        return waitUntil([&] { return transfers.done(); }, 30000);
    }

    ServiceDouble server;
    QByteArray tone;
    ConsoleCapture console;
};

TEST_P(RequestsSentAgain, NoRequestGoesMoreThanOnceMoreAndNoWriteTwice) {
    const Row& row = GetParam();
    const QByteArray method = methodOf(row.kind);
    const auto answer = [&] { return Response::bytes(tone, "audio/mp4"); };
    auto transfers = transfersOf(row.kind, console);

    std::vector<QString> watched;  // the requests the situation is about
    switch (row.situation) {
        case Situation::waitingBehindABreak: {
            // Six connections kept open: six requests at once, each answered a moment later, so
            // that each takes one of its own.
            std::vector<QString> warm;
            for (int i = 0; i < 6; ++i) {
                warm.push_back(QStringLiteral("/warm-%1").arg(i));
                server.setRoute(method, warm.back(), answer().withDelay(100));
            }
            ASSERT_TRUE(run(*transfers, warm));
            std::set<int> kept;
            for (const auto& request : server.requests()) kept.insert(request.connection);
            ASSERT_EQ(kept.size(), 6u);
            server.clearRequests();

            // On them, one answer broken off and five held; six more requests wait.
            std::vector<QString> sheet{"/broken"};
            server.setRoute(method, "/broken", Response::brokenOff(tone, tone.size() / 2).withDelay(200));
            for (int i = 1; i <= 5; ++i) {
                sheet.push_back(QStringLiteral("/held-%1").arg(i));
                server.setRoute(method, sheet.back(), answer().withDelay(1000));
            }
            for (int i = 0; i < 6; ++i) {
                watched.push_back(QStringLiteral("/waiting-%1").arg(i));
                server.setRoute(method, watched.back(), answer());
            }
            sheet.insert(sheet.end(), watched.begin(), watched.end());
            ASSERT_TRUE(run(*transfers, sheet));

            // The break was on a connection kept open, and took only its own request with it.
            ASSERT_EQ(readsOf("/broken"), 1);
            const auto broken = std::find_if(server.requests().begin(), server.requests().end(),
                                             [](const auto& request) { return request.path == "/broken"; });
            EXPECT_TRUE(kept.count(broken->connection));
            EXPECT_FALSE(transfers->outcome(server.url("/broken")).answered);
            for (int i = 1; i <= 5; ++i) {
                const QString path = QStringLiteral("/held-%1").arg(i);
                EXPECT_EQ(readsOf(path), 1) << path.toStdString();
                EXPECT_TRUE(transfers->outcome(server.url(path)).answered) << path.toStdString();
            }
            break;
        }
        case Situation::closedUnansweredEveryTime:
        case Situation::closedUnansweredOnce: {
            const bool once = row.situation == Situation::closedUnansweredOnce;
            for (int i = 0; i < (once ? 1 : 4); ++i) {
                watched.push_back(QStringLiteral("/closed-%1").arg(i));
                server.setHandler(method, watched.back(), [this, once, answer, path = watched.back()](const auto&) {
                    return once && readsOf(path) > 1 ? answer() : Response::dropped();
                });
            }
            ASSERT_TRUE(run(*transfers, watched));
            break;
        }
    }

    // A late copy of a request would show up here.
    testing_support::settle(100);
    for (const QString& path : watched) {
        SCOPED_TRACE(path.toStdString());
        const int reads = readsOf(path);
        if (row.atMost) {
            EXPECT_LE(reads, row.reads);
        } else {
            EXPECT_EQ(reads, row.reads);
        }
        const Outcome outcome = transfers->outcome(server.url(path));
        EXPECT_EQ(outcome.answered, row.answered.value_or(reads > 0));
        // A write read once, or a GET read twice, says which; a request the network layer failed
        // unsent on its second try was still sent again.
        if (!outcome.answered) {
            const bool write = row.kind == Kind::post;
            const std::string says =
                write ? "Connection closed before the whole answer came; the request is not sent again"
                      : "Connection closed before the whole answer came, also when the request was sent a second time";
            EXPECT_TRUE(outcome.says.starts_with(says)) << outcome.says;
        }
    }
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.method, method);
        EXPECT_NE(request.protocol, QSslConfiguration::ALPNProtocolHTTP2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RequestsSentAgain,
    ::testing::Values(
        Row{"getsWaitingBehindABreak", Kind::get, false, Situation::waitingBehindABreak, 1, true},
        Row{"getsWaitingBehindABreakOverTls", Kind::get, true, Situation::waitingBehindABreak, 1, true},
        Row{"clipsWaitingBehindABreak", Kind::clip, false, Situation::waitingBehindABreak, 1, true},
        Row{"clipsWaitingBehindABreakOverTls", Kind::clip, true, Situation::waitingBehindABreak, 1, true},
        Row{"postsWaitingBehindABreak", Kind::post, false, Situation::waitingBehindABreak, 1, std::nullopt, true},
        Row{"postsWaitingBehindABreakOverTls", Kind::post, true, Situation::waitingBehindABreak, 1, std::nullopt, true},
        Row{"getsClosedUnansweredEveryTime", Kind::get, false, Situation::closedUnansweredEveryTime, 2, false, true},
        Row{"getsClosedUnansweredEveryTimeOverTls", Kind::get, true, Situation::closedUnansweredEveryTime, 2, false,
            true},
        Row{"headsClosedUnansweredEveryTime", Kind::head, false, Situation::closedUnansweredEveryTime, 2, false, true},
        Row{"headsClosedUnansweredEveryTimeOverTls", Kind::head, true, Situation::closedUnansweredEveryTime, 2, false,
            true},
        Row{"clipsClosedUnansweredEveryTime", Kind::clip, false, Situation::closedUnansweredEveryTime, 2, false, true},
        Row{"clipsClosedUnansweredEveryTimeOverTls", Kind::clip, true, Situation::closedUnansweredEveryTime, 2, false,
            true},
        Row{"postsClosedUnansweredEveryTime", Kind::post, false, Situation::closedUnansweredEveryTime, 1, false, true},
        Row{"postsClosedUnansweredEveryTimeOverTls", Kind::post, true, Situation::closedUnansweredEveryTime, 1, false,
            true},
        Row{"getsClosedUnansweredOnce", Kind::get, false, Situation::closedUnansweredOnce, 2, true},
        Row{"getsClosedUnansweredOnceOverTls", Kind::get, true, Situation::closedUnansweredOnce, 2, true},
        Row{"headsClosedUnansweredOnce", Kind::head, false, Situation::closedUnansweredOnce, 2, true},
        Row{"clipsClosedUnansweredOnce", Kind::clip, false, Situation::closedUnansweredOnce, 2, true},
        Row{"clipsClosedUnansweredOnceOverTls", Kind::clip, true, Situation::closedUnansweredOnce, 2, true},
        Row{"postsClosedUnansweredOnce", Kind::post, false, Situation::closedUnansweredOnce, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace requests_sent_again_tests
