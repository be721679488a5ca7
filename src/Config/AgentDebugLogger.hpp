#pragma once

#include <any>
#include <concepts>
#include <map>
#include <string>
#include <string_view>

#include <QUrl>

#include "Foundation/JSONValue.hpp"

// Entry point of the structured debug log. Code leaves a trace with a short hypothesis id
// ("H1"), its source location ("APIClient.cpp:120"), a message and a dictionary of data. In
// this build the log does nothing: no file, no console line, no network.
namespace AgentDebugLogger {

// Data of a trace: any value. JSON values, Booleans, numbers and texts stay what they are;
// anything else (a Date, a QUrl, a record) is described as text by jsonSafe.
using Data = std::map<std::string, std::any, std::less<>>;

// Where a local log collector would listen: http://127.0.0.1:7289/ingest/<stream UUID>.
const QUrl& ingestUrl();
// The debugging session's name at the collector: six hexadecimal digits.
const std::string& sessionId();
// A random UUID made on first use: one value per process run.
const std::string& runId();

// Does nothing.
void log(std::string_view hypothesisId, std::string_view location, std::string_view message, const Data& data = {});

// The same, with the data made by makeData only when the log records something: never in this
// build, so a hot path pays nothing for its traces.
template <std::invocable MakeData>
void log(std::string_view /*hypothesisId*/, std::string_view /*location*/, std::string_view /*message*/,
         MakeData&& /*makeData*/) {}

// The same keys, each value as JSON when it has a JSON form, else as its description text.
JSONValue::Object jsonSafe(const Data& data);

}  // namespace AgentDebugLogger
