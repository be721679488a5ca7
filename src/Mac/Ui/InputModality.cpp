/*
 * Watches every event the application delivers on its main thread and keeps one flag that says
 * whether a key or a pointer was pressed last.
 */
#include "Mac/Ui/InputModality.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlEngine>

#include "Foundation/Observable.hpp"

InputModality& InputModality::shared() {
    static InputModality* const modality = new InputModality();
    return *modality;
}

InputModality* InputModality::create(QQmlEngine*, QJSEngine*) {
    InputModality* modality = &shared();
    QQmlEngine::setObjectOwnership(modality, QQmlEngine::CppOwnership);
    return modality;
}

InputModality::InputModality() {
    // The instance is built once, so the first use must come after the application exists;
    // otherwise no filter is installed and the flag stays false.
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

bool InputModality::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: setKeyboard(true); break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress: setKeyboard(false); break;
        default: break;
    }
    // The base class answers false, so events are only observed and still reach their targets.
    return QObject::eventFilter(watched, event);
}

void InputModality::setKeyboard(bool value) {
    setIfChanged(this, keyboard_, value, &InputModality::keyboardChanged);
}

#include "moc_InputModality.cpp"
