/*
 * Points the API client's static settings at a local HTTP double for the life of one object, and
 * hands a session store callbacks that read that object's switches. A test picks the account
 * answer first, then drives the store; the account call goes through the real client code to the
 * double, where the handler counts it. What the store tracked is then read back from the recording
 * tracker. The client settings are shared, so two of these objects must not be alive at once: the
 * first to go would clear them for the other.
 */
#pragma once

// A session store over the service double: GET /account answered as each test asks, the
// identity side as two switches (signed in, sign-out fails), the recording tracker.

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <QByteArray>

#include "API/APIClient.hpp"
#include "API/ClientEnvironment.hpp"
#include "API/AuthHooks.hpp"
#include "Codec/Codec.hpp"
#include "Mac/Session/MacSessionStore.hpp"
#include "Tracking/RecordingTracker.hpp"
#include "service/ServiceDouble.hpp"
#include "support/Decoding.hpp"

// A signed-in identity as the service client sees it: a token on every request.
struct FixedIdToken : IdTokenSource {
    QCoro::Task<std::optional<QString>> getIdToken() override { co_return QStringLiteral("session-test-id-token"); }
};

struct SessionWorld {
    using Properties = std::map<std::string, std::string>;

    // Members are built before this body runs, so the store already exists when the client is
    // pointed at the double. The address can be read only after the service listens, hence the
    // order here.
    SessionWorld() {
        EXPECT_TRUE(service.listen());
        APIClient::setShouldUseLocalServer(true);
        APIClient::setLocalServerUrl(service.baseUrl().toString());
        APIClient::setIdTokenSource(&token);
    }
    ~SessionWorld() {
        APIClient::setIdTokenSource(nullptr);
        APIClient::setShouldUseLocalServer(false);
    }

    // The account snapshot's body the double answers with: the four members a snapshot must
    // hold, the user being the users' fixture's.
    static QByteArray accountBody() {
        using testing_support::fixture;
        // Fixtures are pasted in as raw text, so each file must hold one complete JSON value.
        return QByteArray::fromStdString(R"({"user": )" + fixture("users/user_full.json") +
                                         R"(, "language_profile": )" + fixture("users/language_profile_full.json") +
                                         R"(, "all_categories_organized": )" + fixture("content/categories_tree.json") +
                                         R"(, "community_activity": )" + fixture("contracts/CommunityActivity.json") +
                                         "}");
    }

    // Status 200 carries the full snapshot; any other, such as 500, carries a short refusal under
    // that status.
    void answerAccount(int status, int delayMs = 0) {
        ServiceDouble::Response response = status == 200
                                               ? ServiceDouble::Response::json(accountBody())
                                               : ServiceDouble::Response::json(R"({"message": "refused"})", status);
        response.delayMs = delayMs;
        route(response);
    }
    void answerAccountBody(const QByteArray& body) { route(ServiceDouble::Response::json(body)); }
    void dropAccount() {
        ServiceDouble::Response response;
        response.drop = true;
        route(response);
    }
    int accountRequests() const { return accountRequests_; }

    std::vector<std::string> actions() {
        std::vector<std::string> out;
        for (const auto& event : tracker->events) out.push_back(event.action);
        return out;
    }
    // Properties recorded without a value are left out. Strings come back bare and other values in
    // serialized form, so a test compares plain text. An index past the last event throws.
    Properties properties(std::size_t index) {
        Properties out;
        for (const auto& [key, value] : tracker->events.at(index).properties)
            if (value) out[key] = value->isString() ? value->asString() : value->serialized();
        return out;
    }

    SessionStoreEnvironment environment() {
        SessionStoreEnvironment e;
        e.isAuthenticated = [this] { return signedIn; };
        // The attempt is counted before it can fail, so a refused sign-out still raises signOuts
        // and leaves signedIn true.
        e.signOut = [this]() -> QCoro::Task<void> {
            ++signOuts;
            if (signOutFails) throw std::runtime_error("the identity service refused");
            signedIn = false;
            co_return;
        };
        e.fetchAccountUser = &fetchAccountUser;
        return e;
    }

    static QCoro::Task<User> fetchAccountUser() { return SessionStoreEnvironment::accountUser(); }

    ScopedRecordingTracker tracker;
    FixedIdToken token;
    ServiceDouble service;
    bool signedIn = true;
    bool signOutFails = false;
    int signOuts = 0;
    // Declared after the tracker, token, service and switches, so it is built after them and
    // destroyed before them; its callbacks hold this object's address.
    MacSessionStore store{environment()};

private:
    void route(ServiceDouble::Response response) {
        // The response is copied into the handler, so it outlives this call. A dropped request is
        // counted too.
        service.setHandler("GET", "/account", [this, response](const ServiceDouble::Request&) {
            ++accountRequests_;
            return response;
        });
    }
    int accountRequests_ = 0;
};
