import QtQuick
import QtQuick.Controls
import Tavlio.Ui
import Tavlio.Session

// What a signed-in person sees until the shelves arrive: the account menu's name and e-mail,
// and "Sign Out".
Rectangle {
    objectName: "accountPlaceholder"
    color: Colors.macBackground

    Column {
        anchors.centerIn: parent
        spacing: 10

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/Tavlio/Assets/wordmark-white.svg"
            height: 20
            sourceSize.height: 40
            fillMode: Image.PreserveAspectFit
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("Tavlio")
        }

        Item { width: 1; height: 14 }

        Label {
            objectName: "accountName"
            anchors.horizontalCenter: parent.horizontalCenter
            text: SessionStore.userName
            color: Colors.text
            font.pixelSize: 22
            font.bold: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Label {
            objectName: "accountEmail"
            anchors.horizontalCenter: parent.horizontalCenter
            text: SessionStore.userEmail
            color: Colors.secondaryText
            font.pixelSize: 14
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item { width: 1; height: 14 }

        // The house pill, outlined: signing out is the quiet action of this screen.
        PillButton {
            objectName: "signOutButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 140
            height: 36
            text: qsTr("Sign Out")
            font.pixelSize: 14
            font.weight: Font.Medium
            focus: true
            fill: Qt.rgba(1, 1, 1, pressed ? 0.16 : 0.08)
            outline: Qt.rgba(1, 1, 1, 0.35)
            onClicked: SessionStore.requestSignOut()
        }
    }
}
