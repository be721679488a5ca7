#pragma once

// The tracker interface every analytics event, identification, flag read and non-fatal error
// report goes through. Callers reach it through Track::shared() anew for every call.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Foundation/JSONValue.hpp"
#include "Tracking/Track.hpp"

// A property dictionary whose values may be absent: absent values are dropped before sending.
using TrackProperties = std::map<std::string, std::optional<JSONValue>, std::less<>>;

class TrackTemplate {
public:
    virtual ~TrackTemplate() = default;

    virtual void track(Track::TrackObject object, const std::string& action, const TrackProperties& properties,
                       const std::optional<JSONValue::Object>& set,
                       const std::optional<JSONValue::Object>& setOnce) = 0;
    virtual void identify(const std::string& id, const std::optional<std::string>& name,
                          const std::optional<std::string>& email,
                          const std::optional<JSONValue::Object>& properties) = 0;
    virtual void setUserProperties(const JSONValue::Object& properties) = 0;
    virtual std::optional<std::string> treatment(Track::Experiment experiment) = 0;
    virtual bool isFeatureEnabled(Track::FeatureFlag flag) = 0;
    virtual void reset() = 0;
    virtual void flush() = 0;
    virtual void reloadFlags(std::function<void()> callback) = 0;
    virtual void endSession() = 0;
    virtual void startSession() = 0;
    virtual void crash(Track::CrashDomain domain, Track::CrashCode code, const std::string& description,
                       const TrackProperties& userInfo) = 0;
    virtual void setOptIn(bool optIn) = 0;

    // Convenience forms: omitted trailing arguments are empty properties and absent values.
    void track(Track::TrackObject object, const std::string& action, const TrackProperties& properties = {}) {
        track(object, action, properties, std::nullopt, std::nullopt);
    }
    void identify(const std::string& id, const std::optional<std::string>& name = std::nullopt,
                  const std::optional<std::string>& email = std::nullopt) {
        identify(id, name, email, std::nullopt);
    }
    void reloadFlags() { reloadFlags(std::function<void()>()); }
    void crash(Track::CrashDomain domain, Track::CrashCode code = Track::CrashCode::standard,
               const std::string& description = {}) {
        crash(domain, code, description, TrackProperties{});
    }
};
