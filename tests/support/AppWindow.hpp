#pragma once

// The application's own window, opened as a launch opens it: the interface prepared, Main.qml
// loaded into the engine, and the window shown. Null when it did not load or never showed.

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

#include "Mac/App/TavlioMacApp.hpp"
#include "support/WaitUntil.hpp"

namespace testing_support {

inline QQuickWindow* openAppWindow(QQmlApplicationEngine& engine) {
    TavlioMacApp::prepareInterface();
    TavlioMacApp::prepareEngine(engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavlio/App/Main.qml")));
    if (engine.rootObjects().isEmpty()) return nullptr;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window || !waitUntil([&] { return window->isExposed(); })) return nullptr;
    return window;
}

}  // namespace testing_support
