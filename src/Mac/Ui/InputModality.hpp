#pragma once

// Which kind of input the person used last: the keyboard, or a pointer (mouse, touch, pen). A
// focus ring shows only while the keyboard leads, as the desktop's own controls do: focus that
// a screen gives itself after a click is not announced with a ring.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

class InputModality : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool keyboard READ keyboard NOTIFY keyboardChanged)

public:
    // The one instance, watching the application's input from its creation on.
    static InputModality& shared();
    static InputModality* create(QQmlEngine*, QJSEngine*);

    bool keyboard() const { return keyboard_; }

signals:
    void keyboardChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InputModality();
    void setKeyboard(bool value);
    bool keyboard_ = false;
};
