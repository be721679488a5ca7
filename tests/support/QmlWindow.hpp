#pragma once

// Loads a window written in QML against the app shell's modules and waits until it is shown
// (offscreen in tests), for tests that press, drag and look at what a person would see.

#include <memory>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "Mac/App/TavlioMacApp.hpp"
#include "support/WaitUntil.hpp"

namespace testing_support {

struct QmlWindow {
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QString error;

    // The application's style and palette come first: the style cannot change once any QML has
    // used the controls, whichever test of the process loads them first.
    QmlWindow() {
        TavlioMacApp::prepareInterface();
        TavlioMacApp::prepareEngine(engine);
    }

    // True once the window is created and exposed; error says why not.
    bool load(const QByteArray& qml) {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!window) {
            error = component.errorString();
            return false;
        }
        return waitUntil([&] { return window->isExposed(); });
    }
};

}  // namespace testing_support
