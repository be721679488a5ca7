import QtQuick
import QtQuick.Controls
import Tavlio.Ui
import Tavlio.App

// One window of the application. Every window shows the root view over the same process-wide
// services, so all of them show the same session.
ApplicationWindow {
    id: window

    title: qsTr("Tavlio")
    width: 1100
    height: 800
    minimumWidth: 900
    minimumHeight: 640
    visible: true
    color: Colors.macBackground

    // Always dark, whatever the desktop's theme: the controls, menus and dialogs of the window
    // take the application's one dark palette from it. It opens where it was left last time
    // (1100 x 800 when it never was) and remembers where it is left.
    Component.onCompleted: {
        Colors.applyDarkPalette(window)
        WindowFrames.manage(window)
    }

    // One application menu and no File menu: the desktop has no menus of its own to fall back
    // on, so the commands a platform would give every window (New Window, Close Window, Quit)
    // stand here once, after About and Check for Updates, with their usual shortcuts.
    menuBar: MenuBar {
        background: Rectangle {
            implicitHeight: 28
            color: Colors.macBackground
        }
        delegate: MenuBarItem {
            id: barItem
            contentItem: Label {
                text: barItem.text
                color: Colors.text
                font.pixelSize: 13
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 6
                color: barItem.highlighted ? Qt.rgba(1, 1, 1, 0.10) : "transparent"
            }
        }

        Menu {
            id: applicationMenu
            objectName: "applicationMenu"
            title: qsTr("Tavlio")
            // The house's surface, rounded, outlined in the palette's Dark grey.
            background: Rectangle {
                implicitWidth: 240
                color: Colors.macSurface
                radius: 8
                border.color: window.palette.dark
            }
            HouseMenuItem {
                objectName: "aboutItem"
                text: qsTr("About Tavlio")
                onTriggered: aboutDialog.open()
            }
            HouseMenuItem {
                objectName: "checkForUpdatesItem"
                text: qsTr("Check for Updates…")
                onTriggered: AppCommands.checkForUpdates(window)
            }
            MenuSeparator {
                contentItem: Rectangle {
                    implicitHeight: 1
                    color: Qt.rgba(1, 1, 1, 0.10)
                }
            }
            HouseMenuItem {
                action: Action {
                    text: qsTr("New Window")
                    shortcut: StandardKey.New
                    onTriggered: AppCommands.openNewWindow(window)
                }
            }
            HouseMenuItem {
                action: Action {
                    text: qsTr("Close Window")
                    // Written out: a Linux desktop's standard Close is Ctrl+F4 alone, and its
                    // standard Quit has no key at all, where people press Ctrl+W and Ctrl+Q.
                    shortcut: "Ctrl+W"
                    onTriggered: window.close()
                }
            }
            MenuSeparator {
                contentItem: Rectangle {
                    implicitHeight: 1
                    color: Qt.rgba(1, 1, 1, 0.10)
                }
            }
            HouseMenuItem {
                action: Action {
                    text: qsTr("Quit Tavlio")
                    shortcut: "Ctrl+Q"
                    onTriggered: Qt.quit()
                }
            }
        }
    }

    RootView {
        anchors.fill: parent
    }

    AboutDialog {
        id: aboutDialog
        anchors.centerIn: parent
    }

    UpdateDialog {
        host: window
        anchors.centerIn: parent
    }
}
