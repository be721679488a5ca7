import QtQuick
import QtQuick.Controls
import Tavlio.Ui

// The body the shared button styles have in common: the label alone, its opacity by the
// style's rule while pressed, and the style's haptic asked for when a press begins.
AbstractButton {
    id: button

    property int style: ButtonStyles.Haptic
    // A Haptics style, or undefined for none.
    property var haptic: undefined

    Accessible.role: Accessible.Button
    Accessible.name: text
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    padding: 0

    contentItem: Label {
        text: button.text
        font: button.font
        color: Colors.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: null

    Binding {
        target: button.contentItem
        property: "opacity"
        value: ButtonStyles.labelOpacity(button.style, button.pressed)
    }
    onPressedChanged: ButtonStyles.pressedChanged(button.haptic, button.pressed)

    // Keyboard focus shows as a ring around the label.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: 6
        color: "transparent"
        border.color: Colors.macAmber
        border.width: 2
        visible: button.visualFocus
    }
}
