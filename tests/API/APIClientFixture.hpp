#pragma once

// What every test of the service client starts from: the service double on loopback as the
// local server, a token source and a sign-out that record their calls, the console captured
// and a recording crash reporter installed.

#include <gtest/gtest.h>

#include "API/APIClient.hpp"
#include "API/ClientEnvironment.hpp"
#include "Config/Process.hpp"
#include "Integrations/CrashReporting.hpp"
#include "service/ServiceDouble.hpp"
#include "support/Await.hpp"
#include "support/ConsoleCapture.hpp"
#include "TestRecords.hpp"

namespace api_testing {

using testing_support::await;

class FakeTokens : public IdTokenSource {
public:
    std::optional<QString> token = QString("id-token-abc123");
    bool fail = false;
    int calls = 0;
    QCoro::Task<std::optional<QString>> getIdToken() override {
        ++calls;
        if (fail) throw std::runtime_error("identity service unavailable");
        // A copy by name: GCC 12 moves from a member named in co_return.
        std::optional<QString> copy = token;
        co_return copy;
    }
};

class FakeSignOut : public AuthFailureSignOut {
public:
    std::vector<QString> reasons;
    QCoro::Task<void> signOutOnAuthFailure(QString reason) override {
        reasons.push_back(reason);
        co_return;
    }
};

class APIClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        APIClient::setShouldUseLocalServer(true);
        APIClient::setLocalServerUrl(server.baseUrl().toString());
        APIClient::setIdTokenSource(&tokens);
        APIClient::setAuthFailureSignOut(&signOut);
    }
    void TearDown() override {
        APIClient::setIdTokenSource(nullptr);
        APIClient::setAuthFailureSignOut(nullptr);
        APIClient::setLimits({});
        Process::setRuntime(Process::Runtime::local);
    }

    template <class E = std::exception, class T>
    E failure(QCoro::Task<T> task) {
        try {
            if constexpr (std::is_same_v<T, QByteArray>) {
                const QByteArray body = await(std::move(task));
                throw std::runtime_error("request did not fail as expected but answered: " +
                                         body.left(200).toStdString());
            } else {
                await(std::move(task));
            }
        } catch (const E& error) {
            return error;
        }
        throw std::runtime_error("request did not fail as expected");
    }

    // A decode refused for the memory it could take: data corrupted, its description holding says
    // and "more than the <budget> an answer may take", dumped to the console and reported once.
    void expectRefusedForItsMemory(const DecodingError& error, const std::string& says, const std::string& budget) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_NE(error.description().find(says), std::string::npos) << error.description();
        EXPECT_NE(error.description().find("more than the " + budget + " an answer may take."), std::string::npos)
            << error.description();
        EXPECT_TRUE(printed("🔴 ===== DECODING ERROR DETAILS ====="));
        EXPECT_EQ(crash->events.size(), 1u);
    }

    bool printed(const std::string& line) const { return capture.printed(line); }
    bool printedStartingWith(const std::string& prefix) const { return capture.printedStartingWith(prefix); }

    ServiceDouble server;
    FakeTokens tokens;
    FakeSignOut signOut;
    ConsoleCapture capture;
    std::vector<std::string>& console = capture.lines;
    ScopedRecordingCrashReporter crash;
};

}  // namespace api_testing
