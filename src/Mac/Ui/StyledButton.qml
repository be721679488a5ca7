import QtQuick
import QtQuick.Controls
import Tavlio.Ui

// The one button of the interface: every control that acts is one of these, so that Space and
// Return press whichever has the focus and its ring shows alike. It draws its label, or the
// items placed inside it instead, the label's opacity by the style's rule while pressed, and asks
// for the style's haptic when a press begins. A press fires when released on the button; on a
// scroll-cancel button a drag of eight points first takes the press away.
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
    // The pointer's shape over the button.
    property int cursorShape: Qt.ArrowCursor
    readonly property bool pressed: tap.pressed || keyHeld
    readonly property alias hovered: hover.hovered
    // What the button shows instead of its label.
    default property alias face: faceArea.data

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

    onPressedChanged: ButtonStyles.pressedChanged(button.haptic, button.pressed)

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

    // Its own pieces listed here: the items placed inside a button go to its face.
    data: [
        Label {
            id: label
            anchors.fill: parent
            visible: faceArea.children.length === 0
            text: button.text
            font: button.font
            color: Colors.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            opacity: ButtonStyles.labelOpacity(button.style, button.pressed)
        },
        Item {
            id: faceArea
            anchors.fill: parent
        },
        TapHandler {
            id: tap
            gesturePolicy: button.style === ButtonStyles.ScrollCancel ? TapHandler.DragThreshold
                                                                      : TapHandler.ReleaseWithinBounds
            dragThreshold: ButtonStyles.dragCancelDistance
            onTapped: button.clicked()
        },
        HoverHandler {
            id: hover
            cursorShape: button.cursorShape
        },
        FocusRing {
            cornerRadius: button.cornerRadius
        }
    ]
}
