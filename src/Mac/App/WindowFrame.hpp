#pragma once

// Where a window opens: the frame a person left it at, kept in the user defaults across launches.

#include <optional>

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickWindow;
class UserDefaults;

namespace WindowFrame {

// The key of the saved frame, spelled outside the shared catalogue: only the desktop has windows.
inline constexpr const char* kDefaultsKey = "macWindowFrame";

// The saved frame ("x", "y", "width", "height"), or none when nothing usable is stored.
std::optional<QRect> saved(const UserDefaults& defaults);
void save(UserDefaults& defaults, const QRect& frame);

// The frame to open at: the saved one on the screen that shows most of it (the first screen when
// none shows any of it), made no larger than that screen nor smaller than minimum, and moved as
// little as needed to lie on it. None when nothing was saved: the window keeps its default size.
std::optional<QRect> restored(const std::optional<QRect>& saved, const QList<QRect>& screens, const QSize& minimum);

// The frame of a window opened from the one whose frame (title bar and borders included) is
// opener, on the screen that shows most of it: a step down and to the right, where both title
// bars show, or, when that step would leave the screen's area, at the area's top-left, as
// desktops cascade. Where a window of open (the app's other windows) or the opener stands
// within a step of that place both ways, the cascade goes on from there until it finds a place
// clear of them all, within the area; the window is made smaller only where no place of its
// size is clear. No larger than the area nor smaller than minimum.
inline constexpr int kCascadeStep = 28;
QRect cascaded(const QRect& opener, const QList<QRect>& screens, const QSize& minimum,
               const QList<QRect>& open = {});

// The areas of the screens that windows may take.
QList<QRect> screenAreas();

}  // namespace WindowFrame

// For QML: each window asks to have its frame restored and remembered.
class WindowFrames : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static WindowFrames* create(QQmlEngine*, QJSEngine*);

    // Moves window to the saved frame, then saves its frame whenever it moves or is resized
    // (shortly after the last change, so a drag writes the file once) and when it closes.
    Q_INVOKABLE void manage(QQuickWindow* window);

private:
    WindowFrames() = default;
};
