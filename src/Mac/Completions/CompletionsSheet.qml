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

    // The lesson whose completions load, and its title as the sheet shows it.
    property string lessonId
    property string lessonTitle
    // The sheet's model: by default one that loads lessonId's completions; a screen that holds
    // the lesson's record hands in a model made from it instead.
    property LessonCompletionsListVM model: LessonCompletionsListVM {
        lessonId: root.lessonId
    }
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
            visible: !root.model.loading && !root.model.hasError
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
            visible: !root.model.loading && !root.model.hasError
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            activeFocusOnTab: true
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

        // A faint ring with a bright dot running round it, drawn without effects.
        Item {
            objectName: "completionsLoading"
            anchors.centerIn: parent
            width: 30
            height: 30
            visible: root.model.loading
            Accessible.role: Accessible.Animation
            Accessible.name: qsTr("Loading")

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.color: Qt.rgba(1, 1, 1, 0.2)
                border.width: 3
            }
            Item {
                id: orbit
                anchors.fill: parent

                Rectangle {
                    x: parent.width / 2 - 3
                    y: 0
                    width: 6
                    height: 6
                    radius: 3
                    color: "white"
                }
                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 900
                    loops: Animation.Infinite
                    running: root.model.loading
                }
            }
        }

        Column {
            objectName: "completionsError"
            anchors.centerIn: parent
            width: parent.width - 80
            spacing: 14
            visible: root.model.hasError && !root.model.loading

            Text {
                objectName: "completionsErrorText"
                width: parent.width
                text: qsTr("The completions could not be loaded.")
                color: "white"
                font.pixelSize: 15
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            PillButton {
                objectName: "completionsRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 140
                height: 36
                text: qsTr("Retry")
                font.pixelSize: 14
                font.weight: Font.Medium
                fill: Qt.rgba(1, 1, 1, pressed ? 0.16 : 0.08)
                outline: Qt.rgba(1, 1, 1, 0.35)
                onClicked: root.model.retry()
                Accessible.name: text
            }
        }
    }
}
