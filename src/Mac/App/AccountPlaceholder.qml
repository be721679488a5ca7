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

        Button {
            objectName: "signOutButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Sign Out")
            focus: true
            Accessible.name: text
            onClicked: SessionStore.requestSignOut()
        }
    }
}
