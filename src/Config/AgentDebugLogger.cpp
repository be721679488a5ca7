/*
 * Turns a map of arbitrary values into a JSON object, and holds the identifiers that go with a
 * debug trace. Each value is first offered to jsonForm; what that declines goes to description, so
 * every key of the input ends up in the result. Logging itself has an empty body, so nothing here
 * calls the conversion on its behalf.
 */
#include "Config/AgentDebugLogger.hpp"

#include <cmath>
#include <cstdint>
#include <optional>

#include <QUuid>

#include "Codec/Codable.hpp"
#include "Foundation/Date.hpp"

namespace {

// The pointer form of any_cast matches the exact stored type and converts nothing, so a type
// without its own line here, a short for instance, ends at nullopt and is described instead. An
// empty any becomes JSON null, which is a result and not a refusal.
std::optional<JSONValue> jsonForm(const std::any& value) {
    if (!value.has_value()) return JSONValue(nullptr);
    if (auto v = std::any_cast<JSONValue>(&value)) return *v;
    if (std::any_cast<std::nullptr_t>(&value) != nullptr) return JSONValue(nullptr);
    if (auto v = std::any_cast<bool>(&value)) return JSONValue(*v);
    if (auto v = std::any_cast<int>(&value)) return JSONValue(*v);
    if (auto v = std::any_cast<long>(&value)) return JSONValue(*v);
    if (auto v = std::any_cast<long long>(&value)) return JSONValue(*v);
    if (auto v = std::any_cast<unsigned>(&value)) return JSONValue(static_cast<unsigned long>(*v));
    if (auto v = std::any_cast<unsigned long>(&value)) return JSONValue(*v);
    if (auto v = std::any_cast<unsigned long long>(&value)) return JSONValue(*v);
    // JSON has no infinity or NaN, so non-finite numbers are declined here and become text.
    if (auto v = std::any_cast<float>(&value))
        return std::isfinite(*v) ? std::optional(JSONValue(double(*v))) : std::nullopt;
    if (auto v = std::any_cast<double>(&value)) return std::isfinite(*v) ? std::optional(JSONValue(*v)) : std::nullopt;
    if (auto v = std::any_cast<std::string>(&value)) return JSONValue(*v);
    if (auto v = std::any_cast<std::string_view>(&value)) return JSONValue(*v);
    if (auto v = std::any_cast<const char*>(&value)) return JSONValue(*v);
    if (auto v = std::any_cast<JSONValue::Array>(&value)) return JSONValue(*v);
    if (auto v = std::any_cast<JSONValue::Object>(&value)) return JSONValue(*v);
    return std::nullopt;
}

// Expects only values jsonForm has declined. The float and double branches depend on that: a
// finite 1.5 arriving here would come out as "inf".
std::string description(const std::any& value) {
    if (auto v = std::any_cast<Date>(&value)) {
        // The form a date describes itself in: "2024-03-01 09:30:00 +0000".
        std::string text = DateFormat::formatInternetDateTime(*v);
        // "2024-03-01T09:30:00Z" has 20 characters: ten of date, the T at index 10, eight of time
        // from index 11, then Z. A text of another length does not fit these offsets and is
        // returned unchanged.
        if (text.size() == 20) return text.substr(0, 10) + " " + text.substr(11, 8) + " +0000";
        return text;
    }
    if (auto v = std::any_cast<QUrl>(&value)) return v->toString().toStdString();
    if (auto v = std::any_cast<float>(&value)) return std::isnan(*v) ? "nan" : (*v > 0 ? "inf" : "-inf");
    if (auto v = std::any_cast<double>(&value)) return std::isnan(*v) ? "nan" : (*v > 0 ? "inf" : "-inf");
    return codec::demangledUnqualifiedName(value.type().name());
}

}  // namespace

namespace AgentDebugLogger {

const QUrl& ingestUrl() {
    static const QUrl url("http://127.0.0.1:7289/ingest/6F1C2E9A-4B7D-4E38-9A52-0D3B8C71E5F4");
    return url;
}

const std::string& sessionId() {
    static const std::string id = "4c7e2a";
    return id;
}

const std::string& runId() {
    static const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    return id;
}

void log(std::string_view, std::string_view, std::string_view, const Data&) {}

JSONValue::Object jsonSafe(const Data& data) {
    JSONValue::Object result;
    for (const auto& [key, value] : data) {
        // The condition tests the optional and not the JSON in it, so a null value is still stored
        // as null.
        if (auto json = jsonForm(value)) result.emplace(key, std::move(*json));
        else result.emplace(key, description(value));
    }
    return result;
}

}  // namespace AgentDebugLogger
