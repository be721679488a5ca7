#include "Mac/App/WindowFrame.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include "Config/UserDefaults.hpp"

namespace WindowFrame {

std::optional<QRect> saved(const UserDefaults& defaults) {
    const auto values = defaults.dictionary<int>(kDefaultsKey);
    if (!values) return std::nullopt;
    const auto at = [&](const char* name) -> std::optional<int> {
        auto found = values->find(name);
        if (found == values->end()) return std::nullopt;
        return found->second;
    };
    const auto x = at("x"), y = at("y"), width = at("width"), height = at("height");
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    return QRect(*x, *y, *width, *height);
}

void save(UserDefaults& defaults, const QRect& frame) {
    if (!frame.isValid()) return;
    const std::map<std::string, int> values{
        {"x", frame.x()}, {"y", frame.y()}, {"width", frame.width()}, {"height", frame.height()}};
    if (defaults.dictionary<int>(kDefaultsKey) == values) return;
    defaults.set(kDefaultsKey, values);
}

namespace {

// The screen that shows the largest part of frame; the first one when none shows any of it.
QRect screenShowing(const QRect& frame, const QList<QRect>& screens) {
    QRect screen = screens.front();
    qint64 shown = 0;
    for (const QRect& candidate : screens) {
        const QRect part = candidate.intersected(frame);
        const qint64 area = part.isEmpty() ? 0 : qint64(part.width()) * part.height();
        if (area > shown) {
            shown = area;
            screen = candidate;
        }
    }
    return screen;
}

// size, made no larger than room nor smaller than minimum.
QSize fitted(const QSize& size, const QSize& room, const QSize& minimum) {
    return {std::max(minimum.width(), std::min(size.width(), room.width())),
            std::max(minimum.height(), std::min(size.height(), room.height()))};
}

}  // namespace

std::optional<QRect> restored(const std::optional<QRect>& saved, const QList<QRect>& screens, const QSize& minimum) {
    if (!saved || saved->isEmpty()) return std::nullopt;
    if (screens.isEmpty()) return saved;
    const QRect screen = screenShowing(*saved, screens);
    const QSize size = fitted(saved->size(), screen.size(), minimum);
    // On the screen where it fits; where it cannot, its top left corner stays on the screen,
    // so the title bar can still be reached.
    const int x = std::max(screen.left(), std::min(saved->x(), screen.x() + screen.width() - size.width()));
    const int y = std::max(screen.top(), std::min(saved->y(), screen.y() + screen.height() - size.height()));
    return QRect(QPoint(x, y), size);
}

namespace {

// The first place cascading offers a window opened from opener: a step on, or the top-left of
// the screen's area where the step would leave it.
QRect firstStep(const QRect& opener, const QRect& screen, const QSize& minimum) {
    const QPoint step(kCascadeStep, kCascadeStep);
    const QSize size = fitted(opener.size(), screen.size(), minimum);
    const QRect next(opener.topLeft() + step, size);
    if (screen.contains(next)) return next;
    // The step would leave the screen: the cascade starts again at its top-left. A window that
    // opened over its opener would look like a command that did nothing, so an opener standing
    // there already (within a step) gets a window a step on from it, made smaller to stay on
    // the screen.
    const QPoint fromCorner = opener.topLeft() - screen.topLeft();
    if (std::abs(fromCorner.x()) >= kCascadeStep || std::abs(fromCorner.y()) >= kCascadeStep)
        return QRect(screen.topLeft(), size);
    const QPoint stepped = next.topLeft();
    const QSize room(screen.x() + screen.width() - stepped.x(), screen.y() + screen.height() - stepped.y());
    return QRect(stepped, fitted(size, room, minimum));
}

// Title bars less than a step apart both ways read as one window: a new one there would look
// like a command that did nothing.
bool over(const QPoint& a, const QPoint& b) {
    return std::abs(a.x() - b.x()) < kCascadeStep && std::abs(a.y() - b.y()) < kCascadeStep;
}

}  // namespace

QRect cascaded(const QRect& opener, const QList<QRect>& screens, const QSize& minimum, const QList<QRect>& open) {
    const QPoint step(kCascadeStep, kCascadeStep);
    const auto free = [&](const QPoint& at) {
        return !over(at, opener.topLeft()) &&
               std::none_of(open.begin(), open.end(), [&](const QRect& window) { return over(at, window.topLeft()); });
    };
    if (screens.isEmpty()) {
        // No area to keep to: on down the diagonal, where each window stands in the way of two
        // places at most.
        QRect next = opener.translated(step);
        for (qsizetype tries = 0; tries <= 2 * open.size() + 2 && !free(next.topLeft()); ++tries) next.translate(step);
        return next;
    }
    const QRect screen = screenShowing(opener, screens);
    const QRect first = firstStep(opener, screen, minimum);
    if (free(first.topLeft())) return first;

    // Taken: the cascade goes on a step at a time from there, then in runs down from the area's
    // top edge, each a step further right, then from its left edge, each a step further down.
    // Top-left corners stay where the window, made as small as it may be, still lies on the
    // area; on an area smaller than that, in its top-left quarter, so most of it stays in view.
    const QSize size = fitted(opener.size(), screen.size(), minimum);
    const QSize least = minimum.boundedTo(screen.size());
    const QRect corners(screen.topLeft(), QSize(std::max(screen.width() - least.width(), screen.width() / 2) + 1,
                                                 std::max(screen.height() - least.height(), screen.height() / 2) + 1));
    std::vector<QPoint> places;
    const auto run = [&](QPoint at) {
        for (; corners.contains(at); at += step) places.push_back(at);
    };
    run(first.topLeft() + step);
    for (QPoint start = screen.topLeft(); corners.contains(start); start.rx() += kCascadeStep) run(start);
    for (QPoint start = screen.topLeft() + QPoint(0, kCascadeStep); corners.contains(start); start.ry() += kCascadeStep)
        run(start);

    // A free place where the window keeps its size; else one where it is made smaller, no
    // smaller than minimum; else, with every place taken, the first one offered.
    for (const QPoint& at : places)
        if (free(at) && screen.contains(QRect(at, size))) return QRect(at, size);
    for (const QPoint& at : places)
        if (free(at)) {
            const QSize room(screen.x() + screen.width() - at.x(), screen.y() + screen.height() - at.y());
            return QRect(at, fitted(size, room, minimum));
        }
    return first;
}

QList<QRect> screenAreas() {
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
    return areas;
}

}  // namespace WindowFrame

WindowFrames* WindowFrames::create(QQmlEngine*, QJSEngine*) {
    static auto* frames = new WindowFrames();
    QQmlEngine::setObjectOwnership(frames, QQmlEngine::CppOwnership);
    return frames;
}

void WindowFrames::manage(QQuickWindow* window) {
    if (!window) return;
    if (const auto frame = WindowFrame::restored(WindowFrame::saved(UserDefaults::standard()),
                                                 WindowFrame::screenAreas(), window->minimumSize()))
        window->setGeometry(*frame);

    // The last frame the window had while it was neither minimised, maximised nor full screen:
    // the one to open at next time. Saved shortly after the last change, so a drag writes the
    // file once, and at once when the window closes or the application quits.
    auto* pending = new QTimer(window);
    pending->setSingleShot(true);
    pending->setInterval(400);
    auto last = std::make_shared<std::optional<QRect>>();
    const QPointer<QQuickWindow> watched(window);
    const auto changed = [watched, pending, last] {
        if (!watched || watched->visibility() != QWindow::Windowed) return;
        *last = watched->geometry();
        pending->start();
    };
    const auto saveNow = [pending, last] {
        pending->stop();
        if (*last) WindowFrame::save(UserDefaults::standard(), **last);
    };
    connect(pending, &QTimer::timeout, window, saveNow);
    connect(window, &QWindow::xChanged, pending, changed);
    connect(window, &QWindow::yChanged, pending, changed);
    connect(window, &QWindow::widthChanged, pending, changed);
    connect(window, &QWindow::heightChanged, pending, changed);
    // A window that closes is hidden.
    connect(window, &QWindow::visibleChanged, pending, [saveNow](bool visible) {
        if (!visible) saveNow();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, pending, saveNow);
}

#include "moc_WindowFrame.cpp"
