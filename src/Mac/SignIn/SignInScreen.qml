import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tavlio.Ui
import Tavlio.SignIn

// The sign-in screen: wordmark, tagline, the session's message (with the QR code to the phone
// client after a rejected account, or the address of a sign-in page no browser could show with
// Copy link), the two sign-in buttons, and while a sign-in runs the progress indicator with its
// Cancel, which Escape presses too. Decisions come from SignInModel.
Rectangle {
    id: screen
    objectName: "signInScreen"
    color: Colors.macBackground

    readonly property int buttonHeight: 44
    // The sign-in button that started the running attempt: the keyboard's focus returns to it.
    property Item starter: appleButton
    // Where the progress indicator's centre sits: 180 points below the screen's centre, or, when
    // a message and a link have pushed the buttons down, far enough below them to stay clear.
    readonly property real progressCentre: Math.max(height / 2 + 180, content.y + content.height + progressBelowContent)
    readonly property int progressBelowContent: 46
    readonly property int cancelBelowProgress: 40
    // What a running sign-in needs below the column: its progress, and Cancel with its ring.
    readonly property real waitRoom: progressBelowContent + cancelBelowProgress + cancelButton.height + 8

    // Escape ends a running sign-in, as its Cancel does.
    Keys.onEscapePressed: (event) => {
        event.accepted = SignInModel.canCancel
        if (event.accepted) SignInModel.cancel()
    }

    // While a sign-in runs its buttons rest, so the keyboard moves to Cancel; afterwards back
    // to the button that started it, unless the person has moved on (a menu, a dialog).
    function keepFocus() {
        if (SignInModel.canCancel) {
            cancelButton.forceActiveFocus()
            return
        }
        const current = Window.activeFocusItem
        if (!current || current === cancelButton || current === screen || current === screen.parent ||
                current === Window.contentItem)
            starter.forceActiveFocus()
    }
    Connections {
        target: SignInModel
        function onIsAuthenticatingChanged() { Qt.callLater(screen.keepFocus) }
    }

    // The two equal spacers of the layout: the column sits in the vertical middle as it rests,
    // without a message. It does not re-centre when a message (and the QR code) appears: the
    // wordmark and tagline stay where they are and the message opens below them.
    Column {
        id: content
        objectName: "signInContent"
        anchors.horizontalCenter: parent.horizontalCenter
        // Raised only as far as a running sign-in's Cancel needs to stay in the window, where a
        // message and a link have pushed the buttons down in the smallest window.
        y: Math.round(Math.max(0, Math.min((parent.height - restingHeight) / 2,
                                           SignInModel.isAuthenticating ? parent.height - height - screen.waitRoom
                                                                        : Infinity)))
        width: 360
        spacing: 15
        readonly property real restingHeight: wordmark.height + tagline.height + buttons.height + 2 * spacing

        Image {
            id: wordmark
            objectName: "wordmark"
            source: "qrc:/Tavlio/Assets/wordmark-white.svg"
            height: 20
            sourceSize.height: 40
            fillMode: Image.PreserveAspectFit
            // Flush left in its box, so the letters line up with the tagline below.
            horizontalAlignment: Image.AlignLeft
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("Tavlio")
        }

        Label {
            id: tagline
            objectName: "tagline"
            width: parent.width
            text: qsTr("Real-Life Fluency")
            color: "white"
            font.pixelSize: 40
            font.bold: true
            // The system font has no condensed width here: tighter letters stand in for it.
            font.letterSpacing: -1.5
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Label {
            objectName: "errorMessage"
            visible: SignInModel.showsMessage
            width: parent.width
            topPadding: 5
            text: SignInModel.message
            color: Colors.macAmber
            font.pixelSize: 14
            font.weight: Font.Medium
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // No browser could show the sign-in page: its address, for a browser the person opens
        // themselves, while the sign-in still waits for it.
        Row {
            objectName: "signInLinkRow"
            visible: SignInModel.showsLink
            width: parent.width
            spacing: 10

            Label {
                objectName: "signInLink"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - copyLinkButton.width - parent.spacing
                text: SignInModel.link
                color: Colors.secondaryText
                font.pixelSize: 12
                elide: Text.ElideMiddle
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("Sign-in link")
            }

            PillButton {
                id: copyLinkButton
                objectName: "copyLinkButton"
                property bool copied: false
                width: 110
                height: 30
                text: copied ? qsTr("Copied") : qsTr("Copy link")
                font.pixelSize: 13
                font.weight: Font.Medium
                fill: Qt.rgba(1, 1, 1, pressed ? 0.16 : 0.08)
                outline: Qt.rgba(1, 1, 1, 0.35)
                onClicked: {
                    SignInModel.copyLink()
                    copied = true
                }
                Connections {
                    target: SignInModel
                    function onLinkChanged() { copyLinkButton.copied = false }
                }
            }
        }

        Image {
            objectName: "qrCode"
            visible: SignInModel.showsQrCode
            source: visible ? SignInModel.qrCodeSource : ""
            width: 120
            height: 120
            // Hard-edged modules: no smoothing, ever.
            smooth: false
            mipmap: false
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("QR code to get the Tavlio app")
        }

        Column {
            id: buttons
            width: parent.width
            topPadding: 25
            spacing: 12

            PillButton {
                id: appleButton
                objectName: "appleButton"
                width: parent.width
                height: screen.buttonHeight
                text: qsTr("Continue with Apple")
                enabled: SignInModel.buttonsEnabled
                focus: true
                onClicked: {
                    screen.starter = appleButton
                    SignInModel.continueWithApple()
                }

                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    // The solid mark, as heavy as the Google "G" beside it.
                    Image {
                        objectName: "appleMark"
                        anchors.verticalCenter: parent.verticalCenter
                        source: "qrc:/Tavlio/Glyphs/apple-logo-fill-black.svg"
                        width: 16
                        height: 16
                        sourceSize: Qt.size(32, 32)
                    }
                    Label {
                        objectName: "appleLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: appleButton.text
                        color: "black"
                        font.pixelSize: 15
                        font.weight: Font.Medium
                    }
                }
            }

            PillButton {
                id: googleButton
                objectName: "googleButton"
                width: parent.width
                height: screen.buttonHeight
                text: qsTr("Continue with Google")
                enabled: SignInModel.buttonsEnabled
                onClicked: {
                    screen.starter = googleButton
                    SignInModel.continueWithGoogle()
                }

                Image {
                    anchors.centerIn: parent
                    source: "qrc:/Tavlio/Assets/ContinueWithGoogle.svg"
                    height: 20
                    sourceSize.height: 40
                    fillMode: Image.PreserveAspectFit
                }
            }
        }
    }

    // While a sign-in runs, to its end: the progress indicator below the buttons (also while a
    // page no browser could show waits to be opened elsewhere, so that a new attempt that finds
    // no browser again is seen to run), and the way out of a browser page the person left.
    ProgressIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.round(screen.progressCentre - height / 2)
        running: SignInModel.isAuthenticating
        indicatorName: "signInProgress"
        accessibleName: qsTr("Signing in")
    }

    NoFadeButton {
        id: cancelButton
        objectName: "cancelButton"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.round(screen.progressCentre + screen.cancelBelowProgress)
        width: 120
        height: 32
        visible: SignInModel.canCancel
        text: qsTr("Cancel")
        font.pixelSize: 14
        onClicked: SignInModel.cancel()
    }
}
