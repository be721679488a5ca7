#pragma once

// Runs a coroutine to completion on a nested event loop and hands back its result or rethrows
// its exception, so tests can call asynchronous code in a straight line.

#include <exception>
#include <optional>
#include <type_traits>

#include <QEventLoop>
#include <QTimer>
#include <qcoro6/qcoro/qcorotask.h>

namespace testing_support {

template <class T>
T await(QCoro::Task<T> task, int timeoutMs = 15000) {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Stored> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result.emplace(true);
            } else {
                result.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        // A timer owned here is unregistered on return; a fire-and-forget single shot would
        // stay registered for its whole interval and slow every later timer operation.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(timeoutMs);
        loop.exec();
    }
    if (!done) std::terminate();  // a hung coroutine would leave dangling frames: stop loudly
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace testing_support
