#pragma once

// The tracker of every real run: analytics events, identification, person properties, flags,
// sessions and opt-in go to the product-analytics client; the current user and non-fatal
// errors go to the crash-reporting client. Design-time previews and an administrator's
// impersonation are kept out of the analytics data.

#include <functional>
#include <memory>

#include "Config/Process.hpp"
#include "Integrations/CrashReporter.hpp"
#include "Integrations/IdentityService.hpp"
#include "Integrations/ProductAnalytics.hpp"
#include "Tracking/TrackTemplate.hpp"

// What the production tracker reads and starts. The defaults are the application's own; tests
// replace any of them.
struct ProdTrackerEnvironment {
    std::function<Process::Env()> env = &Process::env;
    std::function<Process::Runtime()> runtime = &Process::runtime;
    std::function<bool()> isAppClip = &Process::isAppClip;
    // Sets up the shared analytics client with the given configuration.
    std::function<std::shared_ptr<ProductAnalytics>(ProductAnalyticsConfig)> setupAnalytics;
    // Starts the crash-reporting client and makes it CrashReporting::shared().
    std::function<void(CrashReporterOptions)> startCrashReporting;
    std::function<IdentityService&()> identityService = &Identity::shared;
    std::function<void()> configureRemoteConfig;
    std::function<std::string()> adminOverriddenAuthToken;
    // The set-once person properties of the product-page attribution.
    std::function<JSONValue::Object()> attributionProperties;

    // The application's own environment.
    static ProdTrackerEnvironment standard();
};

class ProdTracker : public TrackTemplate {
public:
    using TrackTemplate::crash;
    using TrackTemplate::identify;
    using TrackTemplate::reloadFlags;
    using TrackTemplate::track;

    // Sets up analytics, then the identity service with remote configuration, then crash
    // reporting, before it returns.
    explicit ProdTracker(ProdTrackerEnvironment environment = ProdTrackerEnvironment::standard());

    void setUserProperties(const JSONValue::Object& properties) override;
    void identify(const std::string& id, const std::optional<std::string>& name,
                  const std::optional<std::string>& email, const std::optional<JSONValue::Object>& properties) override;
    void reset() override;
    void track(Track::TrackObject object, const std::string& action, const TrackProperties& properties,
               const std::optional<JSONValue::Object>& set, const std::optional<JSONValue::Object>& setOnce) override;
    std::optional<std::string> treatment(Track::Experiment experiment) override;
    bool isFeatureEnabled(Track::FeatureFlag flag) override;
    void crash(Track::CrashDomain domain, Track::CrashCode code, const std::string& description,
               const TrackProperties& userInfo) override;
    void flush() override;
    void reloadFlags(std::function<void()> callback) override;
    void startSession() override;
    void endSession() override;
    void setOptIn(bool optIn) override;

    ProductAnalytics* analytics() const { return analytics_.get(); }

private:
    void setupAnalytics();
    void startCrashReporting();
    void configureIdentityService();
    void identifyAnalyticsUser(const std::string& id, const std::optional<std::string>& email,
                               const std::optional<std::string>& name, const JSONValue::Object& properties);
    void setCrashReportingUser(const std::string& id, const std::optional<std::string>& email,
                               const std::optional<std::string>& name, const JSONValue::Object& data);
    // Previews and impersonation drop track, identify and person properties.
    bool skips() const;

    ProdTrackerEnvironment environment_;
    std::shared_ptr<ProductAnalytics> analytics_;
};
