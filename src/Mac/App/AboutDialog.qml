import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlio.Ui
import Tavlio.App

// The wordmark and the version, centred on the house's surface, closed with the house's pill.
Dialog {
    id: dialog
    objectName: "aboutDialog"
    title: qsTr("About Tavlio")
    modal: true
    width: 320
    padding: 24

    background: Rectangle {
        color: Colors.macSurface
        radius: 12
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
    header: Label {
        text: dialog.title
        horizontalAlignment: Text.AlignHCenter
        topPadding: 20
        font.pixelSize: 15
        font.weight: Font.Medium
        color: Colors.text
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        Image {
            objectName: "aboutWordmark"
            Layout.alignment: Qt.AlignHCenter
            source: "qrc:/Tavlio/Assets/wordmark-white.svg"
            sourceSize.width: 160
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("Tavlio")
        }
        Label {
            objectName: "aboutVersion"
            Layout.alignment: Qt.AlignHCenter
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Version %1").arg(AppCommands.version)
            color: Colors.secondaryText
        }
    }

    footer: Item {
        implicitHeight: 68
        PillButton {
            objectName: "aboutOkButton"
            anchors.centerIn: parent
            width: 120
            height: 36
            text: qsTr("OK")
            font.pixelSize: 14
            font.weight: Font.Medium
            fill: Colors.macAmber
            contentItem.color: Colors.macBackground
            onClicked: dialog.close()
        }
    }
}
