import QtQuick
import Tavlio.Ui

// Keyboard focus on the item it is placed in shows as this ring around the item, its own margin
// further out than the item's corner; focus that a click led to shows none.
Rectangle {
    objectName: "focusRing"
    // The corner of the shape the item draws.
    property real cornerRadius: 3
    readonly property real margin: 3

    anchors.fill: parent
    anchors.margins: -margin
    radius: cornerRadius + margin
    color: "transparent"
    border.color: Colors.macAmber
    border.width: 2
    visible: parent !== null && parent.activeFocus && InputModality.keyboard
}
