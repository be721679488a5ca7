import QtQuick
import QtQuick.Controls
import Tavlio.Ui
import Tavlio.Completions

// The completions sheet of one lesson: its title, the number of completions and the learners
// who completed it, each with the sections they did, their written answer and a play control
// for their recorded answer. 440 x 620 below an inset of 28, or shorter where the window is. The sheet has no close control:
// whoever presents it dismisses it (Escape asks for that), and closing it stops the answer that
// plays and abandons the clip downloads.
FocusScope {
    id: root

    // The lesson whose completions the sheet shows, and its title as the sheet shows it.
    property string lessonId
    property string lessonTitle
    // The sheet's model; whoever presents the sheet hands it the lesson's own completions.
    required property LessonCompletionsListVM model
    // Escape: the presenter should dismiss the sheet.
    signal dismissRequested

    implicitWidth: 440
    implicitHeight: 620 + 28
    focus: true
    Keys.onEscapePressed: root.dismissRequested()
    Component.onDestruction: root.model.close()

    Rectangle {
        anchors.fill: parent
        color: Colors.macBackground
    }

    Column {
        id: header
        objectName: "completionsHeader"
        anchors.top: parent.top
        anchors.topMargin: 28
        anchors.horizontalCenter: parent.horizontalCenter
        width: 440
        spacing: 10

        Text {
            objectName: "completionsTitle"
            width: parent.width
            text: root.lessonTitle
            color: "white"
            font.pixelSize: 28
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "completionsSubtitle"
            width: parent.width
            text: root.model.subtitle
            color: "white"
            font.pixelSize: 15
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            width: 1
            height: 6
        }
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: 440
        // 620 below the inset in a sheet of its full height; less in a shorter one.
        height: Math.max(0, root.height - header.y - header.height)

        ListView {
            id: list
            objectName: "completionsList"
            anchors.fill: parent
            clip: true
            model: root.model
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            // Not a Tab stop of its own: the play controls are. As a stop, the list would hand the
            // focus back to the control inside it that last had it, and Tab past the last control
            // would stay there instead of going round to the first.
            focus: true
            reuseItems: true
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Learners who completed the lesson")
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AlwaysOff
            }
            delegate: CompletionRow {
                sheetModel: root.model
                width: ListView.view.width
            }
        }
    }
}
