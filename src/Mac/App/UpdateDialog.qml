import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlio.Ui
import Tavlio.App

// What the updater has to tell: a check under way, up to date, a newer version (with the
// button that opens its download page in the browser) or why the check failed. Each window has
// one; it shows in the window whose command asked.
Dialog {
    id: dialog
    objectName: "updateDialog"

    // The window it belongs to.
    required property Window host

    title: Updater.title
    modal: true
    visible: Updater.presenting && Updater.presenter === host
    width: 440
    closePolicy: Popup.CloseOnEscape
    onClosed: Updater.dismiss(host)

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        // Made anew for each check: a second check in the same dialog showed none otherwise.
        ProgressIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: running
            running: Updater.state === Updater.Checking
            indicatorName: "updateProgress"
            accessibleName: qsTr("Checking")
        }
        Label {
            Layout.fillWidth: true
            text: Updater.message
            wrapMode: Text.Wrap
            visible: text.length > 0
        }
        Label {
            Layout.fillWidth: true
            text: Updater.releaseNotes
            wrapMode: Text.Wrap
            color: Colors.secondaryText
            visible: text.length > 0
        }
    }

    // The house's pills, as the About box has: the keyboard presses them as every button.
    footer: Item {
        implicitHeight: 68
        Row {
            anchors.centerIn: parent
            spacing: 12
            PillButton {
                objectName: "updateDownloadButton"
                visible: Updater.canDownload
                width: 200
                height: 36
                text: qsTr("Open Download Page")
                font.pixelSize: 14
                font.weight: Font.Medium
                fill: Colors.macAmber
                contentItem.color: Colors.macBackground
                onClicked: {
                    Updater.openDownloadPage()
                    dialog.accept()
                }
            }
            PillButton {
                objectName: "updateOkButton"
                width: 120
                height: 36
                text: Updater.canDownload ? qsTr("Later") : qsTr("OK")
                font.pixelSize: 14
                font.weight: Font.Medium
                fill: Updater.canDownload ? Qt.rgba(1, 1, 1, pressed ? 0.16 : 0.08) : Colors.macAmber
                outline: Updater.canDownload ? Qt.rgba(1, 1, 1, 0.35) : "transparent"
                contentItem.color: Updater.canDownload ? Colors.text : Colors.macBackground
                onClicked: dialog.reject()
            }
        }
    }
}
