import QtQuick
import QtQuick.Controls
import Tavlio.Ui
import Tavlio.Completions

// One learner of the completions sheet: the avatar, the name (with a star on the signed-in
// user's own row) and the sections done, the notice of a completion hidden from others, and
// the answer: a recording as a play control (with the written answer beside it when there is
// one), else the written answer. Below every row but the last, a divider.
Item {
    id: row

    required property int index
    required property string name
    required property string userId
    required property url profilePictureUrl
    required property string writtenAnswer
    required property url audioUrl
    required property bool hasAnswer
    required property bool isSelf
    required property bool isHiddenFromOthers
    required property var sectionIcons
    required property bool isLast
    required property bool isPlaying
    property LessonCompletionsListVM sheetModel

    readonly property bool hasRecording: audioUrl.toString() !== ""

    objectName: "completionRow" + index
    // The divider is one device pixel (half a point on a double-density screen); rows of whole
    // pixels keep every divider on a pixel row of its own, where it is drawn.
    readonly property real dividerHeight: isLast ? 0 : 1 / Math.max(1, Screen.devicePixelRatio)
    implicitHeight: Math.ceil(content.implicitHeight + 5 * 2 + 10 * 2) + dividerHeight
    height: implicitHeight

    Accessible.role: Accessible.ListItem
    Accessible.name: name

    Row {
        id: content
        x: 20
        y: 10 + 5
        width: row.width - 40
        spacing: 12

        RemotePicture {
            id: avatar
            objectName: "avatar"
            width: 42
            height: 42
            cache: RemotePicture.Secondary
            radius: width / 2
            fill: "#252525"
            ring: "#1effffff"
            url: row.profilePictureUrl
            name: row.name
            y: row.hasAnswer ? 0 : Math.max(0, (column.implicitHeight - height) / 2)
            Accessible.role: Accessible.Graphic
            Accessible.name: row.name
        }

        Column {
            id: column
            width: content.width - avatar.width - content.spacing
            spacing: 4
            y: row.hasAnswer ? 0 : Math.max(0, (avatar.height - implicitHeight) / 2)

            Item {
                id: nameLine
                width: parent.width
                height: Math.max(nameText.implicitHeight, 17)

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    width: Math.min(implicitWidth, nameLine.width - icons.width - 8)
                    clip: true

                    Text {
                        id: nameText
                        objectName: "name"
                        text: row.name
                        color: "white"
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, nameLine.width - icons.width - 8 - (star.visible ? star.width + 8 : 0))
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Image {
                        id: star
                        objectName: "selfStar"
                        visible: row.isSelf
                        width: 13
                        height: 13
                        anchors.verticalCenter: parent.verticalCenter
                        source: "image://icon/star-fill?color=" + encodeURIComponent(Colors.accent.toString())
                        sourceSize: Qt.size(26, 26)
                        Accessible.role: Accessible.Graphic
                        Accessible.name: qsTr("You")
                    }
                }

                Row {
                    id: icons
                    objectName: "sectionIcons"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6

                    Repeater {
                        model: row.sectionIcons
                        delegate: Image {
                            required property string modelData
                            objectName: "sectionIcon-" + modelData
                            width: 17
                            height: 17
                            fillMode: Image.PreserveAspectFit
                            source: "image://icon/" + modelData + "?color=%23ffffff"
                            sourceSize: Qt.size(34, 34)
                            opacity: 0.55
                            Accessible.role: Accessible.Graphic
                            Accessible.name: modelData
                        }
                    }
                }
            }

            Text {
                objectName: "hiddenNotice"
                visible: row.isHiddenFromOthers
                width: parent.width
                text: qsTr("Your completion won't be shown to others as the tutor")
                color: Qt.rgba(1, 1, 1, 0.5)
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }

            Text {
                objectName: "writtenAnswer"
                visible: row.writtenAnswer !== "" && !row.hasRecording
                width: parent.width
                text: row.writtenAnswer
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }

            // The whole width of the column plays or stops the recording.
            StyledButton {
                id: playControl
                objectName: "playControl"
                visible: row.hasRecording
                width: parent.width
                implicitHeight: Math.max(playText.visible ? playText.implicitHeight : 0, 22)
                cursorShape: Qt.PointingHandCursor
                Accessible.name: (row.isPlaying ? qsTr("Stop the answer of %1") : qsTr("Play the answer of %1")).arg(row.name)
                onClicked: row.sheetModel.toggle(row.index)

                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: 6
                    color: playControl.pressed ? Qt.rgba(1, 1, 1, 0.12)
                                               : playControl.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                }
                Text {
                    id: playText
                    objectName: "playControlText"
                    visible: row.writtenAnswer !== ""
                    width: visible ? Math.min(implicitWidth, playControl.width - 22 - 8) : 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.writtenAnswer
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                }
                CompletionPlayIndicator {
                    objectName: "playIndicator"
                    x: playText.visible ? playText.width + 8 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    url: row.audioUrl
                    playing: row.isPlaying
                    sheetModel: row.sheetModel
                }
            }
        }
    }

    Rectangle {
        objectName: "divider"
        visible: !row.isLast
        x: 15
        width: row.width - 15
        height: row.dividerHeight
        anchors.bottom: parent.bottom
        color: Qt.rgba(1, 1, 1, 0.1)
    }
}
