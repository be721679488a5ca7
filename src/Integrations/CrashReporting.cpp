/*
 * Holds the process-wide crash client and the parts that do not depend on a service. Callers reach
 * the client through CrashReporting::shared(); install swaps it under a mutex, and a client that
 * drops everything stands in when none is set. The recording client keeps events in memory with
 * their scope and breadcrumbs.
 */
#include "Integrations/CrashReporting.hpp"

#include <atomic>
#include <mutex>
#include <typeinfo>

#include "Foundation/Error.hpp"

std::string_view crashLevelName(CrashLevel level) {
    switch (level) {
        case CrashLevel::debug: return "debug";
        case CrashLevel::info: return "info";
        case CrashLevel::warning: return "warning";
        case CrashLevel::error: return "error";
        case CrashLevel::fatal: return "fatal";
    }
    // Reached only for a number cast to CrashLevel that matches no enumerator.
    return "info";
}

// The value comes first and the key second. Setting "a" and then "b" under one key leaves a single
// pair holding "b", at its first position.
void CrashScope::setTag(std::string value, std::string key) {
    for (auto& [k, v] : tags_)
        if (k == key) {
            v = std::move(value);
            return;
        }
    tags_.emplace_back(std::move(key), std::move(value));
}

void CrashScope::setExtra(JSONValue value, std::string key) {
    for (auto& [k, v] : extras_)
        if (k == key) {
            v = std::move(value);
            return;
        }
    extras_.emplace_back(std::move(key), std::move(value));
}

// The pointer leads into the vector, so it may dangle once a new tag is added.
const std::string* CrashScope::tag(std::string_view key) const {
    for (const auto& [k, v] : tags_)
        if (k == key) return &v;
    return nullptr;
}

const JSONValue* CrashScope::extra(std::string_view key) const {
    for (const auto& [k, v] : extras_)
        if (k == key) return &v;
    return nullptr;
}

namespace {
class DroppingCrashReporter : public CrashReportingClient {
public:
    std::string captureError(const std::exception&, const ScopeCallback&) override { return {}; }
    std::string captureMessage(const std::string&, const ScopeCallback&) override { return {}; }
    void addBreadcrumb(Breadcrumb) override {}
    void setUser(std::optional<CrashUser>) override {}
};

// A static inside a function is created at first use, so code running during static initialization
// can already ask for the client.
std::mutex& installMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<CrashReportingClient>& installedCrashReporter() {
    static std::shared_ptr<CrashReportingClient> client = std::make_shared<DroppingCrashReporter>();
    return client;
}

std::string nextEventId() {
    static std::atomic<unsigned long> counter{0};
    return "event-" + std::to_string(++counter);
}
}  // namespace

namespace CrashReporting {
// The lock covers the lookup, not the use: the reference is good only as long as something still
// owns that client.
CrashReportingClient& shared() {
    std::lock_guard lock(installMutex());
    return *installedCrashReporter();
}
void install(std::shared_ptr<CrashReportingClient> client) {
    std::lock_guard lock(installMutex());
    // Null brings back the dropping client, so shared() always has an object to return.
    installedCrashReporter() = client ? std::move(client) : std::make_shared<DroppingCrashReporter>();
}
}  // namespace CrashReporting

std::string RecordingCrashReporter::captureError(const std::exception& error, const ScopeCallback& scope) {
    // The breadcrumbs are copied, so those added later do not change this event.
    Event event{Event::Kind::error, {}, describeError(error), 0, {}, {}, breadcrumbs};
    event.errorType = typeid(error).name();
    if (const auto* own = dynamic_cast<const Error*>(&error)) {
        event.errorCode = own->code();
        event.errorDomain = own->domain();
        event.text = own->description();
    }
    if (scope) scope(event.scope);
    events.push_back(std::move(event));
    return nextEventId();
}

std::string RecordingCrashReporter::captureMessage(const std::string& message, const ScopeCallback& scope) {
    Event event{Event::Kind::message, {}, message, 0, {}, {}, breadcrumbs};
    if (scope) scope(event.scope);
    events.push_back(std::move(event));
    return nextEventId();
}

ScopedRecordingCrashReporter::ScopedRecordingCrashReporter() : client_(std::make_shared<RecordingCrashReporter>()) {
    CrashReporting::install(client_);
}
// Leaves the dropping client behind, not the one installed before.
ScopedRecordingCrashReporter::~ScopedRecordingCrashReporter() { CrashReporting::install(nullptr); }
