import QtQuick
import QtQuick.Controls
import Tavlio.Ui
import Tavlio.Session
import Tavlio.SignIn
import Tavlio.Shelves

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
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: noticeBar.top
        // The keyboard reaches the shown screen: its own focused item has the active focus.
        focus: true
        sourceComponent: {
            switch (SessionStore.state) {
            case SessionStore.SignedOut: return signInComponent
            case SessionStore.CheckFailed: return checkFailedComponent
            case SessionStore.LoggedIn: return loggedInComponent
            default: return progressComponent
            }
        }
    }

    // One line about the sign-in itself, below whichever screen shows, in a strip of its own
    // so that it never covers the screen's content: a sign-in that no keychain could keep is
    // not remembered on this computer.
    Rectangle {
        id: noticeBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: SessionStore.hasNotice ? notice.implicitHeight + 2 * 9 : 0
        visible: SessionStore.hasNotice
        color: Colors.macBackground

        Rectangle {
            width: parent.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.1)
        }

        Label {
            id: notice
            objectName: "signInNotice"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 32)
            text: SessionStore.notice
            color: Colors.secondaryText
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Component {
        id: progressComponent
        Rectangle {
            objectName: "progressScreen"
            color: Colors.macBackground
            // Escape ends the sign-in whose account check runs, as its Cancel does.
            Keys.onEscapePressed: (event) => {
                event.accepted = SessionStore.isAuthenticating
                if (event.accepted) SessionStore.cancelSignIn()
            }
            BusyIndicator {
                anchors.centerIn: parent
                running: true
                Accessible.name: qsTr("Loading")
            }
            // A sign-in's account check is still part of its attempt: it can be cancelled too.
            PillButton {
                objectName: "checkCancelButton"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.verticalCenter
                anchors.topMargin: 60
                width: 120
                height: 32
                visible: SessionStore.isAuthenticating
                // The keyboard's way out while the check runs.
                focus: true
                text: qsTr("Cancel")
                font.pixelSize: 14
                font.weight: Font.Medium
                fill: Qt.rgba(1, 1, 1, pressed ? 0.16 : 0.08)
                outline: Qt.rgba(1, 1, 1, 0.35)
                onClicked: SessionStore.cancelSignIn()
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
                // Retry, and the way out when the kept sign-in is what fails (another
                // service's, one this service no longer takes).
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 12
                    PillButton {
                        objectName: "retryButton"
                        width: 140
                        height: 36
                        text: qsTr("Retry")
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        focus: true
                        fill: Qt.rgba(1, 1, 1, pressed ? 0.16 : 0.08)
                        outline: Qt.rgba(1, 1, 1, 0.35)
                        onClicked: SessionStore.retry()
                    }
                    PillButton {
                        objectName: "checkFailedSignOut"
                        width: 140
                        height: 36
                        text: qsTr("Sign Out")
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        fill: Qt.rgba(1, 1, 1, pressed ? 0.16 : 0.08)
                        outline: Qt.rgba(1, 1, 1, 0.35)
                        onClicked: SessionStore.requestSignOut()
                    }
                }
            }
        }
    }

    Component {
        id: loggedInComponent
        ShelvesScreen {}
    }
}
