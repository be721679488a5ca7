import QtQuick
import QtQuick.Controls
import Tavlio.Ui

// The body the shared button styles have in common: the label alone, its opacity by the
// style's rule while pressed, and the style's haptic asked for when a press begins. A press
// fires when released on the button; on a scroll-cancel button a drag of eight points first
// takes the press away. Space and Return press it from the keyboard.
Item {
    id: button

    property string text
    property font font
    property int style: ButtonStyles.Haptic
    // A Haptics style, or undefined for none.
    property var haptic: undefined
    // The corner of the shape the button draws (a pill gives height / 2); the focus ring
    // follows it, its own margin further out.
    property real cornerRadius: 3
    readonly property bool pressed: tap.pressed || keyHeld

    property bool keyHeld: false

    signal clicked()

    // The label; the styles change nothing but its opacity.
    readonly property alias contentItem: label

    // The item claims no mouse press of its own, so the tap handler alone decides; clicking
    // does not take the keyboard focus, as on the desktop's own buttons.
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.focusable: true
    Accessible.onPressAction: button.clicked()
    activeFocusOnTab: true
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Label {
        id: label
        anchors.fill: parent
        text: button.text
        font: button.font
        color: Colors.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: ButtonStyles.labelOpacity(button.style, button.pressed)
    }

    onPressedChanged: ButtonStyles.pressedChanged(button.haptic, button.pressed)

    TapHandler {
        id: tap
        gesturePolicy: button.style === ButtonStyles.ScrollCancel ? TapHandler.DragThreshold
                                                                  : TapHandler.ReleaseWithinBounds
        dragThreshold: ButtonStyles.dragCancelDistance
        onTapped: button.clicked()
    }

    function isActivationKey(key) {
        return key === Qt.Key_Space || key === Qt.Key_Return || key === Qt.Key_Enter
    }
    Keys.onPressed: (event) => {
        if (isActivationKey(event.key) && !event.isAutoRepeat) {
            button.keyHeld = true
            event.accepted = true
        }
    }
    Keys.onReleased: (event) => {
        if (isActivationKey(event.key) && !event.isAutoRepeat && button.keyHeld) {
            button.keyHeld = false
            event.accepted = true
            button.clicked()
        }
    }

    // Keyboard focus shows as a ring around the label; focus a click led to shows none.
    Rectangle {
        objectName: "focusRing"
        readonly property real margin: 3
        anchors.fill: parent
        anchors.margins: -margin
        radius: button.cornerRadius + margin
        color: "transparent"
        border.color: Colors.macAmber
        border.width: 2
        visible: button.activeFocus && InputModality.keyboard
    }
}
