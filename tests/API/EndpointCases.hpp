#pragma once

// One table row per endpoint call: what the call must send to the service double (method, path
// as it reached the service, query items in order, JSON body) and what it must give back for the
// answer the double returns. The typed answer is written back in the service's form, so it equals
// what the service sent exactly when the endpoint decoded it as its own record, member by member.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "Codec/Codec.hpp"
#include "service/ServiceDouble.hpp"
#include "support/Await.hpp"
#include "support/RecordContract.hpp"

namespace api_testing {

template <class T>
QCoro::Task<JSONValue> encoded(QCoro::Task<T> task) {
    T value = co_await std::move(task);
    co_return codec::encodeToValue(value);
}

// A call whose answer is dropped gives null.
inline QCoro::Task<JSONValue> dropped(QCoro::Task<void> task) {
    co_await std::move(task);
    co_return JSONValue(nullptr);
}

// A call that hands back the answer's bytes gives them as one text.
inline QCoro::Task<JSONValue> bytes(QCoro::Task<QByteArray> task) {
    const QByteArray body = co_await std::move(task);
    co_return JSONValue(body.toStdString());
}

struct EndpointCase {
    const char* name;
    std::function<QCoro::Task<JSONValue>()> call;
    QByteArray method;
    QByteArray rawPath;  // as it reached the service
    QList<QPair<QString, QString>> query;
    std::optional<std::string> body;  // the JSON the service received; nothing: no body
    std::string answer;               // what the service answers
    // What the call gives back; nothing: the answer itself, nulls left out.
    std::optional<JSONValue> result = std::nullopt;
    // The raw query, for rows where the encoding of a value matters; nothing: not checked.
    std::optional<QByteArray> rawQuery = std::nullopt;
};

// Runs one row against the double, which must answer nothing else at that route.
inline void expectEndpoint(ServiceDouble& server, const EndpointCase& c) {
    SCOPED_TRACE(c.name);
    server.clearRequests();
    server.setRoute(c.method, QUrl::fromPercentEncoding(c.rawPath),
                    ServiceDouble::Response::json(QByteArray::fromStdString(c.answer)));
    const JSONValue expected = c.result ? *c.result : testing_support::withoutNulls(codec::parseJSON(c.answer));
    EXPECT_EQ(testing_support::await(c.call()), expected);
    ASSERT_EQ(server.requests().size(), 1u);
    const auto& sent = server.requests()[0];
    EXPECT_EQ(sent.method, c.method);
    EXPECT_EQ(sent.rawPath, c.rawPath);
    EXPECT_EQ(sent.queryItems, c.query);
    if (c.query.isEmpty()) {
        EXPECT_TRUE(sent.rawQuery.isEmpty()) << sent.rawQuery.toStdString();
    }
    if (c.rawQuery) {
        EXPECT_EQ(sent.rawQuery, *c.rawQuery);
    }
    if (c.body) {
        EXPECT_EQ(codec::parseJSON(sent.body.toStdString()), codec::parseJSON(*c.body)) << sent.body.toStdString();
        EXPECT_EQ(sent.header("Content-Type"), "application/json");
    } else {
        EXPECT_TRUE(sent.body.isEmpty()) << sent.body.toStdString();
    }
    EXPECT_EQ(sent.header("Authorization"), "Bearer id-token-abc123");
}

}  // namespace api_testing
