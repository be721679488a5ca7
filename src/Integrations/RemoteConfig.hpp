#pragma once

// Our remote-configuration client. One GET to a configured endpoint answers
//   {"entries": {"<key>": <value>, ...}, "state": "UPDATE"}
// where a value is text (as the widely used hosted services send every value) or any JSON
// value. Fetched values wait until activated; the activated ones are what reads see, and both
// are kept on disk, so a launch that cannot fetch still reads the last activated values.
// A fetch is made at most once per minimum fetch interval; within it, fetchAndActivate
// activates what was fetched before. Completions always run on the main thread. A value whose
// key names a secret (a provider API key) is dropped on arrival: it is never stored or read.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>
#include <QString>

#include "Foundation/JSONValue.hpp"

class QNetworkAccessManager;
namespace Network {
class Fetch;
}

struct RemoteConfigSettings {
    // Seconds between two fetches from the network; 12 hours unless set.
    double minimumFetchInterval = 43200;
};

struct RemoteConfigOptions {
    // The configuration endpoint; empty: every fetch fails with "no endpoint configured".
    std::string endpoint;
    // Default: the app's data directory, "remote-config".
    QString storageDirectory;
};

// One key's value as the service holds it, read in the four ways the application asks.
class RemoteConfigValue {
public:
    RemoteConfigValue() = default;
    explicit RemoteConfigValue(JSONValue value) : value_(std::move(value)), present_(true) {}

    bool isPresent() const { return present_; }
    // Text as sent; another JSON value as compact JSON; "" when the service holds none.
    std::string stringValue() const;
    // true for true, a non-zero number, or text "1", "true", "t", "yes", "y", "on" (any case).
    bool boolValue() const;
    // A number as sent, or text read as a number (integral text gives an integer); 0 otherwise.
    JSONValue numberValue() const;
    // Text parsed as JSON, or a non-text value itself; nothing when there is none.
    std::optional<JSONValue> jsonValue() const;

private:
    JSONValue value_;
    bool present_ = false;
};

enum class RemoteConfigFetchStatus { successFetchedFromRemote, successUsingPreFetchedData, error };

class RemoteConfig : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(RemoteConfigFetchStatus, std::optional<std::string> error)>;

    explicit RemoteConfig(RemoteConfigOptions options, QObject* parent = nullptr);
    ~RemoteConfig() override;

    // The shared client: created on first use with the configured endpoint.
    static RemoteConfig& shared();
    static void setShared(std::shared_ptr<RemoteConfig> client);

    void setSettings(RemoteConfigSettings settings) { settings_ = settings; }
    const RemoteConfigSettings& settings() const { return settings_; }

    // Fetches (or uses values fetched within the minimum interval) and activates them.
    void fetchAndActivate(Completion completion);
    // Makes the fetched values the active ones; false when there was nothing new.
    bool activate();

    RemoteConfigValue configValue(std::string_view key) const;
    const JSONValue::Object& activeValues() const { return active_; }

private:
    void finishFetch(Network::Fetch* fetch, Completion completion);
    void complete(Completion completion, RemoteConfigFetchStatus status, std::optional<std::string> error);
    void save() const;
    QString statePath() const;

    RemoteConfigOptions options_;
    RemoteConfigSettings settings_;
    QString storageDirectory_;
    QNetworkAccessManager* network_ = nullptr;
    JSONValue::Object active_;
    JSONValue::Object fetched_;
    bool hasFetched_ = false;
    bool fetchedIsNew_ = false;
    qint64 lastFetchMs_ = 0;
};
