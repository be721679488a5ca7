import QtQuick
import QtQuick.Controls
import Tavlio.Ui

// The window's content. Until the session and its screens exist it shows the application's
// empty state: the wordmark over the window background, with the loading indicator.
Rectangle {
    id: root
    color: Colors.macBackground

    Column {
        anchors.centerIn: parent
        spacing: 28

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/Tavlio/Assets/wordmark-white.svg"
            sourceSize.width: 220
            fillMode: Image.PreserveAspectFit
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("Tavlio")
        }

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: true
            Accessible.name: qsTr("Loading")
        }
    }
}
