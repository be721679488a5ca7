#pragma once

// The crash-reporting client as the rest of the application sees it: capture an error or a
// message with a scope, breadcrumbs that travel with later events, the current user. The
// service client reports through it directly; the production tracker starts the real client.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/JSONValue.hpp"

enum class CrashLevel { debug, info, warning, error, fatal };
std::string_view crashLevelName(CrashLevel level);

struct Breadcrumb {
    CrashLevel level = CrashLevel::info;
    std::string category;
    std::string message;
    JSONValue::Object data;
};

struct CrashUser {
    std::string userId;
    std::optional<std::string> email;
    std::optional<std::string> name;
    JSONValue::Object data;
};

// The scope of one event: what a capture's callback may set. Tags and extras keep the order
// in which they were set; setting a key again replaces its value in place.
class CrashScope {
public:
    void setTag(std::string value, std::string key);
    void setExtra(JSONValue value, std::string key);
    void setLevel(CrashLevel level) { level_ = level; }

    const std::vector<std::pair<std::string, std::string>>& tags() const { return tags_; }
    const std::vector<std::pair<std::string, JSONValue>>& extras() const { return extras_; }
    std::optional<CrashLevel> level() const { return level_; }
    const std::string* tag(std::string_view key) const;
    const JSONValue* extra(std::string_view key) const;

private:
    std::vector<std::pair<std::string, std::string>> tags_;
    std::vector<std::pair<std::string, JSONValue>> extras_;
    std::optional<CrashLevel> level_;
};

using ScopeCallback = std::function<void(CrashScope&)>;

class CrashReportingClient {
public:
    virtual ~CrashReportingClient() = default;
    // Both captures return the event id ("" when the event was dropped).
    virtual std::string captureError(const std::exception& error, const ScopeCallback& scope) = 0;
    virtual std::string captureMessage(const std::string& message, const ScopeCallback& scope) = 0;
    virtual void addBreadcrumb(Breadcrumb breadcrumb) = 0;
    virtual void setUser(std::optional<CrashUser> user) = 0;
};

namespace CrashReporting {
// The process-wide client. Until one is installed, a client that drops everything: events
// raised before the crash reporter starts are not kept, as with any hosted client.
CrashReportingClient& shared();
void install(std::shared_ptr<CrashReportingClient> client);
}  // namespace CrashReporting

// Keeps every call in memory: the test double, and the form a scope takes when inspected.
class RecordingCrashReporter : public CrashReportingClient {
public:
    struct Event {
        enum class Kind { error, message } kind;
        std::string errorType;  // unqualified type of a captured error
        std::string text;       // the message, or the error's description
        long errorCode = 0;
        std::string errorDomain;
        CrashScope scope;
        std::vector<Breadcrumb> breadcrumbs;  // those that were present when it was captured
    };

    std::string captureError(const std::exception& error, const ScopeCallback& scope) override;
    std::string captureMessage(const std::string& message, const ScopeCallback& scope) override;
    void addBreadcrumb(Breadcrumb breadcrumb) override { breadcrumbs.push_back(std::move(breadcrumb)); }
    void setUser(std::optional<CrashUser> newUser) override { user = std::move(newUser); }

    std::vector<Event> events;
    std::vector<Breadcrumb> breadcrumbs;
    std::optional<CrashUser> user;
};

// Installs a recording client for the lifetime of the object (tests).
class ScopedRecordingCrashReporter {
public:
    ScopedRecordingCrashReporter();
    ~ScopedRecordingCrashReporter();
    RecordingCrashReporter& operator*() { return *client_; }
    RecordingCrashReporter* operator->() { return client_.get(); }

private:
    std::shared_ptr<RecordingCrashReporter> client_;
};
