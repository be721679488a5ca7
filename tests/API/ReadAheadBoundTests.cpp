// The service client's exchange against a server that sends a body without a length as fast as
// the connection takes it, while the application's thread is busy (here: it sleeps): the network
// thread reads no further ahead than the exchange's read buffer, whenever the thread is held,
// also from the moment the request starts. Only the application's thread enforces the body limit,
// so without that bound an answer would take the sender's rate times however long the thread is
// busy. What the application took off its socket is judged, not what the server got out: the
// kernel's own socket buffers are the machine's. Over TLS the server offers HTTP/2 beside
// HTTP/1.1, as real hosts do: HTTP/2 in Qt 6.4 reads without regard for the bound, so the exchange
// must not take it. (Held from the start, a request over TLS does not even go out: the network
// layer waits for the application's thread to hear that the handshake is done.) The clip
// downloads' counterpart is the clip player's own test.

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <qcoro6/qcoro/qcorotask.h>

#include "API/Exchange.hpp"
#include "Config/Network.hpp"
#include "support/FloodServer.hpp"
#include "support/TlsSuite.hpp"
#include "support/WaitUntil.hpp"

namespace read_ahead_bound_tests {

using testing_support::FloodServer;
using testing_support::waitUntil;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// What the exchange may take off its socket while nobody reads it: its read buffer (4 MiB under
// the service's 64 MiB body limit) and what the network thread reads in one go before it sees the
// buffer full, with room to spare. Reading without a bound takes the loopback's whole speed,
// hundreds of megabytes a second.
constexpr qint64 kTakenAheadBound = 12 * MiB;

struct Hold {
    const char* name;
    // Held from the first step after the one that sends the request, before a byte can have come;
    // else once the body flows.
    bool fromTheStart;
    // Over TLS, the server offering h2 and http/1.1 by ALPN.
    bool tls = false;
};

void PrintTo(const Hold& hold, std::ostream* os) { *os << hold.name; }

class ReadAheadBound : public testing_support::TlsSuite<::testing::TestWithParam<Hold>> {};

TEST_P(ReadAheadBound, ABodyWithoutALengthNeverPilesUpAheadOfTheExchange) {
    std::optional<QSslConfiguration> tls;
    if (GetParam().tls) {
        ASSERT_EQ(authority->failure(), "");
        tls = authority->serverConfiguration(QStringLiteral("trusted"));
        tls->setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2, QSslConfiguration::NextProtocolHttp1_1});
        trustTheAuthority();
    }
    FloodServer flood(QStringLiteral("/lessons/feed"), "application/json", tls);
    ASSERT_TRUE(flood.started());
    std::unique_ptr<QNetworkAccessManager> session(Network::makeSession(nullptr));
    const APIClient::Limits limits;  // the service's own: a 64 MiB body limit
    ASSERT_EQ(limits.maxResponseBytes, 64 * MiB);

    std::optional<std::string> failure;
    auto exchange = [&]() -> QCoro::Task<void> {
        // Named: temporaries inside a co_await expression are not safe with GCC 12.
        const APIClient::Outgoing outgoing{QNetworkRequest(flood.url())};
        try {
            co_await APIClient::exchange(*session, outgoing, limits);
            failure = "";
        } catch (const TransportError& error) {
            failure = error.description();
        }
    };

    const auto sleepFor = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1000)); };
    qint64 before = 0;
    std::optional<qint64> after;
    bool held = false;
    auto running = exchange();
    if (GetParam().fromTheStart) {
        // Queued now, right behind the step that starts the request.
        QTimer::singleShot(0, [&] {
            sleepFor();
            after = flood.takenByTheApplication();
            held = true;
        });
        ASSERT_TRUE(waitUntil([&] { return held; }, 10000));
    } else {
        ASSERT_TRUE(waitUntil([&] { return flood.takenByTheApplication().value_or(0) > 0; }, 10000))
            << "the kernel tells nothing of the connection's queues";
        before = *flood.takenByTheApplication();
        sleepFor();
        after = flood.takenByTheApplication();
    }
    ASSERT_TRUE(after.has_value()) << "the flood had not begun after a second";
    const qint64 whileBusy = *after - before;
    std::cout << "taken by the application while it was busy: " << whileBusy / 1024 << " KiB (sent in all "
              << flood.sent() / 1024 << " KiB)\n";
    EXPECT_LT(whileBusy, kTakenAheadBound);

    // It still ends at the body limit, having spoken HTTP/1.1.
    ASSERT_TRUE(waitUntil([&] { return failure.has_value(); }, 60000));
    EXPECT_EQ(*failure, "The response is larger than the limit of 64 MiB");
    if (GetParam().tls) {
        EXPECT_NE(flood.negotiated(), QSslConfiguration::ALPNProtocolHTTP2);
    }
}

INSTANTIATE_TEST_SUITE_P(Holds, ReadAheadBound,
                         ::testing::Values(Hold{"onceTheBodyFlows", false}, Hold{"fromTheStart", true},
                                           Hold{"onceTheBodyFlowsOverTlsOfferingHttp2", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace read_ahead_bound_tests
