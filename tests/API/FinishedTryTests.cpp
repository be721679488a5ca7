// What a try of a request came to is read one way for the service client's exchange, the clip
// downloads and the hosted services' clients (Fetch) alike (Network::readTry): each redirect status is followed, with the method HTTP
// says, the 307 and 308 the network layer fails to rewind the one-shot body for among them; a
// redirect that is not followed, or cannot be, says so; a redirect's body, which neither reads,
// does not hold the transfer however long it goes on (nor does a Location too long for the
// network layer to read); a failure says the same words in both, and names the hop it happened
// on. Each row runs one GET through one transfer against a double that counts what it read.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <qcoro6/qcoro/qcorotask.h>

#include "API/BackendError.hpp"
#include "API/Exchange.hpp"
#include "Config/Fetch.hpp"
#include "Config/Network.hpp"
#include "Services/Audio/AnnotationAudioPlayer.hpp"
#include "service/ServiceDouble.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/WaitUntil.hpp"

namespace finished_try_tests {

using testing_support::waitUntil;
using Response = ServiceDouble::Response;

namespace {

QByteArray tone() {
    QFile file(QStringLiteral(TAVLIO_GENERATED_FIXTURES_DIR "/clips/tone.m4a"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

enum class Kind { exchange, clip, fetch };

struct Row {
    std::string name;
    Kind kind;
    // What "/start" answers, and whatever it leads to; "/end" answers the clip unless set here.
    std::function<void(ServiceDouble&)> routes;
    bool answered;  // the GET answered 200 with the clip, the clip prepared
    // Otherwise what the transfer says: the exchange's TransportError or the redirect it did not
    // follow; the clip's failure line, without its closing full stop; the fetch's failure. "{port}"
    // is the double's.
    std::string says = {};
    std::vector<std::pair<QString, int>> reads = {{"/start", 1}, {"/end", 1}};
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

Response redirect(int status, const QByteArray& location) {
    return Response::empty(status).withHeader("Location", location);
}

class FinishedTry : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        clip = tone();
        ASSERT_FALSE(clip.isEmpty());
        ASSERT_TRUE(server.listen());
        server.setRoute("GET", "/end", Response::bytes(clip, "audio/mp4"));
    }

    ServiceDouble server;
    QByteArray clip;
    ConsoleCapture console;
};

TEST_P(FinishedTry, IsReadAlikeInEveryTransfer) {
    const Row& row = GetParam();
    row.routes(server);
    const QUrl url = server.url("/start");

    bool answered = false;
    std::optional<std::string> says;
    std::unique_ptr<QNetworkAccessManager> session(Network::makeSession(nullptr));
    QTemporaryDir folder;
    std::unique_ptr<AnnotationAudioPlayer> player;
    const auto exchange = [&]() -> QCoro::Task<void> {
        // Named: temporaries inside a co_await expression are not safe with GCC 12.
        const APIClient::Outgoing outgoing{QNetworkRequest(url)};
        const APIClient::Limits limits;
        try {
            const APIClient::Answer answer = co_await APIClient::exchange(*session, outgoing, limits);
            answered = answer.status == 200 && answer.body == clip;
            says = answer.redirectNotFollowed;
        } catch (const TransportError& error) {
            says = error.description();
        }
    };
    std::optional<QCoro::Task<void>> running;
    std::unique_ptr<Network::Fetch> fetch;
    if (row.kind == Kind::exchange) {
        running.emplace(exchange());
        ASSERT_TRUE(waitUntil([&] { return says.has_value(); }, 20000));
    } else if (row.kind == Kind::fetch) {
        fetch = std::make_unique<Network::Fetch>(
            *session, Network::Fetch::Request{.request = QNetworkRequest(url), .maxBodyBytes = 1024 * 1024});
        QObject::connect(fetch.get(), &Network::Fetch::done, [&] {
            answered = fetch->result().succeeded() && fetch->result().body == clip;
            says = fetch->result().failure;
        });
        ASSERT_TRUE(waitUntil([&] { return says.has_value(); }, 20000));
    } else {
        AnnotationAudioPlayer::Options options;
        options.cacheDirectory = folder.path();
        player = std::make_unique<AnnotationAudioPlayer>(options);
        player->prefetch({url});
        ASSERT_TRUE(waitUntil([&] { return player->preparing() == 0; }, 20000));
        answered = player->isPrepared(url);
        const std::string prefix = "AnnotationAudioPlayer: prefetch failed for " + url.toString().toStdString() + ": ";
        for (const std::string& line : console.lines)
            if (line.starts_with(prefix) && line.ends_with(".")) says = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    }

    EXPECT_EQ(answered, row.answered);
    if (!row.answered) {
        QString expected = QString::fromStdString(row.says);
        expected.replace(QStringLiteral("{port}"), QString::number(server.port()));
        EXPECT_EQ(says.value_or("(nothing)"), expected.toStdString());
    }
    testing_support::settle(100);  // a late copy of a request would show up here
    std::size_t expected = 0;
    for (const auto& [path, times] : row.reads) {
        const auto read = std::count_if(server.requests().begin(), server.requests().end(),
                                        [&](const auto& request) { return request.path == path; });
        EXPECT_EQ(read, times) << path.toStdString();
        expected += std::size_t(times);
    }
    EXPECT_EQ(server.requests().size(), expected);
    for (const auto& request : server.requests()) EXPECT_EQ(request.method, "GET");
}

// A case through every transfer, where they say the same: named name + "ByTheExchange",
// name + "ByAClip" and name + "ByAFetch".
std::vector<Row> everyTransfer(Row row) {
    std::vector<Row> rows;
    for (const auto& [kind, by] : {std::pair{Kind::exchange, "ByTheExchange"}, std::pair{Kind::clip, "ByAClip"},
                                   std::pair{Kind::fetch, "ByAFetch"}}) {
        rows.push_back(row);
        rows.back().name += by;
        rows.back().kind = kind;
    }
    return rows;
}

std::vector<Row> rows() {
    std::vector<Row> all;
    const auto add = [&](std::vector<Row> some) { all.insert(all.end(), some.begin(), some.end()); };
    for (const int status : {301, 302, 303, 307, 308})
        add(everyTransfer({"followed" + std::to_string(status), Kind::exchange,
                  [status](ServiceDouble& s) { s.setRoute("GET", "/start", redirect(status, "/end")); }, true}));
    // A body without end after a redirect's headers: never read, it ends nothing but its own
    // connection.
    add(everyTransfer({"aRedirectWithABodyWithoutEnd", Kind::exchange,
              [](ServiceDouble& s) {
                  s.setRoute("GET", "/start",
                             Response::huge(qint64(1) << 40, Response::Framing::untilClose, 302)
                                 .withHeader("Location", "/end"));
              },
              true}));
    add(everyTransfer({"aRefusedHop", Kind::exchange,
              [](ServiceDouble& s) { s.setRoute("GET", "/start", redirect(302, "file:///etc/passwd")); }, false,
              "The server answered with status 302, a redirect to a file: address that is not followed",
              {{"/start", 1}}}));
    add(everyTransfer({"aMissingLocation", Kind::exchange,
              [](ServiceDouble& s) { s.setRoute("GET", "/start", Response::empty(302)); }, false,
              "The server answered with status 302, a redirect without a Location", {{"/start", 1}}}));
    // A Location of 128 KiB, past the most the network layer reads of one header: it reads no
    // header of that answer, and would wait for a body, the connection held open, until a
    // time-out.
    add(everyTransfer({"aLocationTooLongToRead", Kind::exchange,
              [](ServiceDouble& s) {
                  s.setRoute("GET", "/start",
                             Response::raw("HTTP/1.1 302 Found\r\nLocation: /" + QByteArray(128 * 1024, 'a') +
                                               "\r\n\r\n",
                                           Response::Ending::stall));
              },
              false, "The server answered with status 302, a redirect without a Location", {{"/start", 1}}}));
    // Read and reset without a byte of answer: sent once more, and then said alike.
    add(everyTransfer({"resetEveryTime", Kind::exchange,
              [](ServiceDouble& s) { s.setRoute("GET", "/start", Response::dropped()); }, false,
              "Connection closed before the whole answer came, also when the request was sent a second time",
              {{"/start", 2}}}));
    // A failure on a later hop: the exchange's and the fetch's answer is that hop's; the clip's
    // line, which names the clip's own address, names the hop too.
    const auto laterHop = [](ServiceDouble& s) {
        s.setRoute("GET", "/start", redirect(307, "/end"));
        s.setRoute("GET", "/end", Response::bytes("gone", "text/plain", 404));
    };
    all.push_back({"aFailureOnALaterHopByTheExchange", Kind::exchange, laterHop, false, ""});
    all.push_back({"aFailureOnALaterHopByAFetch", Kind::fetch, laterHop, false, ""});
    all.push_back({"aFailureOnALaterHopByAClip", Kind::clip, laterHop, false,
                   "The server answered with status 404 (after a redirect to http://127.0.0.1:{port}/end)"});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Table, FinishedTry, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

}  // namespace finished_try_tests
