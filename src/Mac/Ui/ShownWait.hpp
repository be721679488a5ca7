#pragma once

// A wait that a person starts again (a Retry) and that fails at once would show nothing of
// itself: the screen would stay as it was, and the person could not tell that it had tried. Such
// a wait keeps its waiting state on screen for at least kLeast before its failure shows. The time
// counts from the first turn of the event loop after the wait began, when the window can first
// draw it: a thread kept busy until then drew none of it. A success is never held.
//
// Header only: the session store, whose library does not link this folder's, uses it too.

#include <chrono>
#include <memory>

#include <QElapsedTimer>
#include <QTimer>
#include <qcoro6/qcoro/qcorotask.h>
#include <qcoro6/qcoro/qcorotimer.h>

class ShownWait {
public:
    static constexpr std::chrono::milliseconds kLeast{400};

    // A wait that is not held: held() resumes at once.
    ShownWait() = default;

    // A wait that begins now, on the calling thread's event loop.
    static ShownWait beginning() {
        ShownWait wait;
        wait.shown_ = std::make_shared<QElapsedTimer>();
        QTimer::singleShot(0, [shown = wait.shown_] { shown->start(); });
        return wait;
    }

    // Resumes once the wait has been in view for kLeast: at once when it has been, or is not held.
    QCoro::Task<void> held() const {
        const std::shared_ptr<QElapsedTimer> shown = shown_;
        if (!shown) co_return;
        QTimer rest;
        rest.setSingleShot(true);
        rest.setTimerType(Qt::PreciseTimer);  // a coarse one may end up to 5% early
        // An answer that came before the window could draw the wait at all waits for that first.
        while (!shown->isValid()) {
            rest.start(0);
            co_await rest;
        }
        const std::chrono::milliseconds inView(shown->elapsed());
        if (inView >= kLeast) co_return;
        rest.start(kLeast - inView);
        co_await rest;
    }

private:
    std::shared_ptr<QElapsedTimer> shown_;
};
