import QtQuick
import QtQuick.Controls
import Tavlio.Ui
import Tavlio.Completions
import Tavlio.Shelves
import Tavlio.App

// One named design-time preview alone in a window of its size: the shelves screen loaded or
// loading, a lesson card, the completers or the completions sheet, each from the samples.
ApplicationWindow {
    id: window

    // One of PreviewSamples.names.
    required property string preview

    title: preview + " – " + qsTr("Tavlio")
    width: shown.implicitWidth
    height: shown.implicitHeight
    visible: true
    color: Colors.macBackground

    Component.onCompleted: Colors.applyDarkPalette(window)

    PreviewSamples {
        id: samples
    }

    Loader {
        id: shown
        objectName: "preview"
        anchors.fill: parent
        focus: true
        sourceComponent: ({
            "Loaded": loaded,
            "Loading": loading,
            "Hero card": heroCard,
            "Lesson row": lessonRow,
            "Recent tile": recentTile,
            "Completers stack": completersStack,
            "Completions sheet": completionsSheet
        })[window.preview] ?? null
    }

    // The application's screen, which under previews starts from the sample feed.
    Component {
        id: loaded
        ShelvesScreen {
            implicitWidth: 1100
            implicitHeight: 800
        }
    }

    Component {
        id: loading
        ShelvesScreen {
            implicitWidth: 1100
            implicitHeight: 800
            model: samples.loadingShelves
        }
    }

    Component {
        id: heroCard
        Padded {
            Repeater {
                model: samples.heroCards
                HeroCard {}
            }
        }
    }

    Component {
        id: lessonRow
        Padded {
            Column {
                spacing: 18
                Repeater {
                    model: samples.lessonRows
                    LessonRow {}
                }
            }
        }
    }

    Component {
        id: recentTile
        Padded {
            Repeater {
                model: samples.recentTiles
                RecentCard {}
            }
        }
    }

    // The stack a card holds, from the lesson that carries the sample completions; a tap
    // does nothing.
    Component {
        id: completersStack
        Padded {
            Repeater {
                model: samples.completedLessons
                CompletersStack {
                    required property var completers
                    required property int totalCompletions
                    required property string completionsText
                    people: completers
                    total: totalCompletions
                    text: completionsText
                }
            }
        }
    }

    Component {
        id: completionsSheet
        CompletionsSheet {
            id: sheet
            lessonTitle: "Ordering Coffee Like a Local"
            model: LessonCompletionsListVM {}
            Component.onCompleted: samples.fillCompletions(sheet.model)
        }
    }

    // 40 on every side, on the app's background.
    component Padded: Rectangle {
        default property alias content: inset.data
        color: Colors.macBackground
        implicitWidth: inset.width + 2 * 40
        implicitHeight: inset.height + 2 * 40
        Item {
            id: inset
            x: 40
            y: 40
            width: childrenRect.width
            height: childrenRect.height
        }
    }
}
