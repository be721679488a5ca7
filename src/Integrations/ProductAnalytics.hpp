#pragma once

// Our product-analytics client. It follows the batch-capture and flags conventions of the
// widely used open-source product-analytics services: events carry a distinct id, a uuid, a
// timestamp and properties ("$set" / "$set_once" for person properties); they are queued on
// disk and sent in batches to "<host>/batch/"; feature flags come from "<host>/decide/?v=3"
// and are read by key as any JSON value.
//
// The client never blocks and never fails its caller: with no host configured it keeps its
// queue (bounded) and sends nothing; a send that fails leaves the events queued for the next
// attempt, across restarts.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

#include "Foundation/JSONValue.hpp"

class QNetworkAccessManager;
namespace Network {
class Fetch;
}

struct ProductAnalyticsConfig {
    std::string apiKey;
    // The ingestion origin ("https://analytics.example.com"); empty: nothing is sent.
    std::string host;
    bool captureApplicationLifecycleEvents = false;
    bool captureScreenViews = true;
    bool preloadFeatureFlags = true;
    // Shared-container identifier; names the storage folder when none is given.
    std::string appGroupIdentifier;
    // Send as soon as this many events are queued.
    int flushAt = 20;
    // Send on a timer as well; 0 turns the timer off.
    int flushIntervalMs = 30000;
    // The oldest events are dropped past this many.
    int maxQueueSize = 1000;
    int maxBatchSize = 50;
    // Where the queue and the client's state live. Default: the app's data directory,
    // "analytics/<app group or 'default'>".
    QString storageDirectory;
    // The application's version, for the lifecycle events "Application Installed/Updated".
    std::string appVersion;
    // An analytics session ends after this long without an event.
    int sessionTimeoutMs = 30 * 60 * 1000;
};

class ProductAnalytics : public QObject {
    Q_OBJECT
public:
    explicit ProductAnalytics(ProductAnalyticsConfig config, QObject* parent = nullptr);
    ~ProductAnalytics() override;

    // The shared client, once setup() has run; nullptr before.
    static ProductAnalytics* shared();
    // Creates the shared client (replacing an earlier one) and returns it.
    static ProductAnalytics* setup(ProductAnalyticsConfig config);
    // Installs an existing client as the shared one (tests); nullptr removes it.
    static void setShared(std::shared_ptr<ProductAnalytics> client);

    const ProductAnalyticsConfig& config() const { return config_; }

    // Super-properties: added to every later event (an event's own property wins). They are
    // kept in memory for the process; set-up registers them anew at every launch.
    void registerProperties(const JSONValue::Object& properties);
    void unregisterProperty(std::string_view key);
    const JSONValue::Object& superProperties() const { return superProperties_; }

    // Queues one event. userProperties / userPropertiesSetOnce travel as "$set" / "$set_once",
    // replacing entries of the same name in properties.
    void capture(const std::string& event, JSONValue::Object properties = {},
                 std::optional<JSONValue::Object> userProperties = std::nullopt,
                 std::optional<JSONValue::Object> userPropertiesSetOnce = std::nullopt);
    // Ties later events to distinctId; sends "$identify" with the anonymous id it replaces.
    void identify(const std::string& distinctId, std::optional<JSONValue::Object> userProperties = std::nullopt,
                  std::optional<JSONValue::Object> userPropertiesSetOnce = std::nullopt);
    // Forgets the identified user: a new anonymous id, no flags, a new session.
    void reset();
    // Sends queued events now (one batch at a time until the queue is empty or a send fails).
    void flush();

    void startSession();
    void endSession();
    std::string sessionId() const { return sessionId_; }

    void optIn();
    void optOut();
    bool isOptOut() const { return optOut_; }

    // Fetches flags for the current distinct id. The callback runs exactly once, when the
    // answer is in (or the fetch failed, keeping the previous flags), on the main thread.
    void reloadFeatureFlags(std::function<void()> callback = {});
    // The flag's value (true/false, or a variant string), nothing when the flag is unknown.
    std::optional<JSONValue> featureFlag(std::string_view key) const;
    std::optional<JSONValue> featureFlagPayload(std::string_view key) const;
    bool isFeatureEnabled(std::string_view key) const;

    std::string distinctId() const { return distinctId_.empty() ? anonymousId_ : distinctId_; }
    std::string anonymousId() const { return anonymousId_; }
    bool isIdentified() const { return !distinctId_.empty(); }

    std::size_t queuedCount() const { return queue_.size(); }
    std::vector<JSONValue> queuedEvents() const { return {queue_.begin(), queue_.end()}; }
    bool isSending() const { return inFlight_ != nullptr; }
    bool sendsAnything() const;

signals:
    void batchSent(int count);
    void batchFailed(QString reason);
    void featureFlagsLoaded(bool succeeded);

private:
    void loadState();
    void saveState() const;
    void saveQueue() const;
    void enqueue(JSONValue event);
    void sendNextBatch();
    void finishBatch(Network::Fetch* fetch, std::vector<std::string> uuids);
    void finishFlags(Network::Fetch* fetch);
    void runFlagCallbacks();
    void captureLifecycleEvents();
    void touchSession();
    QUrl endpoint(const char* path) const;
    QString storagePath(const char* file) const;

    ProductAnalyticsConfig config_;
    QString storageDirectory_;
    QNetworkAccessManager* network_ = nullptr;
    QTimer flushTimer_;

    std::deque<JSONValue> queue_;
    JSONValue::Object superProperties_;
    std::string anonymousId_;
    std::string distinctId_;
    bool optOut_ = false;
    JSONValue::Object flags_;
    JSONValue::Object flagPayloads_;
    std::string lastVersion_;

    std::string sessionId_;
    qint64 sessionLastActivity_ = 0;

    Network::Fetch* inFlight_ = nullptr;
    Network::Fetch* flagsInFlight_ = nullptr;
    bool flushRequested_ = false;
    std::vector<std::function<void()>> flagCallbacks_;
    bool warnedNoHost_ = false;
};
