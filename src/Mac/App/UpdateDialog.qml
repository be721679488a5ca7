import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlio.Ui
import Tavlio.App

// What the updater has to tell: a check under way, up to date, a newer version (with the
// button that opens its download page in the browser) or why the check failed.
Dialog {
    id: dialog
    objectName: "updateDialog"
    title: Updater.title
    modal: true
    visible: Updater.presenting
    width: 440
    closePolicy: Popup.CloseOnEscape
    onClosed: Updater.presenting = false

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: Updater.state === Updater.Checking
            running: visible
            Accessible.name: qsTr("Checking")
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

    footer: DialogButtonBox {
        Button {
            text: qsTr("Open Download Page")
            visible: Updater.canDownload
            Accessible.name: text
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            onClicked: Updater.openDownloadPage()
        }
        Button {
            text: Updater.canDownload ? qsTr("Later") : qsTr("OK")
            Accessible.name: text
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
