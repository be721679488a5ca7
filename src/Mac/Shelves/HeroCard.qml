import QtQuick
import Tavlio.Ui
import Tavlio.Shelves

// For You: 340 x 435, the thumbnail under a darkening gradient, the title, the level and
// length and the completers; the tutor's chip and the tag over the top corners.
Item {
    id: hero
    objectName: "lessonCard"
    // The completers were activated; opener is their control.
    signal completionsRequested(string lessonId, Item opener)
    required property int index
    required property string lessonId
    required property string titleWithNewlines
    required property string title
    required property string subtitle
    required property url thumbnailUrl
    required property bool hasTutor
    required property string tutorName
    required property url tutorPictureUrl
    required property string tutorInitial
    required property string tag
    required property int totalCompletions
    required property string completionsText
    required property var completers

    width: 340
    height: 435
    Accessible.role: Accessible.ListItem
    Accessible.name: title
    // What Left and Right give the focus to in this card.
    readonly property Item focusTarget: heroCompleters

    RemotePicture {
        anchors.fill: parent
        radius: 22
        url: hero.thumbnailUrl
    }
    Rectangle {
        y: parent.height / 2
        width: parent.width
        height: parent.height / 2
        radius: 22
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.75) }
        }
    }
    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 18
        spacing: 8
        Text {
            width: parent.width
            text: hero.titleWithNewlines
            color: "white"
            font.pixelSize: 30
            font.weight: Font.Black
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            lineHeight: 0.95
        }
        Text {
            width: parent.width
            text: hero.subtitle
            color: Colors.secondaryText
            font.pixelSize: 15
            elide: Text.ElideRight
        }
        CompletersStack {
            id: heroCompleters
            onClicked: hero.completionsRequested(hero.lessonId, heroCompleters)
            people: hero.completers
            total: hero.totalCompletions
            text: hero.completionsText
        }
    }
    Rectangle {
        visible: hero.hasTutor
        x: 12
        y: 12
        width: chip.implicitWidth + 16
        height: chip.implicitHeight + 10
        radius: height / 2
        color: Qt.rgba(0.1, 0.1, 0.1, 0.6)
        border.color: Qt.rgba(1, 1, 1, 0.12)
        Row {
            id: chip
            anchors.centerIn: parent
            spacing: 6
            TutorAvatar {
                anchors.verticalCenter: parent.verticalCenter
                url: hero.tutorPictureUrl
                initial: hero.tutorInitial
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: hero.tutorName
                color: "white"
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }
    Rectangle {
        visible: hero.tag !== ""
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 12
        width: tagText.implicitWidth + 16
        height: tagText.implicitHeight + 8
        radius: height / 2
        color: Colors.accent
        Text {
            id: tagText
            anchors.centerIn: parent
            text: hero.tag
            color: "white"
            font.pixelSize: 11
            font.bold: true
        }
    }
}
