import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlio.Ui
import Tavlio.App

Dialog {
    id: dialog
    title: qsTr("About Tavlio")
    modal: true
    standardButtons: Dialog.Ok

    ColumnLayout {
        spacing: 12
        Image {
            Layout.alignment: Qt.AlignHCenter
            source: "qrc:/Tavlio/Assets/wordmark-white.svg"
            sourceSize.width: 160
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("Tavlio")
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Version %1").arg(AppCommands.version)
            color: Colors.secondaryText
        }
    }
}
