import QtQuick
import Tavlio.Ui
import Tavlio.Shelves

// The completers of a lesson: up to three overlapping avatars, the count and a chevron, in
// one button; nothing at all for a lesson nobody has completed.
StyledButton {
    id: completers
    objectName: "completersButton"
    property var people: []
    property int total: 0
    // The count's text; its digits stand out from the words round them.
    readonly property string digits: String(total)
    readonly property int digitsAt: text.indexOf(digits)

    visible: total >= 1
    implicitWidth: faceRow.implicitWidth
    implicitHeight: 25
    cursorShape: Qt.PointingHandCursor

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: 6
        color: completers.pressed ? Qt.rgba(1, 1, 1, 0.18) : completers.hovered ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
    }
    Row {
        id: faceRow
        height: parent.height
        spacing: 8
        Row {
            spacing: -10
            visible: completers.people.length > 0
            anchors.verticalCenter: parent.verticalCenter
            Repeater {
                model: completers.people
                RemotePicture {
                    required property var modelData
                    required property int index
                    width: 25
                    height: 25
                    cache: RemotePicture.Secondary
                    radius: width / 2
                    fill: "#252525"
                    ring: "#1effffff"
                    z: 3 - index
                    url: modelData.url
                    name: modelData.name
                }
            }
        }
        Row {
            spacing: 4
            anchors.verticalCenter: parent.verticalCenter
            Row {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    anchors.baseline: countText.baseline
                    text: completers.digitsAt < 0 ? completers.text : completers.text.slice(0, completers.digitsAt)
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 14
                }
                Text {
                    id: countText
                    text: completers.digitsAt < 0 ? "" : completers.digits
                    color: Colors.accent
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Text {
                    anchors.baseline: countText.baseline
                    text: completers.digitsAt < 0 ? "" : completers.text.slice(completers.digitsAt + completers.digits.length)
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 14
                }
            }
            ShelfSymbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: ShelfSymbol.ChevronRight
                width: 6
                height: 10
                opacity: 0.7
            }
        }
    }
}
