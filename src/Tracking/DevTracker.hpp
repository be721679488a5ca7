#pragma once

// The tracker of development and design-time previews: every call that would reach a service
// prints its name and is dropped.

#include "Tracking/TrackTemplate.hpp"

class DevTracker : public TrackTemplate {
public:
    using TrackTemplate::crash;
    using TrackTemplate::identify;
    using TrackTemplate::reloadFlags;
    using TrackTemplate::track;

    void track(Track::TrackObject object, const std::string& action, const TrackProperties& properties,
               const std::optional<JSONValue::Object>& set, const std::optional<JSONValue::Object>& setOnce) override;
    void identify(const std::string& id, const std::optional<std::string>& name,
                  const std::optional<std::string>& email, const std::optional<JSONValue::Object>& properties) override;
    void setUserProperties(const JSONValue::Object& properties) override;
    std::optional<std::string> treatment(Track::Experiment experiment) override;
    void flush() override;
    // Every flag is on while developing, so gated features show.
    bool isFeatureEnabled(Track::FeatureFlag flag) override;
    void crash(Track::CrashDomain domain, Track::CrashCode code, const std::string& description,
               const TrackProperties& userInfo) override;
    void reset() override;
    // The callback is never called.
    void reloadFlags(std::function<void()> callback) override;
    void endSession() override {}
    void startSession() override {}
    void setOptIn(bool) override {}
};
