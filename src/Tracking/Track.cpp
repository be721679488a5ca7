/*
 * Keeps the process's tracker in a function-local static that starts as a DevTracker on first use.
 * Installing another destroys the old one, so a reference from shared() must not be kept across a
 * swap.
 */
#include "Tracking/Track.hpp"

#include "Tracking/DevTracker.hpp"
#include "Tracking/ProdTracker.hpp"

namespace {
std::unique_ptr<TrackTemplate>& holder() {
    static std::unique_ptr<TrackTemplate> tracker = std::make_unique<DevTracker>();
    return tracker;
}
}  // namespace

TrackTemplate& Track::shared() { return *holder(); }

void Track::setShared(std::unique_ptr<TrackTemplate> tracker) {
    // Null installs a fresh DevTracker, so shared() has something to dereference.
    holder() = tracker ? std::move(tracker) : std::make_unique<DevTracker>();
}

void Track::useProductionTracker() { useProductionTracker(ProdTrackerEnvironment::standard()); }

void Track::useProductionTracker(const ProdTrackerEnvironment& environment) {
    holder();  // the development tracker exists first, and is released by the swap
    setShared(std::make_unique<ProdTracker>(environment));
}

void Track::installForLaunch() {
    if (Process::runtime() != Process::Runtime::previews) useProductionTracker();
}

// Enumerators count from 0: three is 2, giving 3.
std::int64_t count(Track::Treatment::POONumberOfInvites value) { return static_cast<std::int64_t>(value) + 1; }
