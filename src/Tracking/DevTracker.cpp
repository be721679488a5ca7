/*
 * Implements the tracker interface by printing the name of the operation and dropping its
 * arguments. Nothing is stored between calls, so no order of calls matters. Operations that must
 * answer return a fixed value.
 */
#include "Tracking/DevTracker.hpp"

#include "Foundation/Console.hpp"

namespace {
// Receives only the operation's name, so ids, emails and properties passed to the tracker are not
// printed.
void ignored(std::string_view operation) { Console::print("Development: Ignored event: " + std::string(operation)); }
}  // namespace

void DevTracker::track(Track::TrackObject, const std::string&, const TrackProperties&,
                       const std::optional<JSONValue::Object>&, const std::optional<JSONValue::Object>&) {
    ignored("track(_:_:properties:set:setOnce:)");
}

void DevTracker::identify(const std::string&, const std::optional<std::string>&, const std::optional<std::string>&,
                          const std::optional<JSONValue::Object>&) {
    ignored("identify(id:name:email:properties:)");
}

void DevTracker::setUserProperties(const JSONValue::Object&) { ignored("setUserProperties(properties:)"); }

// Returning no variant leaves callers on the same path as ProdTracker when its flag value is not
// text.
std::optional<std::string> DevTracker::treatment(Track::Experiment) {
    ignored("treatment(forExp:)");
    return std::nullopt;
}

void DevTracker::flush() { ignored("flush()"); }

bool DevTracker::isFeatureEnabled(Track::FeatureFlag) {
    ignored("isFeatureEnabled(_:)");
    return true;
}

void DevTracker::crash(Track::CrashDomain, Track::CrashCode, const std::string&, const TrackProperties&) {
    ignored("crash(domain:code:description:userInfo:)");
}

void DevTracker::reset() { ignored("reset()"); }

void DevTracker::reloadFlags(std::function<void()>) { ignored("reloadFlags(callback:)"); }
