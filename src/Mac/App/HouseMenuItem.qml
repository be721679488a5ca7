import QtQuick
import QtQuick.Controls
import Tavlio.Ui

// A menu entry in the house's style: its text on the surface, an amber wash when highlighted,
// round corners inside the menu's own.
MenuItem {
    id: menuItem
    implicitHeight: 30
    Accessible.name: text

    contentItem: Item {
        implicitWidth: title.implicitWidth + 40
        Label {
            id: title
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: menuItem.text
            color: menuItem.enabled ? Colors.text : Colors.secondaryText
            font.pixelSize: 13
        }
    }
    background: Rectangle {
        x: 4
        width: menuItem.width - 8
        radius: 6
        color: menuItem.highlighted ? Qt.rgba(0xE0 / 255, 0xA2 / 255, 0x3C / 255, 0.22) : "transparent"
    }
}
