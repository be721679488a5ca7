/*
 * Checks the account fetch and delete calls, from the request on the wire to the value or error
 * the caller gets. A test puts answers on the service double, runs the call through await() for a
 * result or failure<>() for an expected error, then reads back the requests the double recorded.
 * The double, the token source and the crash recorder come from the shared fixture, so a loop over
 * several answers has to reset what it counts between passes.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "API/APIClientFixture.hpp"
#include "API/Account.hpp"
#include "support/Decoding.hpp"

namespace account_endpoints_tests {

using namespace api_testing;

namespace {

class AccountEndpoints : public APIClientTest {};

// EXPECT is used because gtest's ASSERT macros return void and cannot stand in a function with a
// result. If the file does not open, the array is empty and the caller's size check fails too.
QByteArray generatedSnapshot() {
    QFile file(TAVLIO_GENERATED_FIXTURES_DIR "/account_snapshot.json");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

}  // namespace

// The generated snapshot, served by the double from the demo data as the service would answer,
// goes through the whole pipeline and decodes.
TEST_F(AccountEndpoints, FetchDecodesTheGeneratedSnapshot) {
    const QByteArray body = generatedSnapshot();
    EXPECT_GE(body.size(), 2 * 1024 * 1024);
    EXPECT_LE(body.size(), 5 * 1024 * 1024);
    QString error;
    ASSERT_TRUE(server.loadFixtures(TAVLIO_GENERATED_FIXTURES_DIR, &error)) << error.toStdString();

    const AccountData account = await(API::Account::fetch());
    EXPECT_EQ(account.user.id, "user-00001");
    EXPECT_EQ(account.tutors.size(), 12u);
    ASSERT_TRUE(account.feed);
    EXPECT_EQ(account.feed->lessons.size(), 120u);
    EXPECT_EQ(account.supportedContentLanguages.size(), 2u);  // sent under its camel-case key
    EXPECT_TRUE(account.currentWeek.week);
    EXPECT_FALSE(account.rewindFirstPage.weeks.empty());
    EXPECT_FALSE(account.dailyAssignments.assignments.empty());
    EXPECT_TRUE(account.activeLearners && account.exploreRegions && account.currentCourse && account.liveSession &&
                account.recentLiveSession && account.liveSessionReviewPrompt && account.journey);

    // front() on an empty list is undefined, so the count must hold before the request is read. It
    // also shows that one fetch costs one request.
    ASSERT_EQ(server.requests().size(), 1u);
    const auto& request = server.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.rawPath, "/account");
    EXPECT_TRUE(request.rawQuery.isEmpty());
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_EQ(request.header("Authorization"), "Bearer id-token-abc123");
}

TEST_F(AccountEndpoints, FetchPassesEveryFailureOn) {
    struct Case {
        const char* name;
        ServiceDouble::Response answer;
        std::optional<ErrorStatusCode::Case> status;  // a BackendError with this status; else a decoding error
    };
    const Case cases[] = {
        {"no account", ServiceDouble::Response::json(R"({"message":"no such account"})", 404),
         ErrorStatusCode::Case::notFound},
        {"update required", ServiceDouble::Response::json(R"({"message":"update"})", 426),
         ErrorStatusCode::Case::updateRequired},
        {"a server failure", ServiceDouble::Response::empty(500), ErrorStatusCode::Case::other},
        // Every other required member is whole: the snapshot fails on the missing one.
        {"no community activity",
         ServiceDouble::Response::json(QByteArray::fromStdString(
             R"({"user": )" + testing_support::fixture("users/user_full.json") + R"(, "language_profile": )" +
             testing_support::fixture("users/language_profile_full.json") + R"(, "all_categories_organized": )" +
             testing_support::fixture("content/categories_tree.json") + "}")),
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setRoute("GET", "/account", c.answer);
        if (c.status) {
            const auto error = failure<BackendError>(API::Account::fetch());
            ASSERT_TRUE(error.statusCode);
            EXPECT_EQ(error.statusCode->kind(), *c.status);
        } else {
            // Reports pile up in the fixture across passes, so the list is emptied first and the
            // count of one below belongs to this decode alone.
            crash->events.clear();
            const auto error = failure<DecodingError>(API::Account::fetch());
            EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
            // The error gives the key in camel case, although the other keys of this answer are
            // sent in snake case. The coding path is empty because the key is missing from the
            // top-level object.
            EXPECT_EQ(error.key().stringValue, "communityActivity");
            EXPECT_TRUE(error.context().codingPath.empty());
            ASSERT_EQ(crash->events.size(), 1u);  // reported by the client's typed decode
        }
    }
}

TEST_F(AccountEndpoints, FetchWithoutATokenSendsNothing) {
    tokens.token.reset();
    // The route exists, so an empty request list means that the client stopped by itself, not that
    // the double had nothing to answer.
    server.setRoute("GET", "/account", ServiceDouble::Response::json("{}"));
    const auto error = failure<BackendError>(API::Account::fetch());
    EXPECT_EQ(error.localizedDescription(), "No auth token available");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AccountEndpoints, DeleteTakesAny2xxAnswerUnread) {
    // An empty body and plain text are not valid JSON, so these answers succeed only if the call
    // looks at the status and leaves the body alone.
    const ServiceDouble::Response answers[] = {ServiceDouble::Response::empty(204), ServiceDouble::Response::json(""),
                                               ServiceDouble::Response::bytes("deleted, goodbye", "text/plain"),
                                               ServiceDouble::Response::json(R"({"ok":true})", 202)};
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.body.toStdString());
        // Without this the second pass would count two requests, and front() would still be the
        // one from the first pass.
        server.clearRequests();
        server.setRoute("DELETE", "/account", answer);
        await(API::Account::deleteAccount());
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests().front().method, "DELETE");
        EXPECT_EQ(server.requests().front().rawPath, "/account");
        EXPECT_TRUE(server.requests().front().body.isEmpty());
    }
    // Ignoring the body does not mean ignoring the status: a 403 still turns into an error.
    server.setRoute("DELETE", "/account", ServiceDouble::Response::json(R"({"message":"nope"})", 403));
    const auto error = failure<BackendError>(API::Account::deleteAccount());
    ASSERT_TRUE(error.statusCode);
    EXPECT_EQ(error.statusCode->kind(), ErrorStatusCode::Case::forbidden);
}

}  // namespace account_endpoints_tests
