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
    // take the application's one dark palette from it.
    Component.onCompleted: Colors.applyDarkPalette(window)

    menuBar: MenuBar {
        Menu {
            objectName: "applicationMenu"
            title: qsTr("Tavlio")
            MenuItem {
                objectName: "aboutItem"
                text: qsTr("About Tavlio")
                onTriggered: aboutDialog.open()
            }
            MenuItem {
                objectName: "checkForUpdatesItem"
                text: qsTr("Check for Updates…")
                onTriggered: AppCommands.checkForUpdates()
            }
            MenuSeparator {}
            Action {
                text: qsTr("Quit Tavlio")
                shortcut: StandardKey.Quit
                onTriggered: Qt.quit()
            }
        }
        Menu {
            title: qsTr("File")
            Action {
                text: qsTr("New Window")
                shortcut: StandardKey.New
                onTriggered: AppCommands.openNewWindow()
            }
            Action {
                text: qsTr("Close Window")
                shortcut: StandardKey.Close
                onTriggered: window.close()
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
        anchors.centerIn: parent
    }
}
