// The clients of the hosted services send their writes once: an analytics batch, a feature-flags
// request, a crash report and Google's token request (which QtNetworkAuth builds itself), each
// read by a server that then resets the connection without a byte of answer, reach it once, over
// http and over TLS; the remote configuration's read, a GET, goes once more, as every GET does.
// The network layer, left to send a buffered body itself, sent such a POST twice over http and
// four times over TLS. Each client ends its request as failed.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <QSslConfiguration>
#include <QTemporaryDir>

#include "Integrations/CrashReporter.hpp"
#include "Integrations/GoogleSignIn.hpp"
#include "Integrations/ProductAnalytics.hpp"
#include "Integrations/RemoteConfig.hpp"
#include "service/IdentityDouble.hpp"
#include "service/ServiceDouble.hpp"
#include "service/TestBrowser.hpp"
#include "support/Await.hpp"
#include "support/TlsSuite.hpp"
#include "support/WaitUntil.hpp"

namespace writes_sent_once_tests {

using testing_support::waitUntil;
using Response = ServiceDouble::Response;

namespace {

// The test's switch has no default, so a new enumerator needs its own case there as well as rows
// in the table. Without a case nothing would set `failed`, and the row would end in the wait's
// timeout.
enum class Client { analyticsBatch, featureFlags, crashReport, remoteConfiguration, googleToken };

struct Row {
    const char* name;
    Client client;
    bool tls;
    int reads;  // how often the double reads the request
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Row's namespace. Without
// it a failing row would be printed as raw bytes rather than by its name.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class WritesSentOnce : public testing_support::TlsSuite<::testing::TestWithParam<Row>> {
protected:
    // Runs before each row's client exists, so the server already listens, and for a TLS row the
    // authority is already trusted, when the client connects. A failed ASSERT here keeps the test
    // body from running at all.
    void SetUp() override {
        ASSERT_EQ(authority->failure(), "");
        ASSERT_TRUE(storage.isValid());
        if (GetParam().tls) {
            trustTheAuthority();
            ASSERT_TRUE(service.listen(authority->serverConfiguration(QStringLiteral("trusted"))));
        } else {
            ASSERT_TRUE(service.listen());
        }
    }

    // Counts by path alone, whatever the method, so a repeat counts even if it came with another
    // verb. Requests to other paths don't disturb the number.
    int readsOf(const QString& path) const {
        return int(std::count_if(service.requests().begin(), service.requests().end(),
                                 [&](const auto& request) { return request.path == path; }));
    }

    QTemporaryDir storage;
    ServiceDouble service;
};

TEST_P(WritesSentOnce, ARequestClosedOnBeforeAnyAnswerIsReadOnceOrAGetTwice) {
    const Row& row = GetParam();
    // Declared before `client` and so destroyed after it: the callbacks below hold it by reference
    // and may fire for as long as the client lives.
    bool failed = false;
    QString path;
    // Held as a plain QObject so that one variable can own any of the clients; QObject's virtual
    // destructor makes the deletion right.
    std::unique_ptr<QObject> client;
    std::optional<IdentityDouble> identity;
    std::optional<TestBrowser> browser;
    switch (row.client) {
        case Client::analyticsBatch:
        case Client::featureFlags: {
            path = row.client == Client::analyticsBatch ? "/batch/" : "/decide/";
            service.setRoute("POST", path, Response::dropped());
            ProductAnalyticsConfig config;
            config.apiKey = "phc_test_project";
            config.host = service.baseUrl().toString().toStdString();
            config.preloadFeatureFlags = false;
            config.captureApplicationLifecycleEvents = false;
            config.flushIntervalMs = 0;
            // One event is captured against a threshold of 100, so the batch is left to the
            // explicit flush() below.
            config.flushAt = 100;
            config.storageDirectory = storage.path();
            auto* analytics = new ProductAnalytics(config);
            client.reset(analytics);
            if (row.client == Client::analyticsBatch) {
                // Connected before anything is captured or flushed, so a failure can't be
                // signalled before there is a listener.
                QObject::connect(analytics, &ProductAnalytics::batchFailed, [&] { failed = true; });
                analytics->capture("sent-once");
                analytics->flush();
            } else {
                analytics->reloadFeatureFlags([&] { failed = true; });
            }
            break;
        }
        case Client::crashReport: {
            path = "/api/42/envelope/";
            service.setRoute("POST", path, Response::dropped());
            CrashReporterOptions options;
            // The scheme comes from the double's base URL, so the same code serves the http and
            // the TLS row. The closing 42 is the project that reappears in the path
            // /api/42/envelope/; change both together, or the count looks at the wrong path.
            options.dsn = service.baseUrl().scheme().toStdString() + "://0123456789abcdef0123456789abcdef@127.0.0.1:" +
                          std::to_string(service.port()) + "/42";
            options.spoolDirectory = storage.path();
            options.retryIntervalMs = 0;
            auto* reporter = new CrashReporter(options);
            client.reset(reporter);
            QObject::connect(reporter, &CrashReporter::sendFailed, [&] { failed = true; });
            reporter->captureMessage("sent once", {});
            break;
        }
        case Client::remoteConfiguration: {
            path = "/config";
            service.setRoute("GET", path, Response::dropped());
            auto* configuration =
                new RemoteConfig({service.url(path).toString().toStdString(), storage.path()});
            client.reset(configuration);
            configuration->setSettings({0});
            // Only the error status counts as failure. Any other status leaves `failed` false, and
            // the wait below then times out and fails the row.
            configuration->fetchAndActivate([&](RemoteConfigFetchStatus status, std::optional<std::string>) {
                failed = status == RemoteConfigFetchStatus::error;
            });
            break;
        }
        case Client::googleToken: {
            identity.emplace(service);
            browser.emplace();
            path = identity->googleTokenUrl().path();
            // Set after the identity double has been built on the same service, so that this route
            // is the later one for the token path. The authorization step before it is left to the
            // doubles.
            service.setRoute("POST", path, Response::dropped());
            auto* google = new GoogleSignInClient(
                {identity->googleAuthorizeUrl(), identity->googleTokenUrl(), QString()},
                [](const QUrl& url) { return QDesktopServices::openUrl(url); });
            client.reset(google);
            google->setClientId(identity->googleClientId);
            // Unlike the other clients, this one is awaited here, so `failed` is settled before
            // the common wait starts. A sign-in that succeeds, or fails with a code other than
            // `unknown`, leaves it false.
            try {
                (void)testing_support::await(google->signIn());
            } catch (const GoogleSignInError& error) {
                failed = error.code() == GoogleSignInError::unknown;
            }
            break;
        }
    }
    // Waiting for the failure first means the client has given up before the reads are counted.
    ASSERT_TRUE(waitUntil([&] { return failed; }, 40000)) << "the request did not end as failed";
    testing_support::settle(200);  // a late copy would show up here
    // An exact count: a request that never arrived fails the row just as a repeated one does. A
    // crash report must give 1, the configuration's GET 2.
    EXPECT_EQ(readsOf(path), row.reads);
}

// Each client has one row over http and one over TLS, with the same expected reads in both. The
// row names become test name suffixes, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, WritesSentOnce,
    ::testing::Values(Row{"anAnalyticsBatch", Client::analyticsBatch, false, 1},
                      Row{"anAnalyticsBatchOverTls", Client::analyticsBatch, true, 1},
                      Row{"aFeatureFlagsRequest", Client::featureFlags, false, 1},
                      Row{"aFeatureFlagsRequestOverTls", Client::featureFlags, true, 1},
                      Row{"aCrashReport", Client::crashReport, false, 1},
                      Row{"aCrashReportOverTls", Client::crashReport, true, 1},
                      Row{"googlesTokenRequest", Client::googleToken, false, 1},
                      Row{"googlesTokenRequestOverTls", Client::googleToken, true, 1},
                      Row{"theRemoteConfigurationsRead", Client::remoteConfiguration, false, 2},
                      Row{"theRemoteConfigurationsReadOverTls", Client::remoteConfiguration, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace writes_sent_once_tests
