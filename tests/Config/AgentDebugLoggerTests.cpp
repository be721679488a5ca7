/*
 * Exercises the debug logger through its public calls. Logging has to stay silent on the console,
 * a map of mixed values has to come out as plain JSON values under the same keys, and the
 * collector address and identifiers have to keep their shapes.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "Config/AgentDebugLogger.hpp"
#include "Foundation/Console.hpp"
#include "Foundation/Date.hpp"

namespace agent_debug_logger_tests {
namespace {
// A type with no JSON form of its own. It is expected back as its bare type name, "Opaque",
// without the enclosing namespaces.
struct Opaque {
    int x = 0;
};
}  // namespace

TEST(AgentDebugLogger, LogHasNoObservableEffect) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local list, so it is reset below before that list goes out
    // of scope.
    Console::setSink([&](std::string_view line) { lines.emplace_back(line); });
    AgentDebugLogger::log("H1", "APIClient.cpp:12", "request", {{"path", std::string("/account")}, {"n", 1}});
    AgentDebugLogger::log("H1_H2", "", "", {});
    Console::setSink({});
    EXPECT_TRUE(lines.empty());
}

TEST(AgentDebugLogger, JsonSafeKeepsKeysAndDescribesOtherValues) {
    EXPECT_TRUE(AgentDebugLogger::jsonSafe({}).empty());
    const AgentDebugLogger::Data data{
        {"int", 42},
        {"double", 2.5},
        {"bool", true},
        {"text", std::string("hi")},
        {"literal", "lit"},
        {"null", nullptr},
        {"json", JSONValue::array({1, "a"})},
        {"date", DateFormat::makeDate(2024, 3, 1, 9, 30, 0)},
        {"url", QUrl("https://www.tavlio.app/x")},
        {"nan", std::nan("")},
        {"record", Opaque{}},
    };
    // Numbers, booleans, null and nested JSON pass unchanged, while the rest become text. NaN has
    // no JSON number, so it is expected as the string "nan", and the date is written in UTC.
    const JSONValue::Object expected{
        {"int", 42},
        {"double", 2.5},
        {"bool", true},
        {"text", "hi"},
        {"literal", "lit"},
        {"null", nullptr},
        {"json", JSONValue::array({1, "a"})},
        {"date", "2024-03-01 09:30:00 +0000"},
        {"url", "https://www.tavlio.app/x"},
        {"nan", "nan"},
        {"record", "Opaque"},
    };
    EXPECT_EQ(AgentDebugLogger::jsonSafe(data), expected);
}

TEST(AgentDebugLogger, CollectorAddressAndIdentifiers) {
    const QUrl& url = AgentDebugLogger::ingestUrl();
    EXPECT_EQ(url.scheme(), "http");
    EXPECT_EQ(url.host(), "127.0.0.1");
    EXPECT_EQ(url.port(), 7289);
    const QRegularExpression uuid("^/ingest/[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    EXPECT_TRUE(uuid.match(url.path()).hasMatch()) << url.path().toStdString();
    EXPECT_TRUE(
        QRegularExpression("^[0-9a-f]{6}$").match(QString::fromStdString(AgentDebugLogger::sessionId())).hasMatch());
    const std::string run = AgentDebugLogger::runId();
    EXPECT_EQ(run.size(), 36u);
    // A second call has to return the same identifier, not a fresh one.
    EXPECT_EQ(AgentDebugLogger::runId(), run) << "one value per process run";
}
}  // namespace agent_debug_logger_tests
