/*
 * Turns errors and messages into JSON events, writes them to files and sends the files one at a
 * time. captureError and captureMessage build the core of an event and pass it to capture, which
 * adds scope, breadcrumbs and user, limits the size, calls spool and queues sendSpooled on the
 * client's thread. sendSpooled posts the oldest file; finishSend then deletes or keeps it and
 * decides whether to go on. The mutex guards the breadcrumbs, the user and the spool sequence,
 * which capturing threads share, while inFlight_ belongs to the sending steps.
 */
#include "Integrations/CrashReporter.hpp"

#include "Config/AtomicFile.hpp"
#include "Config/Fetch.hpp"

#include <algorithm>
#include <typeinfo>

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include "Codec/Codable.hpp"
#include "Codec/Diagnostics.hpp"
#include "Foundation/Console.hpp"
#include "Integrations/IntegrationSupport.hpp"
#include "Integrations/ReportedError.hpp"

namespace {

constexpr const char* kClientName = "tavlio.desktop";
constexpr const char* kClientVersion = "1.0";

// Strings are checked for registered secrets and for JSON bodies with secret members, and cut
// to an excerpt; members whose key names a secret are replaced whole.
JSONValue scrub(const JSONValue& value) {
    if (value.isString()) return JSONValue(codec::diagnostics::redactedText(value.asString()));
    if (value.isArray()) {
        JSONValue::Array copy;
        for (const auto& element : value.asArray()) copy.push_back(scrub(element));
        return JSONValue(std::move(copy));
    }
    if (value.isObject()) {
        JSONValue::Object copy;
        for (const auto& [key, member] : value.asObject())
            copy.emplace(key, JSONValue::keyNamesSecret(key) ? JSONValue("<redacted>") : scrub(member));
        return JSONValue(std::move(copy));
    }
    // Numbers, booleans and null pass unchanged. Under a secret-named key they do not get this
    // far, because the object branch has already replaced them.
    return value;
}

JSONValue::Object scrub(const JSONValue::Object& object) { return scrub(JSONValue(object)).asObject(); }

// A Breadcrumb has no time of its own, so the caller supplies one. Empty messages and data are
// left out rather than sent as empty members.
JSONValue breadcrumbJSON(const Breadcrumb& crumb, const std::string& timestamp) {
    JSONValue::Object out{
        {"timestamp", timestamp}, {"level", std::string(crashLevelName(crumb.level))}, {"category", crumb.category}};
    if (!crumb.message.empty()) out.emplace("message", codec::diagnostics::redactedText(crumb.message));
    if (!crumb.data.empty()) out.emplace("data", scrub(crumb.data));
    return JSONValue(std::move(out));
}

// Id128 gives 32 hex digits without braces or hyphens. sendSpooled relies on that when it splits a
// file name at its hyphens to get the id back.
std::string newEventId() { return QUuid::createUuid().toString(QUuid::Id128).toStdString(); }

// The text an error is reported with. A decoding error that quotes a corrupt value under a
// secret-named member (an unreadable date, an unknown case) is reported without its words.
std::string reportedDescription(const std::exception& error) {
    // Only the kind of error and the coding path are kept here, since the usual description would
    // quote the value itself.
    if (const auto* decoding = dynamic_cast<const DecodingError*>(&error);
        decoding && codec::diagnostics::quotesSecretValue(*decoding))
        return std::string(decoding->kindName()) + " at " + codec::diagnostics::codingPathText(error) + ": <redacted>";
    return codec::diagnostics::redactedText(describeError(error));
}

// The smallest size an event may be given: room for its excerpts and its frame.
constexpr std::size_t kMinimumEventBytes = 64 * 1024;

}  // namespace

// Example: the path "/team/42/" loses its last slash, the project id is "42", the prefix is
// "/team" and the envelope path becomes "/team/api/42/envelope/". Text that is empty, not an
// allowed endpoint, or without a user name or project id gives nothing, and the client then only
// spools.
std::optional<CrashReportingDsn> CrashReportingDsn::parse(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!Integrations::isAllowedEndpoint(url) || url.userName().isEmpty()) return std::nullopt;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    const auto slash = path.lastIndexOf(QLatin1Char('/'));
    // With no slash left lastIndexOf gives -1, so mid(0) takes the whole path; for a bare "/" that
    // is empty and the DSN is rejected.
    const QString projectId = path.mid(slash + 1);
    if (projectId.isEmpty()) return std::nullopt;
    // For "/42" the slash is at 0 and the prefix stays empty, which gives "/api/42/envelope/"
    // without a doubled slash.
    const QString prefix = slash > 0 ? path.left(slash) : QString();

    QUrl envelope;
    envelope.setScheme(url.scheme());
    envelope.setHost(url.host());
    // port() is -1 when the DSN names none, and setPort(-1) leaves the scheme's default in force.
    envelope.setPort(url.port());
    envelope.setPath(prefix + QStringLiteral("/api/") + projectId + QStringLiteral("/envelope/"));
    return CrashReportingDsn{envelope, url.userName().toStdString(), projectId.toStdString()};
}

// The client gets no parent, so the shared pointers alone own it. Call this on a thread that runs
// an event loop: the retry timer and the queued sends run on the thread that created the object.
std::shared_ptr<CrashReporter> CrashReporter::start(CrashReporterOptions options) {
    auto client = std::make_shared<CrashReporter>(std::move(options));
    CrashReporting::install(client);
    return client;
}

CrashReporter::CrashReporter(CrashReporterOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), dsn_(CrashReportingDsn::parse(options_.dsn)) {
    // Out-of-range options are raised to the nearest usable value: -5 breadcrumbs become 0, which
    // turns them off, and an event limit of 1000 bytes becomes 65536.
    if (options_.maxBreadcrumbs < 0) options_.maxBreadcrumbs = 0;
    // At least one file must be allowed, or spool would delete the event it has just written.
    if (options_.maxSpooledEvents < 1) options_.maxSpooledEvents = 1;
    options_.maxEventBytes = std::max(options_.maxEventBytes, kMinimumEventBytes);
    spoolDirectory_ =
        options_.spoolDirectory.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/crash-reports")
            : options_.spoolDirectory;
    QDir().mkpath(spoolDirectory_);
    network_ = Integrations::makeNetworkAccess(this);
    // A missing or unusable DSN is not an error: events are still spooled, and a later run with a
    // usable DSN can send them.
    if (!dsn_) note(CrashLevel::warning, "no usable DSN configured; reports are kept on this device only");
    if (options_.retryIntervalMs > 0) {
        retryTimer_.setInterval(options_.retryIntervalMs);
        connect(&retryTimer_, &QTimer::timeout, this, &CrashReporter::sendSpooled);
        retryTimer_.start();
    }
    // Reports spooled by an earlier run go out as soon as the event loop turns.
    if (spooledCount() > 0) QTimer::singleShot(0, this, &CrashReporter::sendSpooled);
}

// A running transfer is deleted here, while the members are still alive, instead of later with the
// other children in the QObject destructor. With nothing in flight the pointer is null and the
// delete does nothing.
CrashReporter::~CrashReporter() {
    delete inFlight_;
}

void CrashReporter::note(CrashLevel level, const std::string& text) const {
    // The comparison relies on CrashLevel being declared from least to most severe. At the default
    // of warning, the debug note about each sent event is not printed.
    if (level >= options_.diagnosticLevel) Console::print("Crash reporting: " + text);
}

void CrashReporter::addBreadcrumb(Breadcrumb breadcrumb) {
    std::lock_guard lock(mutex_);
    if (options_.maxBreadcrumbs == 0) return;
    // Added at the back and trimmed from the front, so with a limit of 100 the 101st breadcrumb
    // pushes out the oldest.
    breadcrumbs_.push_back(std::move(breadcrumb));
    while (breadcrumbs_.size() > static_cast<std::size_t>(options_.maxBreadcrumbs)) breadcrumbs_.pop_front();
}

// The user goes into each event captured from now on; nullopt clears it, and later events then
// have no user part.
void CrashReporter::setUser(std::optional<CrashUser> user) {
    std::lock_guard lock(mutex_);
    user_ = std::move(user);
}

std::optional<CrashUser> CrashReporter::user() const {
    std::lock_guard lock(mutex_);
    // Returned as a copy made under the lock, since another thread may replace the user right
    // afterwards.
    return user_;
}

std::size_t CrashReporter::breadcrumbCount() const {
    std::lock_guard lock(mutex_);
    return breadcrumbs_.size();
}

// Reports the error under its unqualified type name unless it is an Error with a domain, which
// then takes that place. An Error with domain "BrowserErrorDomain" and code 1, for instance, gets
// that domain as type and module, with the code under contexts.error.
std::string CrashReporter::captureError(const std::exception& error, const ScopeCallback& scope) {
    std::string type = codec::demangledUnqualifiedName(typeid(error).name());
    JSONValue::Object exception{{"value", reportedDescription(error)}};
    JSONValue::Object event;
    if (const auto* own = dynamic_cast<const Error*>(&error)) {
        JSONValue::Object userInfo;
        // The ReportedError details are put in after the error's own user info, so they win where
        // both have the same key. The merged map is scrubbed as a whole below.
        for (const auto& [key, value] : own->userInfo()) userInfo.insert_or_assign(key, value);
        if (const auto* reported = dynamic_cast<const ReportedError*>(own))
            for (const auto& [key, value] : reported->details()) userInfo.insert_or_assign(key, value);
        if (!own->domain().empty()) {
            type = own->domain();
            exception.emplace("module", own->domain());
        }
        event.emplace("contexts", JSONValue::object({{"error", JSONValue::object({{"domain", own->domain()},
                                                                                  {"code", own->code()},
                                                                                  {"user_info", scrub(userInfo)}})}}));
    }
    exception.emplace("type", type);
    exception.emplace("mechanism", JSONValue::object({{"type", "generic"}, {"handled", true}}));
    event.emplace("exception", JSONValue::object({{"values", JSONValue::array({JSONValue(std::move(exception))})}}));
    return capture(JSONValue(std::move(event)), scope, CrashLevel::error);
}

std::string CrashReporter::captureMessage(const std::string& message, const ScopeCallback& scope) {
    // The text is redacted here because capture does not look into the parts its callers have
    // already built.
    JSONValue::Object event{{"message", JSONValue::object({{"formatted", codec::diagnostics::redactedText(message)}})}};
    return capture(JSONValue(std::move(event)), scope, CrashLevel::info);
}

// Completes an event, spools it and returns its id. The id is returned even when the write to disk
// fails, which spool only prints to the console.
std::string CrashReporter::capture(JSONValue event, const ScopeCallback& callback, CrashLevel defaultLevel) {
    CrashScope scope;
    // The callback runs before the mutex is taken, so it may add breadcrumbs or set the user
    // itself without a deadlock.
    if (callback) callback(scope);

    const std::string eventId = newEventId();
    const std::string now = Integrations::isoTimestampNow();
    // body refers into event, so what is set or erased through it shows up when event is
    // serialized below.
    auto& body = event.asObject();
    body.insert_or_assign("event_id", eventId);
    body.insert_or_assign("timestamp", now);
    body.insert_or_assign("platform", "native");
    // A level set by the callback wins; otherwise errors are reported as error and messages as
    // info.
    body.insert_or_assign("level", std::string(crashLevelName(scope.level().value_or(defaultLevel))));
    body.insert_or_assign("environment", options_.environment);
    if (!options_.release.empty()) body.insert_or_assign("release", options_.release);
    body.insert_or_assign("sdk", JSONValue::object({{"name", kClientName}, {"version", kClientVersion}}));
    // captureError may already have put an "error" context here, so the system data is added
    // beside it instead of replacing the whole part.
    JSONValue& contexts = body["contexts"];
    contexts["os"] = JSONValue::object({{"name", QSysInfo::productType().toStdString()},
                                        {"version", QSysInfo::productVersion().toStdString()},
                                        {"kernel_version", QSysInfo::kernelVersion().toStdString()}});

    JSONValue::Object tags;
    // The callback may have put anything into tags and extras, so both are checked by key name
    // first and by content second.
    for (const auto& [key, value] : scope.tags())
        tags.insert_or_assign(
            key, JSONValue::keyNamesSecret(key) ? std::string("<redacted>") : codec::diagnostics::redactedText(value));
    if (!tags.empty()) body.insert_or_assign("tags", JSONValue(std::move(tags)));
    JSONValue::Object extra;
    for (const auto& [key, value] : scope.extras())
        extra.insert_or_assign(key, JSONValue::keyNamesSecret(key) ? JSONValue("<redacted>") : scrub(value));
    if (!extra.empty()) body.insert_or_assign("extra", JSONValue(std::move(extra)));

    {
        // This lock must end with the block: spool takes the same mutex further down, and
        // std::mutex cannot be locked twice by one thread.
        std::lock_guard lock(mutex_);
        if (!breadcrumbs_.empty()) {
            JSONValue::Array values;
            for (const auto& crumb : breadcrumbs_) values.push_back(breadcrumbJSON(crumb, now));
            body.insert_or_assign("breadcrumbs", JSONValue::object({{"values", JSONValue(std::move(values))}}));
        }
        if (user_) {
            JSONValue::Object user{{"id", user_->userId}};
            // The id and the scrubbed data are sent in either case; email, name and address need
            // sendDefaultPii.
            if (options_.sendDefaultPii) {
                if (user_->email) user.emplace("email", *user_->email);
                if (user_->name) user.emplace("username", *user_->name);
                user.emplace("ip_address", "{{auto}}");
            }
            if (!user_->data.empty()) user.emplace("data", scrub(user_->data));
            body.insert_or_assign("user", JSONValue(std::move(user)));
        }
    }

    std::string payload = event.serialized();
    if (payload.size() > options_.maxEventBytes) {
        // Each text is an excerpt already; an event still too large (many extras, long
        // breadcrumbs) sheds whole parts, those that matter least for telling what happened first.
        const std::size_t fullSize = payload.size();
        std::string dropped;
        // Parts the event does not have are skipped and not listed as dropped.
        for (const char* part : {"breadcrumbs", "extra", "user", "tags", "contexts"}) {
            if (!body.erase(part)) continue;
            dropped += dropped.empty() ? part : std::string(", ") + part;
            // The 256 bytes leave room for the note added below. With a limit of 262144, an event
            // cut to 261888 bytes stops the loop, while one of 261900 loses the next part as well.
            if (event.serialized().size() + 256 <= options_.maxEventBytes) break;
        }
        // If the extras were dropped too, this creates the part again with the note as its only
        // member.
        body["extra"]["report_truncated"] = "the event was " + std::to_string(fullSize) + " bytes; dropped " + dropped;
        payload = event.serialized();
    }
    JSONValue header = JSONValue::object({{"event_id", eventId}, {"sent_at", now}});
    if (dsn_) header["dsn"] = options_.dsn;
    // The length must be that of the final payload in bytes, so this header is built after any
    // shortening.
    const JSONValue item = JSONValue::object(
        {{"type", "event"}, {"length", static_cast<long long>(payload.size())}, {"content_type", "application/json"}});
    const std::string envelope = header.serialized() + "\n" + item.serialized() + "\n" + payload + "\n";
    spool(eventId, QByteArray::fromStdString(envelope));

    // Sending happens on the client's own thread; a capture from elsewhere never waits for it.
    QMetaObject::invokeMethod(this, &CrashReporter::sendSpooled, Qt::QueuedConnection);
    return eventId;
}

// Writes one envelope and then trims the directory, all under the mutex, so captures on several
// threads take distinct sequence numbers.
void CrashReporter::spool(const std::string& eventId, const QByteArray& envelope) {
    std::lock_guard lock(mutex_);
    // The sequence keeps events in capture order within one millisecond.
    const QString name = QStringLiteral("%1-%2-%3.envelope")
                             .arg(QDateTime::currentMSecsSinceEpoch(), 13, 10, QLatin1Char('0'))
                             .arg(++spoolSequence_, 6, 10, QLatin1Char('0'))
                             .arg(QString::fromStdString(eventId));
    if (!AtomicFile::write(spoolDirectory_ + QLatin1Char('/') + name, envelope))
        Console::print("Crash reporting: could not spool an event in " + spoolDirectory_.toStdString());
    QDir dir(spoolDirectory_);
    // Both numbers in the name are padded with zeros, so sorting by name is sorting by age. With
    // 52 files and a limit of 50, the two oldest are removed unsent.
    QStringList files = dir.entryList({QStringLiteral("*.envelope")}, QDir::Files, QDir::Name);
    while (files.size() > options_.maxSpooledEvents) {
        dir.remove(files.takeFirst());
    }
}

// Counts the files instead of keeping a tally, so events left by earlier runs are included.
int CrashReporter::spooledCount() const {
    return static_cast<int>(QDir(spoolDirectory_).entryList({QStringLiteral("*.envelope")}, QDir::Files).size());
}

void CrashReporter::sendSpooled() {
    // One transfer at a time: the file stays in place until its answer arrives, so a timer tick or
    // a new capture would otherwise send the same event again.
    if (inFlight_) return;
    QStringList files = QDir(spoolDirectory_).entryList({QStringLiteral("*.envelope")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) return;
    if (!dsn_) {
        // The timer and each capture come through here, so the flag limits this note to one per
        // run.
        if (!warnedNoDsn_) {
            warnedNoDsn_ = true;
            note(CrashLevel::warning, std::to_string(files.size()) + " reports kept; no DSN configured");
        }
        return;
    }
    const QString path = spoolDirectory_ + QLatin1Char('/') + files.first();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray envelope = file.readAll();
    file.close();
    // The name reads time-sequence-id.envelope: the first call takes what follows the second
    // hyphen, the second call cuts the extension.
    const QString eventId = files.first().section(QLatin1Char('-'), 2).section(QLatin1Char('.'), 0, 0);

    QNetworkRequest request = Integrations::jsonRequest(dsn_->envelopeUrl, "application/x-sentry-envelope");
    request.setRawHeader("X-Sentry-Auth", QByteArray("Sentry sentry_version=7, sentry_client=") + kClientName + "/" +
                                              kClientVersion +
                                              ", sentry_key=" + QByteArray::fromStdString(dsn_->publicKey));
    // Whether the event was taken is all its answer says: it ends at its headers.
    auto* fetch = new Network::Fetch(*network_, {.request = request, .method = "POST", .body = envelope}, this);
    inFlight_ = fetch;
    connect(fetch, &Network::Fetch::done, this, [this, fetch, path, eventId] { finishSend(fetch, path, eventId); });
}

void CrashReporter::finishSend(Network::Fetch* fetch, QString path, QString eventId) {
    // Deletion waits for the event loop, so the result can still be read below.
    fetch->deleteLater();
    // Cleared before anything else can call sendSpooled, which returns at once while this is set.
    inFlight_ = nullptr;
    const Network::Fetch::Result& result = fetch->result();
    const int status = result.status;
    const bool delivered = result.succeeded();
    // An event the service refuses as invalid would be refused forever; throttling, server
    // faults and failed connections keep it for a later try.
    const bool refused = result.failure.empty() && status >= 400 && status < 500 && status != 408 && status != 429;
    if (delivered || refused) QFile::remove(path);
    if (delivered) {
        note(CrashLevel::debug, "sent event " + eventId.toStdString());
        emit eventSent(eventId);
        // Goes straight on to the next oldest file, so a backlog drains without waiting for the
        // timer.
        sendSpooled();
        return;
    }
    const std::string reason = result.reason();
    note(CrashLevel::warning, refused ? "the service refused event " + eventId.toStdString() + " (" + reason + ")"
                                      : "sending failed (" + reason + "); the report stays spooled");
    emit sendFailed(QString::fromStdString(reason));
    // A refused event is gone, so the next one gets its turn. After any other failure the chain
    // stops here, and the next timer tick or capture starts it again.
    if (refused) sendSpooled();
}

#include "moc_CrashReporter.cpp"
