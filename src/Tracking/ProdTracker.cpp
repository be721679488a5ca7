/*
 * Builds the analytics, identity and crash-reporting clients in the constructor, then forwards
 * tracker calls to them. The environment's functions supply run facts and start the services, and
 * they are asked again on each call that needs them, so a changed override token takes effect at
 * once. Analytics may be missing, so each use of that client is guarded. Event and identity data
 * pass the skip test first, whereas flags, sessions, opt-in and reset do not, and crash() has its
 * own conditions.
 */
#include "Tracking/ProdTracker.hpp"

#include <any>

#include "Config/AgentDebugLogger.hpp"
#include "Config/Constants.hpp"
#include "Config/Version.hpp"
#include "Foundation/Console.hpp"
#include "Integrations/IntegrationSupport.hpp"
#include "Integrations/ReportedError.hpp"
#include "Tracking/AdminOverride.hpp"
#include "Tracking/CustomProductPageAttribution.hpp"
#include "Tracking/RemoteConfigKeys.hpp"

namespace {

// The key under which an error's user information carries its description.
constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";

// These names serve the console line only; the captured error carries the codec's raw values
// instead.
std::string caseName(Track::CrashDomain domain) { return domain == Track::CrashDomain::app ? "app" : "notification"; }

std::string caseName(Track::CrashCode) { return "standard"; }

// Drops absent values: {"a": 1, "b": absent} becomes {"a": 1}, where withAbsentAsNull() would give
// {"a": 1, "b": null}. Analytics events use this form and error reports the other.
JSONValue::Object presentValues(const TrackProperties& properties) {
    JSONValue::Object out;
    for (const auto& [key, value] : properties)
        if (value) out.insert_or_assign(key, *value);
    return out;
}

// Absent values stay visible as null: the report keeps the caller's keys.
JSONValue::Object withAbsentAsNull(const TrackProperties& properties) {
    JSONValue::Object out;
    for (const auto& [key, value] : properties) out.insert_or_assign(key, value.value_or(JSONValue()));
    return out;
}

}  // namespace

// Fills in the functions that have no default in the struct; env, runtime, isAppClip and
// identityService keep theirs. A hand-built environment must supply at least setupAnalytics and
// startCrashReporting, because the constructor calls both without checking, and calling an empty
// std::function throws.
ProdTrackerEnvironment ProdTrackerEnvironment::standard() {
    ProdTrackerEnvironment environment;
    environment.setupAnalytics = [](ProductAnalyticsConfig config) {
        auto client = std::make_shared<ProductAnalytics>(std::move(config));
        // The client is made the shared one before it is returned, so the tracker and users of the
        // shared client work on the same object.
        ProductAnalytics::setShared(client);
        return client;
    };
    environment.startCrashReporting = [](CrashReporterOptions options) { CrashReporter::start(std::move(options)); };
    // The leading :: is needed: inside this struct the plain name would find the member of the
    // same name, not the free function.
    environment.configureRemoteConfig = [] { ::configureRemoteConfig(); };
    environment.adminOverriddenAuthToken = &AdminOverride::currentToken;
    environment.attributionProperties = [] { return CustomProductPageAttribution::shared().identifyProperties(); };
    return environment;
}

// The environment is moved into its member first, since all three set-up steps read it.
ProdTracker::ProdTracker(ProdTrackerEnvironment environment) : environment_(std::move(environment)) {
    setupAnalytics();
    configureIdentityService();
    startCrashReporting();
}

// ---------------------------------------------------------------------------------------------
// Set-up.

void ProdTracker::setupAnalytics() {
    // Read once, so the API key and the registered "env" property describe the same environment.
    const Process::Env env = environment_.env();
    ProductAnalyticsConfig config;
    config.apiKey = Constants::analyticsApiKey(env);
    config.host = Integrations::endpointSettings().analyticsHost;
    config.captureApplicationLifecycleEvents = true;
    config.captureScreenViews = false;
    config.preloadFeatureFlags = true;
    config.appGroupIdentifier = Constants::appGroupId();
    config.appVersion = Version::current();
    analytics_ = environment_.setupAnalytics(std::move(config));
    // A null client is accepted: set-up of the other services continues, and later analytics calls
    // do nothing or return their fallback.
    if (!analytics_) return;
    analytics_->reloadFeatureFlags();
    analytics_->registerProperties({{"isAppClip", environment_.isAppClip()},
                                    {"env", std::string(rawValue(env))},
                                    {"runtime", std::string(rawValue(environment_.runtime()))},
                                    {"version", Version::current()}});
}

void ProdTracker::configureIdentityService() {
    // An app clip leaves here before the identity service is even obtained. It also skips the
    // remote configuration at the end, so this path starts no fetch there and configuration reads
    // stay on the compiled-in defaults.
    if (environment_.isAppClip()) return;
    IdentityService& identity = environment_.identityService();

    const IdentityConfigurationFile file = identity.configurationFile();
    const std::string bundleId = Constants::bundleIdentifier();
    // Logged before configure(), so the state of the configuration file is on record whatever the
    // call below does. Missing values appear as the text "nil".
    AgentDebugLogger::log("H1_H2", "ProdTracker.cpp:93", "identity service configure preflight",
                          {{"bundleId", bundleId.empty() ? std::string("nil") : bundleId},
                           {"runtime", std::string(rawValue(environment_.runtime()))},
                           {"env", std::string(rawValue(environment_.env()))},
                           {"googlePlistExists", file.exists},
                           {"googleProjectId", file.projectId.value_or("nil")},
                           {"googleBundleId", file.bundleId.value_or("nil")},
                           {"googleAppId", file.googleAppId.value_or("nil")}});

    // Set before configure() so that the level already applies while the service configures
    // itself.
    identity.setLoggerLevel(3);
    identity.configure();
    if (auto options = identity.defaultAppOptions())
        AgentDebugLogger::log("H3", "ProdTracker.cpp:112", "identity service configured app options",
                              {{"projectId", options->projectId.value_or("nil")},
                               {"googleAppId", options->googleAppId.value_or("nil")},
                               {"bundleId", options->bundleId.value_or("nil")},
                               {"gcmSenderId", options->gcmSenderId.value_or("nil")}});

    // May be left empty in a replaced environment, which then runs without a remote fetch.
    if (environment_.configureRemoteConfig) environment_.configureRemoteConfig();
}

void ProdTracker::startCrashReporting() {
    CrashReporterOptions options;
    options.dsn = Integrations::effectiveCrashReportingDsn(Constants::crashReportingDsn());
    options.sendDefaultPii = true;
    options.diagnosticLevel = CrashLevel::warning;
    // Every environment other than dev is reported as "production".
    options.environment = environment_.env() == Process::Env::dev ? "development" : "production";
    options.tracesSampleRate = 0.1;
    options.release = Constants::bundleIdentifier() + "@" + Version::current();
    environment_.startCrashReporting(std::move(options));
}

// ---------------------------------------------------------------------------------------------
// Operations.

bool ProdTracker::skips() const {
    // Previews are decided first, so the override token is not read there. An environment without
    // a token function counts as having no override.
    if (environment_.runtime() == Process::Runtime::previews) return true;
    return environment_.adminOverriddenAuthToken && !environment_.adminOverriddenAuthToken().empty();
}

void ProdTracker::track(Track::TrackObject object, const std::string& action, const TrackProperties& properties,
                        const std::optional<JSONValue::Object>& set, const std::optional<JSONValue::Object>& setOnce) {
    if (skips() || !analytics_) return;
    // The event name is the object's raw value, a hyphen and the action, so renaming either part
    // starts a different event in the analytics data.
    const std::string event = std::string(codec::rawValue(object)) + "-" + action;
    JSONValue::Object sent = presentValues(properties);
    // Written after the caller's properties, so a caller's own "env" is replaced.
    sent.insert_or_assign("env", std::string(rawValue(environment_.env())));
    // The two are exclusive: when both are given, only set is sent and setOnce is ignored. An
    // empty but present set still counts as given.
    if (set) sent.insert_or_assign("$set", *set);
    else if (setOnce) sent.insert_or_assign("$set_once", *setOnce);
    analytics_->capture(event, std::move(sent));
}

void ProdTracker::identify(const std::string& id, const std::optional<std::string>& name,
                           const std::optional<std::string>& email,
                           const std::optional<JSONValue::Object>& properties) {
    if (skips()) return;
    // Both services receive the same base properties; absent ones become an empty object. The
    // crash-reporting user is set even when there is no analytics client.
    const JSONValue::Object base = properties.value_or(JSONValue::Object{});
    identifyAnalyticsUser(id, email, name, base);
    setCrashReportingUser(id, email, name, base);
}

// Takes email before name, the reverse of identify(). Both are optional strings, so the compiler
// would not notice a swap.
void ProdTracker::identifyAnalyticsUser(const std::string& id, const std::optional<std::string>& email,
                                        const std::optional<std::string>& name, const JSONValue::Object& properties) {
    if (!analytics_) return;
    JSONValue::Object set = properties;
    // The explicit arguments win over "email" and "name" entries in the properties; an absent
    // argument leaves such an entry as it was.
    if (email) set.insert_or_assign("email", *email);
    if (name) set.insert_or_assign("name", *name);
    // Fetched at each identification, so a product page opened since the last one is included. An
    // empty result is passed as nullopt, not as an empty object.
    JSONValue::Object attribution =
        environment_.attributionProperties ? environment_.attributionProperties() : JSONValue::Object{};
    analytics_->identify(id, std::move(set),
                         attribution.empty() ? std::nullopt : std::optional<JSONValue::Object>(std::move(attribution)));
}

void ProdTracker::setCrashReportingUser(const std::string& id, const std::optional<std::string>& email,
                                        const std::optional<std::string>& name, const JSONValue::Object& data) {
    CrashReporting::shared().setUser(CrashUser{id, email, name, data});
}

void ProdTracker::setUserProperties(const JSONValue::Object& properties) {
    if (skips() || !analytics_) return;
    // The event carries no properties of its own; the person properties go in the separate third
    // argument.
    analytics_->capture("setUserProperties", {}, properties);
}

std::optional<std::string> ProdTracker::treatment(Track::Experiment experiment) {
    if (!analytics_) return std::nullopt;
    // A flag can hold something other than text, such as a Boolean. Only a text value names a
    // variant; the rest read as no treatment.
    auto value = analytics_->featureFlag(codec::rawValue(experiment));
    if (value && value->isString()) return value->asString();
    return std::nullopt;
}

bool ProdTracker::isFeatureEnabled(Track::FeatureFlag flag) {
    // Without a client every flag reads as off, the opposite of DevTracker.
    return analytics_ && analytics_->isFeatureEnabled(codec::rawValue(flag));
}

// Not subject to skips(), so the user is also cleared during previews and impersonation. Both
// services must forget the user, or later crash reports would still carry the previous one.
void ProdTracker::reset() {
    if (analytics_) analytics_->reset();
    CrashReporting::shared().setUser(std::nullopt);
}

void ProdTracker::flush() {
    if (analytics_) analytics_->flush();
}

void ProdTracker::reloadFlags(std::function<void()> callback) {
    if (!analytics_) return;
    analytics_->reloadFeatureFlags([callback = std::move(callback)] {
        // The callback may be empty, and calling an empty std::function would throw.
        if (callback) callback();
    });
}

void ProdTracker::startSession() {
    if (analytics_) analytics_->startSession();
}

void ProdTracker::endSession() {
    if (analytics_) analytics_->endSession();
}

void ProdTracker::setOptIn(bool optIn) {
    if (!analytics_) return;
    if (optIn) analytics_->optIn();
    else analytics_->optOut();
}

void ProdTracker::crash(Track::CrashDomain domain, Track::CrashCode code, const std::string& description,
                        const TrackProperties& userInfo) {
    // Differs from skips(): development runs and app clips are excluded as well, while an
    // administrator's impersonation does not hold back error reports.
    if (environment_.runtime() == Process::Runtime::previews || environment_.env() == Process::Env::dev ||
        environment_.isAppClip())
        return;
    JSONValue::Object details = withAbsentAsNull(userInfo);
    // Added after the caller's keys, so the description argument wins over an entry already under
    // this key. The console line prints userInfo without it, having shown the description already.
    details.insert_or_assign(kLocalizedDescriptionKey, description);
    // The console line never shows the value of a secret-named member.
    Console::print("non fatal error " + caseName(domain) + " " + caseName(code) + " " + description + " " +
                   JSONValue(withAbsentAsNull(userInfo)).redactingSecrets().serialized());
    CrashReporting::shared().captureError(
        ReportedError(std::string(codec::rawValue(domain)), static_cast<long>(codec::rawValue(code)), description,
                      std::move(details)),
        {});
}
