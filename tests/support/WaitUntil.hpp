#pragma once

// Turns the event loop until a condition holds or the time is up; the clients under test
// answer through queued signals and network replies, never synchronously.

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "Codec/Codec.hpp"
#include "service/ServiceDouble.hpp"

namespace testing_support {

// Between checks the thread sleeps in the event dispatcher, woken by the next event or by a tick
// whose interval doubles from 1 ms to 32 ms: a wait for work on another thread or in another
// process (decoding the demo feed, a reply from the program under test) then costs no processor,
// where polling every millisecond took a core from the very work it waited for. A condition that
// an event makes true is still seen at once.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    QTimer tick;
    int interval = 1;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (interval < 32) tick.start(interval *= 2);
    });
    tick.start(interval);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// How long a test waits for something that needs the whole demo feed (2,500 lessons, 40 MB)
// decoded: a few seconds alone in a sanitizer build, but half a minute and more when the suite's
// other processes load every core of a slower machine. Only a failing test waits this long.
inline constexpr int kWholeFeedMs = 120000;
// The same for the demo at 100 lessons (fixtures/small), which decodes in well under a second.
inline constexpr int kSmallFeedMs = 30000;

// Lets queued work run for a while (to show that nothing is sent).
inline void settle(int ms = 150) {
    waitUntil([] { return false; }, ms);
}

inline JSONValue jsonBody(const ServiceDouble::Request& request) {
    return codec::parseJSON(std::string_view(request.body.constData(), static_cast<std::size_t>(request.body.size())));
}

}  // namespace testing_support
