/*
 * Records events in a queue on disk and posts them in batches, and keeps a set of feature flags
 * fetched from the same host. An event passes from capture through enqueue, which saves the queue,
 * to flush and sendNextBatch; finishBatch removes it only once the service has taken or refused
 * it. State and queue are loaded in the constructor before anything is captured or sent, because
 * ids and flags come from there. With no allowed host everything still works locally. At most one
 * batch and one flags request run at a time.
 */
#include "Integrations/ProductAnalytics.hpp"

#include <chrono>

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

#include "Codec/Codec.hpp"
#include "Config/Fetch.hpp"
#include "Foundation/Console.hpp"
#include "Integrations/IntegrationSupport.hpp"

namespace {

constexpr const char* kLibraryName = "tavlio-desktop";
constexpr const char* kLibraryVersion = "1.0";

// Owns the shared client. The raw pointers given out by shared() and setup() hold no share of it,
// so they must not be kept across a later setup() or setShared(), which may destroy the client.
std::shared_ptr<ProductAnalytics>& sharedAnalytics() {
    static std::shared_ptr<ProductAnalytics> client;
    return client;
}

std::string newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// The steady clock is not moved by changes to the system time. Its epoch is arbitrary, so only
// differences within one run mean anything, and these values are not saved.
qint64 monotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Gives an empty string when the uuid is missing or not a string; loadState uses that to reject an
// event, and finishBatch relies on the uuid to find events again.
std::string uuidOf(const JSONValue& event) {
    const JSONValue* uuid = event.find("uuid");
    return uuid && uuid->isString() ? uuid->asString() : std::string();
}

}  // namespace

ProductAnalytics* ProductAnalytics::shared() { return sharedAnalytics().get(); }

ProductAnalytics* ProductAnalytics::setup(ProductAnalyticsConfig config) {
    // The new client is fully constructed before it replaces the old one, so shared() still
    // returns the earlier client, or null, while the constructor runs.
    sharedAnalytics() = std::make_shared<ProductAnalytics>(std::move(config));
    return sharedAnalytics().get();
}

void ProductAnalytics::setShared(std::shared_ptr<ProductAnalytics> client) { sharedAnalytics() = std::move(client); }

ProductAnalytics::ProductAnalytics(ProductAnalyticsConfig config, QObject* parent)
    : QObject(parent), config_(std::move(config)) {
    // These limits are later cast to std::size_t, where a negative number would become huge. A
    // batch size of 0 would also produce empty batches that remove nothing from the queue, so the
    // chain of sends would not end.
    if (config_.flushAt < 1) config_.flushAt = 1;
    if (config_.maxBatchSize < 1) config_.maxBatchSize = 1;
    if (config_.maxQueueSize < 1) config_.maxQueueSize = 1;
    storageDirectory_ = config_.storageDirectory;
    if (storageDirectory_.isEmpty()) {
        const QString folder = config_.appGroupIdentifier.empty() ? QStringLiteral("default")
                                                                  : QString::fromStdString(config_.appGroupIdentifier);
        storageDirectory_ =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/analytics/") + folder;
    }
    QDir().mkpath(storageDirectory_);
    network_ = Integrations::makeNetworkAccess(this);

    loadState();
    // True on the first run, and also when the state file was unreadable or lacked the id. The new
    // id is saved at once so that the next launch finds the same one.
    if (anonymousId_.empty()) {
        anonymousId_ = newUuid();
        saveState();
    }
    if (!sendsAnything())
        Console::print("Analytics: no ingestion host configured; events are kept on this device only");

    if (config_.flushIntervalMs > 0) {
        flushTimer_.setInterval(config_.flushIntervalMs);
        connect(&flushTimer_, &QTimer::timeout, this, &ProductAnalytics::flush);
        flushTimer_.start();
    }
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ProductAnalytics::flush);

    // Comes after loadState, so the flags request carries the stored ids, and before the launch
    // events, so those belong to a session.
    startSession();
    if (config_.preloadFeatureFlags) reloadFeatureFlags();
    // The launch events follow set-up, as the platform's launch notifications do, so they carry
    // the super-properties registered right after the client is made. They and any events left
    // from an earlier run go out as soon as the event loop turns.
    const bool lifecycle = config_.captureApplicationLifecycleEvents;
    if (lifecycle || !queue_.empty()) {
        // With this as the context object, the call is dropped if the client is destroyed before
        // the event loop gets to it.
        QTimer::singleShot(0, this, [this, lifecycle] {
            if (lifecycle) captureLifecycleEvents();
            flush();
        });
    }
}

// The requests are deleted here, while the members and network_ they were made with still exist.
// Left to QObject's clean-up of children, they would outlive the members that finishBatch and
// finishFlags use.
ProductAnalytics::~ProductAnalytics() {
    // Whatever is still queued is on disk already and goes out with the next run.
    delete inFlight_;
    delete flagsInFlight_;
}

// Evaluated on each call from the configured host; an address that is not an allowed endpoint
// counts the same as none.
bool ProductAnalytics::sendsAnything() const {
    return !config_.host.empty() && Integrations::isAllowedEndpoint(QUrl(QString::fromStdString(config_.host)));
}

// Trailing slashes are cut because each path begins with one: a host ending in "//" joined with
// "/batch/" still has a single slash between them.
QUrl ProductAnalytics::endpoint(const char* path) const {
    QString host = QString::fromStdString(config_.host);
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    return QUrl(host + QLatin1String(path));
}

QString ProductAnalytics::storagePath(const char* file) const {
    return storageDirectory_ + QLatin1Char('/') + QLatin1String(file);
}

// ---------------------------------------------------------------------------------------------
// State on disk: "state.json" (ids, opt-out, flags, last seen version) and "queue.json".

void ProductAnalytics::loadState() {
    // A value that is missing or of the wrong type leaves its member empty or at its default, so
    // one bad entry does not cost the others.
    if (auto state = Integrations::readJSONFile(storagePath("state.json")); state && state->isObject()) {
        auto text = [&](const char* key) {
            const JSONValue* v = state->find(key);
            return v && v->isString() ? v->asString() : std::string();
        };
        anonymousId_ = text("anonymousId");
        distinctId_ = text("distinctId");
        lastVersion_ = text("lastVersion");
        if (const JSONValue* v = state->find("optOut"); v && v->isBool()) optOut_ = v->asBool();
        if (const JSONValue* v = state->find("featureFlags"); v && v->isObject()) flags_ = v->asObject();
        if (const JSONValue* v = state->find("featureFlagPayloads"); v && v->isObject()) flagPayloads_ = v->asObject();
    }
    // Events without a uuid are left out, since finishBatch could not tell them apart when
    // removing a batch. The trim drops the oldest first, which matters when maxQueueSize was
    // lowered since the last run.
    if (auto queue = Integrations::readJSONFile(storagePath("queue.json")); queue && queue->isArray()) {
        for (const auto& event : queue->asArray())
            if (event.isObject() && !uuidOf(event).empty()) queue_.push_back(event);
        while (queue_.size() > static_cast<std::size_t>(config_.maxQueueSize)) queue_.pop_front();
    }
}

void ProductAnalytics::saveState() const {
    JSONValue::Object state{{"anonymousId", anonymousId_},
                            {"distinctId", distinctId_},
                            {"optOut", optOut_},
                            {"featureFlags", flags_},
                            {"featureFlagPayloads", flagPayloads_},
                            {"lastVersion", lastVersion_}};
    if (!Integrations::writeJSONFile(storagePath("state.json"), JSONValue(std::move(state))))
        Console::print("Analytics: could not save its state in " + storageDirectory_.toStdString());
}

// Rewrites the whole queue each time, so the file matches memory after every added event and every
// finished batch.
void ProductAnalytics::saveQueue() const {
    if (!Integrations::writeJSONFile(storagePath("queue.json"),
                                     JSONValue(JSONValue::Array(queue_.begin(), queue_.end()))))
        Console::print("Analytics: could not save its queue in " + storageDirectory_.toStdString());
}

// ---------------------------------------------------------------------------------------------
// Events.

void ProductAnalytics::registerProperties(const JSONValue::Object& properties) {
    for (const auto& [key, value] : properties) superProperties_.insert_or_assign(key, value);
}

void ProductAnalytics::unregisterProperty(std::string_view key) {
    if (auto it = superProperties_.find(key); it != superProperties_.end()) superProperties_.erase(it);
}

// Renews the session id when the gap since the last activity is longer than the time-out. With a
// time-out of 1,800,000 ms, an event after 1,800,001 ms opens a new session and one after exactly
// 1,800,000 ms does not. After endSession the id is empty and stays so; only startSession sets it
// again.
void ProductAnalytics::touchSession() {
    const qint64 now = monotonicMs();
    if (!sessionId_.empty() && now - sessionLastActivity_ > config_.sessionTimeoutMs) sessionId_ = newUuid();
    if (!sessionId_.empty()) sessionLastActivity_ = now;
}

// Does nothing while opted out or for an empty name. Later insertions overwrite earlier ones, so
// their order is the precedence: built-in values, then super-properties, then the properties of
// this call.
void ProductAnalytics::capture(const std::string& event, JSONValue::Object properties,
                               std::optional<JSONValue::Object> userProperties,
                               std::optional<JSONValue::Object> userPropertiesSetOnce) {
    if (optOut_ || event.empty()) return;
    touchSession();

    JSONValue::Object merged{{"$lib", kLibraryName},
                             {"$lib_version", kLibraryVersion},
                             {"$os", QSysInfo::productType().toStdString()},
                             {"$os_version", QSysInfo::productVersion().toStdString()},
                             {"$is_identified", isIdentified()}};
    if (!sessionId_.empty()) merged.insert_or_assign("$session_id", sessionId_);
    for (const auto& [key, value] : superProperties_) merged.insert_or_assign(key, value);
    for (auto& [key, value] : properties) merged.insert_or_assign(key, std::move(value));
    if (userProperties) merged.insert_or_assign("$set", JSONValue(std::move(*userProperties)));
    if (userPropertiesSetOnce) merged.insert_or_assign("$set_once", JSONValue(std::move(*userPropertiesSetOnce)));
    // Set last, so no super-property or caller's property can make this id differ from the event's
    // own distinct_id.
    merged.insert_or_assign("distinct_id", distinctId());

    enqueue(JSONValue::object({{"event", event},
                               {"distinct_id", distinctId()},
                               {"properties", JSONValue(std::move(merged))},
                               {"timestamp", Integrations::isoTimestampNow()},
                               {"uuid", newUuid()}}));
}

// Takes ownership of the event and saves it before any sending, so it survives a crash during the
// request. When the queue is full the oldest events give way: with a maximum of 1000, adding the
// 1001st drops the first.
void ProductAnalytics::enqueue(JSONValue event) {
    queue_.push_back(std::move(event));
    while (queue_.size() > static_cast<std::size_t>(config_.maxQueueSize)) queue_.pop_front();
    saveQueue();
    if (queue_.size() >= static_cast<std::size_t>(config_.flushAt)) flush();
}

void ProductAnalytics::identify(const std::string& distinctId, std::optional<JSONValue::Object> userProperties,
                                std::optional<JSONValue::Object> userPropertiesSetOnce) {
    if (optOut_ || distinctId.empty()) return;
    // Read before distinctId_ is overwritten, or the event could not name the id it replaces. The
    // parameter hides the method of the same name, hence this->.
    const std::string previous = this->distinctId();
    const bool changed = distinctId != distinctId_;
    distinctId_ = distinctId;
    saveState();
    JSONValue::Object properties;
    properties.insert_or_assign("$anon_distinct_id", anonymousId_);
    if (previous != distinctId) properties.insert_or_assign("$previous_distinct_id", previous);
    capture("$identify", std::move(properties), std::move(userProperties), std::move(userPropertiesSetOnce));
    // Flags depend on who the user is.
    if (changed) reloadFeatureFlags();
}

// Gives the next person on this device a fresh anonymous id and no flags. Queued events keep the
// ids they were captured with, and super-properties stay registered. A session is restarted only
// if one was running.
void ProductAnalytics::reset() {
    distinctId_.clear();
    anonymousId_ = newUuid();
    flags_.clear();
    flagPayloads_.clear();
    saveState();
    if (!sessionId_.empty()) startSession();
}

void ProductAnalytics::startSession() {
    sessionId_ = newUuid();
    sessionLastActivity_ = monotonicMs();
}

void ProductAnalytics::endSession() { sessionId_.clear(); }

void ProductAnalytics::optIn() {
    optOut_ = false;
    saveState();
}

void ProductAnalytics::optOut() {
    optOut_ = true;
    saveState();
}

void ProductAnalytics::captureLifecycleEvents() {
    const std::string& version = config_.appVersion;
    if (lastVersion_.empty()) {
        capture("Application Installed", {{"version", version}});
    } else if (lastVersion_ != version) {
        capture("Application Updated", {{"version", version}, {"previous_version", lastVersion_}});
    }
    if (lastVersion_ != version) {
        lastVersion_ = version;
        saveState();
    }
    capture("Application Opened", {{"version", version}});
}

// ---------------------------------------------------------------------------------------------
// Sending.

void ProductAnalytics::flush() {
    if (queue_.empty()) return;
    if (!sendsAnything()) {
        // The timer calls flush again and again, so the message is printed once per client.
        if (!warnedNoHost_) {
            warnedNoHost_ = true;
            Console::print("Analytics: " + std::to_string(queue_.size()) +
                           " events kept; no ingestion host configured");
        }
        return;
    }
    // A second request now would send the same events again, since they stay in the queue until
    // the answer. After a delivered or refused batch, finishBatch goes on with the rest by itself.
    if (inFlight_) {
        flushRequested_ = true;
        return;
    }
    sendNextBatch();
}

void ProductAnalytics::sendNextBatch() {
    flushRequested_ = false;
    if (queue_.empty()) return;
    JSONValue::Array batch;
    std::vector<std::string> uuids;
    // Events are copied, not taken out, so a failed request or a crash loses none. With 120 queued
    // and a batch size of 50, successive calls send 50, 50 and 20.
    for (const auto& event : queue_) {
        if (batch.size() >= static_cast<std::size_t>(config_.maxBatchSize)) break;
        batch.push_back(event);
        uuids.push_back(uuidOf(event));
    }
    JSONValue body = JSONValue::object({{"api_key", config_.apiKey},
                                        {"batch", JSONValue(std::move(batch))},
                                        {"sent_at", Integrations::isoTimestampNow()}});
    // Whether the batch was taken is all its answer says: it ends at its headers.
    auto* fetch = new Network::Fetch(*network_,
                                     {.request = Integrations::jsonRequest(endpoint("/batch/")),
                                      .method = "POST",
                                      .body = QByteArray::fromStdString(body.serialized())},
                                     this);
    inFlight_ = fetch;
    // The uuids travel with the request because positions in the queue do not hold: while it runs,
    // new events may be added and old ones trimmed.
    connect(fetch, &Network::Fetch::done, this,
            [this, fetch, uuids = std::move(uuids)]() mutable { finishBatch(fetch, std::move(uuids)); });
}

void ProductAnalytics::finishBatch(Network::Fetch* fetch, std::vector<std::string> uuids) {
    // This runs inside the fetch's own signal, so deletion waits for the event loop; until then
    // the reference to its result stays valid.
    fetch->deleteLater();
    inFlight_ = nullptr;
    const Network::Fetch::Result& result = fetch->result();
    const int status = result.status;
    const bool delivered = result.succeeded();
    // A batch the service refuses as malformed would be refused forever; anything else (no
    // connection, time-out, throttling, a server fault) keeps the events for a later try.
    const bool refused = result.failure.empty() && status >= 400 && status < 500 && status != 408 && status != 429;
    if (delivered || refused) {
        std::erase_if(queue_, [&](const JSONValue& event) {
            return std::find(uuids.begin(), uuids.end(), uuidOf(event)) != uuids.end();
        });
        saveQueue();
    }
    if (delivered) {
        emit batchSent(static_cast<int>(uuids.size()));
        // The next batch starts only after one that left the queue. After a failure that keeps its
        // events nothing is resent here, which avoids a tight loop; they wait for the next flush.
        if (!queue_.empty()) sendNextBatch();
        return;
    }
    const std::string reason = result.reason();
    if (refused)
        Console::print("Analytics: the service refused a batch of " + std::to_string(uuids.size()) + " events (" +
                       reason + "); they are dropped");
    else
        Console::print("Analytics: sending failed (" + reason + "); " + std::to_string(queue_.size()) +
                       " events stay queued");
    emit batchFailed(QString::fromStdString(reason));
    if (refused && !queue_.empty()) sendNextBatch();
}

// ---------------------------------------------------------------------------------------------
// Feature flags.

void ProductAnalytics::reloadFeatureFlags(std::function<void()> callback) {
    if (callback) flagCallbacks_.push_back(std::move(callback));
    if (flagsInFlight_) return;  // the answer on its way serves every waiting callback
    if (!sendsAnything()) {
        // Deferred to the event loop, so a callback does not run before reloadFeatureFlags has
        // returned, just as with a real request. Callbacks run without a host too, and after
        // failures.
        QTimer::singleShot(0, this, [this] {
            emit featureFlagsLoaded(false);
            runFlagCallbacks();
        });
        return;
    }
    JSONValue body = JSONValue::object(
        {{"api_key", config_.apiKey}, {"distinct_id", distinctId()}, {"$anon_distinct_id", anonymousId_}});
    auto* fetch = new Network::Fetch(*network_,
                                     {.request = Integrations::jsonRequest(endpoint("/decide/?v=3")),
                                      .method = "POST",
                                      .body = QByteArray::fromStdString(body.serialized()),
                                      .maxBodyBytes = Integrations::kMaxAnswerBytes},
                                     this);
    flagsInFlight_ = fetch;
    connect(fetch, &Network::Fetch::done, this, [this, fetch] { finishFlags(fetch); });
}

void ProductAnalytics::finishFlags(Network::Fetch* fetch) {
    fetch->deleteLater();
    flagsInFlight_ = nullptr;
    const Network::Fetch::Result& result = fetch->result();
    bool succeeded = false;
    if (result.succeeded()) {
        const QByteArray& bytes = result.body;
        auto body = codec::jsonContainer(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        const JSONValue* flags = body ? body->find("featureFlags") : nullptr;
        if (flags && flags->isObject()) {
            const JSONValue* partial = body->find("errorsWhileComputingFlags");
            // A partial answer is laid over the stored flags. With a and b both true, an answer
            // holding only a = false gives a = false, b = true when errors are reported; otherwise
            // b is gone.
            const bool merge = partial && partial->isBool() && partial->asBool();
            if (!merge) {
                flags_.clear();
                flagPayloads_.clear();
            }
            for (const auto& [key, value] : flags->asObject()) flags_.insert_or_assign(key, value);
            if (const JSONValue* payloads = body->find("featureFlagPayloads"); payloads && payloads->isObject())
                for (const auto& [key, value] : payloads->asObject()) flagPayloads_.insert_or_assign(key, value);
            saveState();
            succeeded = true;
        } else {
            Console::print("Analytics: the flags answer was not readable; the previous flags stay");
        }
    } else {
        Console::print("Analytics: loading feature flags failed (" + result.reason() + ")");
    }
    // Signal and callbacks follow the update and its saving, so whoever is told reads the new
    // flags. Callbacks get no result; the signal's argument tells success from failure.
    emit featureFlagsLoaded(succeeded);
    runFlagCallbacks();
}

void ProductAnalytics::runFlagCallbacks() {
    // The list is moved out first, because a callback may call reloadFeatureFlags and add another;
    // that one then waits for the next answer instead of changing the list being walked.
    auto callbacks = std::move(flagCallbacks_);
    flagCallbacks_.clear();
    for (auto& callback : callbacks) callback();
}

std::optional<JSONValue> ProductAnalytics::featureFlag(std::string_view key) const {
    if (auto it = flags_.find(key); it != flags_.end()) return it->second;
    return std::nullopt;
}

std::optional<JSONValue> ProductAnalytics::featureFlagPayload(std::string_view key) const {
    if (auto it = flagPayloads_.find(key); it != flagPayloads_.end()) return it->second;
    return std::nullopt;
}

// An unknown flag is off. A string names a variant and is on unless empty; other values, such as
// numbers, are on unless null.
bool ProductAnalytics::isFeatureEnabled(std::string_view key) const {
    auto value = featureFlag(key);
    if (!value) return false;
    if (value->isBool()) return value->asBool();
    if (value->isString()) return !value->asString().empty();
    return !value->isNull();
}

#include "moc_ProductAnalytics.cpp"
