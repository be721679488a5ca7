import QtQuick
import QtQuick.Controls
import Tavlio.Ui
import Tavlio.Session
import Tavlio.SignIn

// The window's content: one screen for each state of the session. Showing it starts the
// session (only the first window's start decides anything).
Item {
    id: root
    objectName: "rootView"
    implicitWidth: 900
    implicitHeight: 640

    Component.onCompleted: SessionStore.start()

    Loader {
        id: screen
        objectName: "rootScreen"
        anchors.fill: parent
        sourceComponent: {
            switch (SessionStore.state) {
            case SessionStore.SignedOut: return signInComponent
            case SessionStore.CheckFailed: return checkFailedComponent
            case SessionStore.LoggedIn: return loggedInComponent
            default: return progressComponent
            }
        }
    }

    Component {
        id: progressComponent
        Rectangle {
            objectName: "progressScreen"
            color: Colors.macBackground
            BusyIndicator {
                anchors.centerIn: parent
                running: true
                Accessible.name: qsTr("Loading")
            }
        }
    }

    Component {
        id: signInComponent
        SignInScreen {}
    }

    Component {
        id: checkFailedComponent
        Rectangle {
            objectName: "checkFailedScreen"
            color: Colors.macBackground
            Column {
                anchors.centerIn: parent
                spacing: 16
                Label {
                    objectName: "checkFailedMessage"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: SessionStore.hasErrorMessage ? SessionStore.errorMessage : qsTr("Something went wrong.")
                    color: Colors.secondaryText
                    horizontalAlignment: Text.AlignHCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Button {
                    objectName: "retryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Retry")
                    focus: true
                    Accessible.name: text
                    onClicked: SessionStore.retry()
                }
            }
        }
    }

    Component {
        id: loggedInComponent
        AccountPlaceholder {}
    }
}
