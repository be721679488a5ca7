/*
 * Calls to track and identify are copied into two public vectors in call order, while the other
 * overrides do nothing, or answer with no treatment and a disabled feature. A scope object hands
 * such a tracker to Track::setShared, lets the test read its records through the arrow operator,
 * and passes null to Track::setShared when it ends.
 */
#pragma once

// A tracker that keeps every call: installed as Track::shared() by tests of code that raises
// events through the shared tracker.

#include <vector>

#include "Tracking/TrackTemplate.hpp"

class RecordingTracker : public TrackTemplate {
public:
    struct Event {
        Track::TrackObject object;
        std::string action;
        TrackProperties properties;
        // Kept optional so that a test can tell an argument that was not given from an empty
        // object.
        std::optional<JSONValue::Object> set;
        std::optional<JSONValue::Object> setOnce;
    };

    void track(Track::TrackObject object, const std::string& action, const TrackProperties& properties,
               const std::optional<JSONValue::Object>& set, const std::optional<JSONValue::Object>& setOnce) override {
        events.push_back({object, action, properties, set, setOnce});
    }
    void identify(const std::string& id, const std::optional<std::string>& name,
                  const std::optional<std::string>& email,
                  const std::optional<JSONValue::Object>& properties) override {
        identified.push_back({id, name, email, properties});
    }
    void setUserProperties(const JSONValue::Object&) override {}
    std::optional<std::string> treatment(Track::Experiment) override { return std::nullopt; }
    bool isFeatureEnabled(Track::FeatureFlag) override { return false; }
    void reset() override {}
    void flush() override {}
    void reloadFlags(std::function<void()>) override {}
    void endSession() override {}
    void startSession() override {}
    void crash(Track::CrashDomain, Track::CrashCode, const std::string&, const TrackProperties&) override {}
    void setOptIn(bool) override {}

    struct Identification {
        std::string id;
        std::optional<std::string> name;
        std::optional<std::string> email;
        std::optional<JSONValue::Object> properties;
    };

    std::vector<Event> events;
    std::vector<Identification> identified;
};

// Installs a recording tracker as Track::shared() for the lifetime of the object.
class ScopedRecordingTracker {
public:
    ScopedRecordingTracker() {
        auto tracker = std::make_unique<RecordingTracker>();
        // Taken before the move, since tracker cannot be relied on to hold the object afterwards.
        // The pointer does not own the tracker, so it is usable only while the installed one
        // lives.
        recorder_ = tracker.get();
        Track::setShared(std::move(tracker));
    }
    // Passes null instead of the tracker that was there before, so an inner scope does not bring
    // back the recorder of an outer one.
    ~ScopedRecordingTracker() { Track::setShared(nullptr); }
    RecordingTracker* operator->() { return recorder_; }

private:
    RecordingTracker* recorder_;
};

#include "support/ConsoleCapture.hpp"
