import QtQuick
import Tavlio.Ui

// Recent: a 175-point tile, the thumbnail under a gradient and the title. The tile has no
// control and takes no focus, so Tab does not stop on it: the keyboard scrolls the row with its
// arrows.
Item {
    id: tile
    objectName: "lessonCard"
    required property int index
    required property string lessonId
    required property string title
    required property url thumbnailUrl

    width: 175
    height: 175
    Accessible.role: Accessible.ListItem
    Accessible.name: title

    RemotePicture {
        anchors.fill: parent
        radius: 16
        url: tile.thumbnailUrl
    }
    Rectangle {
        y: parent.height / 2
        width: parent.width
        height: parent.height / 2
        radius: 16
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
        }
    }
    Text {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        text: tile.title
        color: "white"
        font.pixelSize: 15
        font.bold: true
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
