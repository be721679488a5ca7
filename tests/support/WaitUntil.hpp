#pragma once

// Turns the event loop until a condition holds or the time is up; the clients under test
// answer through queued signals and network replies, never synchronously.

#include <chrono>
#include <functional>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>

#include "Codec/Codec.hpp"
#include "service/ServiceDouble.hpp"

namespace testing_support {

inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Lets queued work run for a while (to show that nothing is sent).
inline void settle(int ms = 150) {
    waitUntil([] { return false; }, ms);
}

inline JSONValue jsonBody(const ServiceDouble::Request& request) {
    return codec::parseJSON(std::string_view(request.body.constData(), static_cast<std::size_t>(request.body.size())));
}

}  // namespace testing_support
