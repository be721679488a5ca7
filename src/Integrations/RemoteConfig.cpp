/*
 * Downloads a set of key/value settings as JSON, keeps it in memory and on disk, and answers reads
 * from it. Values move through two maps: an accepted answer fills fetched_, and activate() copies
 * that into active_, the only map configValue() looks in. fetchAndActivate() first decides whether
 * the last fetch is recent enough; if not, it starts a request that finishFetch() completes. Each
 * outcome is reported through complete(). The constructor restores both maps from the file that
 * save() writes, so the fetch interval also holds across restarts.
 */
#include "Integrations/RemoteConfig.hpp"

#include <charconv>
#include <cmath>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QThread>

#include "Codec/Codec.hpp"
#include "Codec/Diagnostics.hpp"
#include "Config/Fetch.hpp"
#include "Foundation/Console.hpp"
#include "Integrations/IntegrationSupport.hpp"

// ---------------------------------------------------------------------------------------------
// Reading one value.

std::string RemoteConfigValue::stringValue() const {
    if (!present_) return {};
    if (value_.isString()) return value_.asString();
    return value_.serialized();
}

// A number and the same number as text can differ: the number 2 is true, but the text "2" is false
// because only the listed words count. Text is trimmed and lower-cased first, so " Yes " is true.
// JSON null, arrays and objects are false.
bool RemoteConfigValue::boolValue() const {
    if (!present_) return false;
    if (value_.isBool()) return value_.asBool();
    if (value_.isNumber()) return value_.asDouble().value_or(0) != 0;
    if (!value_.isString()) return false;
    QString text = QString::fromStdString(value_.asString()).trimmed().toLower();
    for (const char* word : {"1", "true", "t", "yes", "y", "on"})
        if (text == QLatin1String(word)) return true;
    return false;
}

JSONValue RemoteConfigValue::numberValue() const {
    if (!present_) return JSONValue(0);
    if (value_.isNumber()) return value_;
    if (value_.isBool()) return JSONValue(value_.asBool() ? 1 : 0);
    if (!value_.isString()) return JSONValue(0);
    const std::string text = QString::fromStdString(value_.asString()).trimmed().toStdString();
    if (text.empty()) return JSONValue(0);
    long long integer = 0;
    // The whole text must be consumed to count as an integer: "42" gives the integer 42, while
    // "42.5" stops at the point and falls through to the floating-point reading. Integral text too
    // large for long long also falls through and becomes a double.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), integer);
    if (ec == std::errc() && end == text.data() + text.size()) return JSONValue(integer);
    bool ok = false;
    const double number = QString::fromStdString(text).toDouble(&ok);
    // Text that reads as infinity or NaN gives 0, so callers get a finite number from any text.
    return ok && std::isfinite(number) ? JSONValue(number) : JSONValue(0);
}

// Text that does not parse gives nothing rather than the raw string; use stringValue() to tell
// malformed text from an absent value. A stored JSON null counts as absent here, although
// isPresent() is true for it.
std::optional<JSONValue> RemoteConfigValue::jsonValue() const {
    if (!present_ || value_.isNull()) return std::nullopt;
    if (!value_.isString()) return value_;
    try {
        return codec::parseJSON(value_.asString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------
// The client.

namespace {
// A value whose key names a secret (a provider's API key, "openAIAPIKey") is not exposed by the
// desktop build: it is dropped the moment it arrives, so it never reaches the values file or a
// read. Removes such entries; true when there were any.
bool dropSecrets(JSONValue::Object& values) {
    bool dropped = false;
    for (auto it = values.begin(); it != values.end();) {
        if (codec::diagnostics::keyNamesSecret(it->first)) {
            // erase() returns the following entry, so the iterator advances only in the other
            // branch; advancing here too would skip an entry.
            it = values.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    return dropped;
}

std::shared_ptr<RemoteConfig>& sharedRemoteConfig() {
    static std::shared_ptr<RemoteConfig> client;
    return client;
}
}  // namespace

// The reference stays good only while the client is held: setShared() releases the previous one,
// so fetch the reference anew instead of keeping it. After setShared(nullptr) the next call builds
// a fresh client from the endpoint settings.
RemoteConfig& RemoteConfig::shared() {
    auto& client = sharedRemoteConfig();
    if (!client)
        client =
            std::make_shared<RemoteConfig>(RemoteConfigOptions{Integrations::endpointSettings().remoteConfigUrl, {}});
    return *client;
}

void RemoteConfig::setShared(std::shared_ptr<RemoteConfig> client) { sharedRemoteConfig() = std::move(client); }

RemoteConfig::RemoteConfig(RemoteConfigOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    storageDirectory_ =
        options_.storageDirectory.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/remote-config")
            : options_.storageDirectory;
    QDir().mkpath(storageDirectory_);
    network_ = Integrations::makeNetworkAccess(this);
    // Each field is checked for its type, and one that is missing or wrong keeps its default. The
    // mere presence of "fetched", even as an empty object, means a fetch has succeeded before.
    if (auto state = Integrations::readJSONFile(statePath()); state && state->isObject()) {
        if (const JSONValue* v = state->find("active"); v && v->isObject()) active_ = v->asObject();
        if (const JSONValue* v = state->find("fetched"); v && v->isObject()) {
            fetched_ = v->asObject();
            hasFetched_ = true;
        }
        if (const JSONValue* v = state->find("fetchedIsNew"); v && v->isBool()) fetchedIsNew_ = v->asBool();
        if (const JSONValue* v = state->find("lastFetchMs")) lastFetchMs_ = v->asInt64().value_or(0);
        // A file written before secrets were dropped is rewritten without them.
        const bool droppedActive = dropSecrets(active_);
        // The call on fetched_ stands left of ||, so it runs even when active_ already had entries
        // removed; both maps are filtered before the single save.
        if (dropSecrets(fetched_) || droppedActive) save();
    }
}

RemoteConfig::~RemoteConfig() = default;

QString RemoteConfig::statePath() const { return storageDirectory_ + QStringLiteral("/values.json"); }

void RemoteConfig::save() const {
    JSONValue state = JSONValue::object(
        {{"active", active_}, {"fetchedIsNew", fetchedIsNew_}, {"lastFetchMs", static_cast<long long>(lastFetchMs_)}});
    // Left out until a fetch has succeeded, so that a restart can tell "never fetched" from
    // "fetched and empty".
    if (hasFetched_) state["fetched"] = fetched_;
    if (!Integrations::writeJSONFile(statePath(), state))
        Console::print("Remote configuration: could not save its values in " + storageDirectory_.toStdString());
}

RemoteConfigValue RemoteConfig::configValue(std::string_view key) const {
    if (auto it = active_.find(key); it != active_.end()) return RemoteConfigValue(it->second);
    return {};
}

// fetchedIsNew_ makes this a one-time step per fetch: a second call returns false and does not
// write the file again.
bool RemoteConfig::activate() {
    if (!hasFetched_ || !fetchedIsNew_) return false;
    active_ = fetched_;
    fetchedIsNew_ = false;
    save();
    return true;
}

void RemoteConfig::complete(Completion completion, RemoteConfigFetchStatus status, std::optional<std::string> error) {
    if (!completion) return;
    // Whatever the caller does with the values, it does on the main thread.
    QObject* mainContext = QCoreApplication::instance();
    if (!mainContext) {
        completion(status, std::move(error));
        return;
    }
    // Queued even when already on the main thread, so the completion never runs inside the call
    // that triggered it. The application object is the context, so a queued completion still runs
    // if this client is destroyed meanwhile.
    QMetaObject::invokeMethod(
        mainContext,
        [completion = std::move(completion), status, error = std::move(error)] { completion(status, error); },
        Qt::QueuedConnection);
}

void RemoteConfig::fetchAndActivate(Completion completion) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 intervalMs = static_cast<qint64>(std::max(0.0, settings_.minimumFetchInterval) * 1000);
    // With the default 43200 seconds, values fetched less than 43,200,000 ms ago are reused. A
    // last fetch that lies in the future, after the clock was set back, does not count as recent;
    // otherwise fetching could stop for a long time. An interval of 0 or less always goes to the
    // network. This test precedes the endpoint check, so recent values work without an endpoint.
    if (hasFetched_ && lastFetchMs_ <= now && now - lastFetchMs_ < intervalMs) {
        activate();
        complete(std::move(completion), RemoteConfigFetchStatus::successUsingPreFetchedData, std::nullopt);
        return;
    }
    const QUrl url(QString::fromStdString(options_.endpoint));
    if (options_.endpoint.empty() || !Integrations::isAllowedEndpoint(url)) {
        complete(std::move(completion), RemoteConfigFetchStatus::error,
                 options_.endpoint.empty() ? "Remote configuration: no endpoint configured"
                                           : "Remote configuration: the endpoint is not an https address");
        return;
    }
    QNetworkRequest request = Integrations::jsonRequest(url);
    request.setRawHeader("Accept", "application/json");
    auto* fetch = new Network::Fetch(
        *network_, {.request = request, .method = "GET", .maxBodyBytes = Integrations::kMaxAnswerBytes}, this);
    // With this client as the context, destroying it drops the connection, and the completion is
    // then not called. The lambda is mutable so that it can move the completion on.
    connect(fetch, &Network::Fetch::done, this,
            [this, fetch, completion = std::move(completion)]() mutable { finishFetch(fetch, std::move(completion)); });
}

void RemoteConfig::finishFetch(Network::Fetch* fetch, Completion completion) {
    // Deletion waits for the event loop, so the reference to the result below stays valid
    // throughout this method.
    fetch->deleteLater();
    const Network::Fetch::Result& result = fetch->result();
    // A failed fetch leaves both maps and lastFetchMs_ untouched: reads keep their values and the
    // next call may try again at once.
    if (!result.succeeded()) {
        complete(std::move(completion), RemoteConfigFetchStatus::error,
                 "Remote configuration: fetch failed (" + result.reason() + ")");
        return;
    }
    const QByteArray& bytes = result.body;
    auto body = codec::jsonContainer(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    const JSONValue* entries = body ? body->find("entries") : nullptr;
    const JSONValue* state = body ? body->find("state") : nullptr;
    const std::string stateText = state && state->isString() ? state->asString() : std::string();
    JSONValue::Object values;
    // An "entries" object wins whatever the state says. NO_CHANGE needs an earlier fetch to
    // repeat, and still renews the fetch time below. The two empty states are successes that clear
    // all values.
    if (entries && entries->isObject()) {
        values = entries->asObject();
    } else if (stateText == "NO_CHANGE" && hasFetched_) {
        values = fetched_;
    } else if (stateText == "NO_TEMPLATE" || stateText == "EMPTY_CONFIG") {
        values = {};
    } else {
        complete(std::move(completion), RemoteConfigFetchStatus::error,
                 "Remote configuration: the answer was not a configuration");
        return;
    }
    // Must come before the values reach fetched_, because activate() writes that map to disk.
    dropSecrets(values);
    fetched_ = std::move(values);
    hasFetched_ = true;
    fetchedIsNew_ = true;
    lastFetchMs_ = QDateTime::currentMSecsSinceEpoch();
    // This also saves the new fetch time, so the fields above must be set first; with
    // fetchedIsNew_ just set, it cannot return early.
    activate();
    complete(std::move(completion), RemoteConfigFetchStatus::successFetchedFromRemote, std::nullopt);
}

#include "moc_RemoteConfig.cpp"
