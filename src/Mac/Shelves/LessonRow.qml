import QtQuick
import Tavlio.Ui
import Tavlio.Shelves

// New Releases: the 138-point thumbnail (with a checkmark when completed), the tutor, the
// title, the length and the completers; at most 700 wide.
Item {
    id: lessonRow
    objectName: "lessonCard"
    // The completers were activated; opener is their control.
    signal completionsRequested(string lessonId, Item opener)
    required property string lessonId
    required property string title
    required property string lengthLabel
    required property url thumbnailUrl
    required property bool isCompleted
    required property bool hasTutor
    required property string tutorName
    required property url tutorPictureUrl
    required property string tutorInitial
    required property int totalCompletions
    required property string completionsText
    required property var completers

    width: Math.min(ListView.view ? ListView.view.width : 700, 700)
    height: 138
    Accessible.role: Accessible.ListItem
    Accessible.name: title

    RemotePicture {
        id: rowThumb
        width: 138
        height: 138
        radius: 16
        url: lessonRow.thumbnailUrl
    }
    ShelfSymbol {
        objectName: "completedMark"
        visible: lessonRow.isCompleted
        x: 8
        y: rowThumb.height - 8 - height
        width: 24
        height: 24
        symbol: ShelfSymbol.CheckmarkCircle
        color: Colors.accent
    }
    Column {
        anchors.left: rowThumb.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Row {
            visible: lessonRow.hasTutor
            spacing: 6
            TutorAvatar {
                anchors.verticalCenter: parent.verticalCenter
                url: lessonRow.tutorPictureUrl
                initial: lessonRow.tutorInitial
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: lessonRow.tutorName
                color: Colors.secondaryText
                font.pixelSize: 15
            }
        }
        Text {
            width: parent.width
            text: lessonRow.title
            color: "white"
            font.pixelSize: 22
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            text: lessonRow.lengthLabel
            color: Colors.secondaryText
            font.pixelSize: 15
        }
        CompletersStack {
            id: rowCompleters
            onClicked: lessonRow.completionsRequested(lessonRow.lessonId, rowCompleters)
            people: lessonRow.completers
            total: lessonRow.totalCompletions
            text: lessonRow.completionsText
        }
    }
}
