import QtQuick
import QtQuick.Controls
import Tavlio.Ui
import Tavlio.Completions
import Tavlio.Shelves

// The home screen of a signed-in person: the wordmark and the account menu above, and below
// them the lessons feed's three shelves (For You, New Releases six at a time, Recent), or while
// the first load runs its progress, after a failed one the error with Retry, and for a feed with
// nothing to shelve "No lessons yet.". A card's completers open the lesson's completions sheet.
Rectangle {
    id: root
    objectName: "shelvesScreen"
    color: Colors.macBackground

    // The screen's model; a screen made with a prepared one (a preview) shows that one.
    property ShelvesScreenModel model: ShelvesScreenModel {}
    readonly property FeedViewModel feed: model.feed
    readonly property int inset: 30

    Component.onCompleted: root.model.appear()

    // ---- Header: the wordmark and the account menu

    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: 22 + 12 * 2

        Image {
            objectName: "shelvesWordmark"
            // In line with the shelves: the window's own frame holds its buttons here, so the
            // wordmark needs no room kept beside it for them.
            x: 30
            anchors.verticalCenter: parent.verticalCenter
            height: 22
            sourceSize.height: 44
            fillMode: Image.PreserveAspectFit
            source: "qrc:/Tavlio/Assets/wordmark-white.svg"
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("Tavlio")
        }

        AbstractButton {
            id: accountButton
            objectName: "accountMenuButton"
            anchors.right: parent.right
            anchors.rightMargin: 22
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            activeFocusOnTab: true
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: qsTr("Account")
            onClicked: accountMenu.open()

            contentItem: Item {
                RoundedImage {
                    id: accountPicture
                    anchors.fill: parent
                    radius: width / 2
                    fill: "transparent"
                    url: root.model.accountPictureUrl
                }
                ShelfSymbol {
                    anchors.fill: parent
                    symbol: ShelfSymbol.PersonCircle
                    color: Colors.secondaryText
                    visible: !accountPicture.hasPicture
                }
            }
            background: Rectangle {
                anchors.fill: parent
                anchors.margins: -3
                radius: width / 2
                color: "transparent"
                border.color: Colors.accent
                border.width: 2
                visible: accountButton.visualFocus
            }

            Menu {
                id: accountMenu
                y: accountButton.height + 6
                x: accountButton.width - width
                // Dark in whatever window it opens.
                Component.onCompleted: Colors.applyDarkPalette(accountMenu)

                MenuItem {
                    objectName: "accountName"
                    text: root.model.accountName
                    enabled: false
                    visible: root.model.hasAccountName
                    height: visible ? implicitHeight : 0
                    Accessible.name: text
                }
                MenuItem {
                    objectName: "accountEmail"
                    text: root.model.accountEmail
                    enabled: false
                    visible: root.model.hasAccountEmail
                    height: visible ? implicitHeight : 0
                    Accessible.name: text
                }
                MenuSeparator {}
                MenuItem {
                    objectName: "signOutMenuItem"
                    text: qsTr("Sign Out")
                    Accessible.name: text
                    onTriggered: root.model.signOut()
                }
            }
        }
    }

    // ---- Content: one of the states

    Item {
        id: content
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Item {
            objectName: "shelvesLoading"
            anchors.fill: parent
            visible: root.feed.loading
            BusyIndicator {
                anchors.centerIn: parent
                running: parent.visible
                Accessible.name: qsTr("Loading")
            }
        }

        Column {
            objectName: "shelvesError"
            anchors.centerIn: parent
            spacing: 16
            visible: root.feed.hasError

            Label {
                objectName: "shelvesErrorText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Couldn't load your shelves.")
                color: Colors.secondaryText
                font.pixelSize: 15
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            PillButton {
                objectName: "shelvesRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 120
                height: 34
                text: qsTr("Retry")
                font.pixelSize: 14
                font.weight: Font.Medium
                fill: Qt.rgba(1, 1, 1, pressed ? 0.16 : 0.08)
                outline: Qt.rgba(1, 1, 1, 0.35)
                Accessible.name: text
                onClicked: root.feed.retry()
            }
        }

        Label {
            objectName: "shelvesEmpty"
            anchors.centerIn: parent
            visible: root.feed.empty
            text: qsTr("No lessons yet.")
            color: Colors.secondaryText
            font.pixelSize: 15
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Flickable {
            id: shelves
            objectName: "shelvesContent"
            anchors.fill: parent
            visible: root.feed.hasLoadedOnce && !root.feed.empty
            contentWidth: width
            contentHeight: sections.height + 8 + 25
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {
                objectName: "shelvesScrollBar"
                policy: ScrollBar.AsNeeded
            }

            Column {
                id: sections
                y: 8
                width: shelves.width
                spacing: 35

                // For You: the hero cards, also when there are none.
                Column {
                    width: parent.width
                    spacing: 15
                    SectionTitle {
                        text: qsTr("For You")
                    }
                    ListView {
                        id: forYou
                        objectName: "forYouShelf"
                        width: parent.width
                        height: 435
                        orientation: ListView.Horizontal
                        spacing: 18
                        leftMargin: root.inset
                        rightMargin: root.inset
                        boundsBehavior: Flickable.StopAtBounds
                        reuseItems: true
                        model: root.model.forYou
                        Accessible.role: Accessible.List
                        Accessible.name: qsTr("For You")
                        delegate: HeroCard {
                            onCompletionsRequested: lessonId => root.model.openCompletions(lessonId)
                        }
                    }
                }

                // New Releases: as many rows as revealed, "See more" while there are more.
                Column {
                    width: parent.width
                    spacing: 15
                    SectionTitle {
                        text: qsTr("New Releases")
                    }
                    ListView {
                        id: newReleases
                        objectName: "newReleasesShelf"
                        x: root.inset
                        width: parent.width - root.inset * 2
                        height: contentHeight
                        interactive: false
                        spacing: 18
                        model: root.model.newReleases
                        Accessible.role: Accessible.List
                        Accessible.name: qsTr("New Releases")
                        delegate: LessonRow {
                            onCompletionsRequested: lessonId => root.model.openCompletions(lessonId)
                        }
                    }
                    Item {
                        x: root.inset
                        width: parent.width - root.inset * 2
                        height: 40 + 4
                        visible: root.model.newReleases.canRevealMore

                        AbstractButton {
                            id: seeMore
                            objectName: "seeMoreButton"
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 4
                            height: 40
                            width: seeMoreLabel.implicitWidth + 18 * 2
                            activeFocusOnTab: true
                            focusPolicy: Qt.StrongFocus
                            text: qsTr("See more")
                            Accessible.role: Accessible.Button
                            Accessible.name: text
                            onClicked: root.model.revealMoreNewReleases()
                            contentItem: Text {
                                id: seeMoreLabel
                                text: seeMore.text
                                color: "white"
                                font.pixelSize: 14  // 13.5, in whole pixels
                                font.weight: Font.DemiBold
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                radius: height / 2
                                color: seeMore.pressed ? Qt.lighter(Colors.macSurface, 1.3) : Colors.macSurface
                                border.color: Colors.accent
                                border.width: seeMore.visualFocus ? 2 : 0
                            }
                        }
                    }
                }

                // Recent: only when it has lessons.
                Column {
                    width: parent.width
                    spacing: 15
                    visible: !root.model.recent.empty
                    SectionTitle {
                        text: qsTr("Recent")
                    }
                    ListView {
                        objectName: "recentShelf"
                        width: parent.width
                        height: 175
                        orientation: ListView.Horizontal
                        spacing: 14
                        leftMargin: root.inset
                        rightMargin: root.inset
                        boundsBehavior: Flickable.StopAtBounds
                        reuseItems: true
                        model: root.model.recent
                        Accessible.role: Accessible.List
                        Accessible.name: qsTr("Recent")
                        delegate: RecentCard {}
                    }
                }
            }
        }
    }

    // ---- The completions sheet of the lesson whose completers were activated

    Popup {
        id: completionsPopup
        objectName: "completionsPopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 440
        height: 620 + 28
        padding: 0
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: root.model.dismissCompletions()
        background: Rectangle {
            color: Colors.macBackground
            radius: 12
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }
        contentItem: Loader {
            objectName: "completionsPopup"
            active: completionsPopup.visible
            focus: true
            sourceComponent: CompletionsSheet {
                id: sheet
                objectName: "completionsSheet"
                lessonId: root.model.presentedLessonId
                lessonTitle: root.model.presentedLessonTitle
                model: LessonCompletionsListVM {}
                Component.onCompleted: root.model.fillCompletions(sheet.model)
                onDismissRequested: completionsPopup.close()
            }
        }
    }
    Connections {
        target: root.model
        function onPresentedLessonChanged() {
            if (root.model.presentedLessonId !== "")
                completionsPopup.open()
            else
                completionsPopup.close()
        }
    }

    // ---- The pieces

    component SectionTitle: Text {
        x: 30
        width: parent ? parent.width - 60 : implicitWidth
        color: "white"
        font.pixelSize: 22
        font.weight: Font.DemiBold
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    // A tutor's round photo, or the first letter of the name on the surface colour.
    component TutorAvatar: Item {
        property url url
        property string initial
        width: 20
        height: 20
        RoundedImage {
            id: tutorPicture
            anchors.fill: parent
            radius: width / 2
            url: parent.url
        }
        Text {
            anchors.centerIn: parent
            visible: !tutorPicture.hasPicture
            text: parent.initial
            color: "white"
            font.pixelSize: Math.round(parent.width * 0.55)
            font.weight: Font.DemiBold
        }
    }

    // The completers of a lesson: up to three overlapping avatars, the count and a chevron, in
    // one button; nothing at all for a lesson nobody has completed.
    component CompletersStack: AbstractButton {
        id: completers
        objectName: "completersButton"
        property var people: []
        property int total: 0
        property string prefix
        property string count
        property string suffix

        visible: total >= 1
        implicitWidth: face.implicitWidth
        implicitHeight: 25
        activeFocusOnTab: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: prefix + count + suffix

        contentItem: Row {
            id: face
            spacing: 8
            Row {
                spacing: -10
                visible: completers.people.length > 0
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: completers.people
                    ProfileCircle {
                        required property var modelData
                        required property int index
                        width: 25
                        height: 25
                        z: 3 - index
                        url: modelData.url
                        name: modelData.name
                    }
                }
            }
            Row {
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        anchors.baseline: countText.baseline
                        text: completers.prefix
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 14
                    }
                    Text {
                        id: countText
                        text: completers.count
                        color: Colors.accent
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    Text {
                        anchors.baseline: countText.baseline
                        text: completers.suffix
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 14
                    }
                }
                ShelfSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: ShelfSymbol.ChevronRight
                    width: 6
                    height: 10
                    opacity: 0.7
                }
            }
        }
        background: Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: 6
            color: "transparent"
            border.color: Colors.accent
            border.width: 2
            visible: completers.visualFocus
        }
    }

    // For You: 340 x 435, the thumbnail under a darkening gradient, the title, the level and
    // length and the completers; the tutor's chip and the tag over the top corners.
    component HeroCard: Item {
        id: hero
        objectName: "lessonCard"
        // The completers were activated.
        signal completionsRequested(string lessonId)
        required property string lessonId
        required property string titleWithNewlines
        required property string title
        required property string subtitle
        required property url thumbnailUrl
        required property bool hasTutor
        required property string tutorName
        required property url tutorPictureUrl
        required property string tutorInitial
        required property string tag
        required property int totalCompletions
        required property string completionsPrefix
        required property string completionsCount
        required property string completionsSuffix
        required property var completers

        width: 340
        height: 435
        Accessible.role: Accessible.ListItem
        Accessible.name: title

        RoundedImage {
            anchors.fill: parent
            radius: 22
            url: hero.thumbnailUrl
        }
        Rectangle {
            y: parent.height / 2
            width: parent.width
            height: parent.height / 2
            radius: 22
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.75) }
            }
        }
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 18
            spacing: 8
            Text {
                width: parent.width
                text: hero.titleWithNewlines
                color: "white"
                font.pixelSize: 30
                font.weight: Font.Black
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                lineHeight: 0.95
            }
            Text {
                width: parent.width
                text: hero.subtitle
                color: Colors.secondaryText
                font.pixelSize: 15
                elide: Text.ElideRight
            }
            CompletersStack {
                onClicked: hero.completionsRequested(hero.lessonId)
                people: hero.completers
                total: hero.totalCompletions
                prefix: hero.completionsPrefix
                count: hero.completionsCount
                suffix: hero.completionsSuffix
            }
        }
        Rectangle {
            visible: hero.hasTutor
            x: 12
            y: 12
            width: chip.implicitWidth + 16
            height: chip.implicitHeight + 10
            radius: height / 2
            color: Qt.rgba(0.1, 0.1, 0.1, 0.6)
            border.color: Qt.rgba(1, 1, 1, 0.12)
            Row {
                id: chip
                anchors.centerIn: parent
                spacing: 6
                TutorAvatar {
                    anchors.verticalCenter: parent.verticalCenter
                    url: hero.tutorPictureUrl
                    initial: hero.tutorInitial
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: hero.tutorName
                    color: "white"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
        }
        Rectangle {
            visible: hero.tag !== ""
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 12
            width: tagText.implicitWidth + 16
            height: tagText.implicitHeight + 8
            radius: height / 2
            color: Colors.accent
            Text {
                id: tagText
                anchors.centerIn: parent
                text: hero.tag
                color: "white"
                font.pixelSize: 11
                font.bold: true
            }
        }
    }

    // New Releases: the 138-point thumbnail (with a checkmark when completed), the tutor, the
    // title, the length and the completers; at most 700 wide.
    component LessonRow: Item {
        id: lessonRow
        objectName: "lessonCard"
        signal completionsRequested(string lessonId)
        required property string lessonId
        required property string title
        required property string lengthLabel
        required property url thumbnailUrl
        required property bool isCompleted
        required property bool hasTutor
        required property string tutorName
        required property url tutorPictureUrl
        required property string tutorInitial
        required property int totalCompletions
        required property string completionsPrefix
        required property string completionsCount
        required property string completionsSuffix
        required property var completers

        width: Math.min(ListView.view ? ListView.view.width : 700, 700)
        height: 138
        Accessible.role: Accessible.ListItem
        Accessible.name: title

        RoundedImage {
            id: rowThumb
            width: 138
            height: 138
            radius: 16
            url: lessonRow.thumbnailUrl
        }
        ShelfSymbol {
            objectName: "completedMark"
            visible: lessonRow.isCompleted
            x: 8
            y: rowThumb.height - 8 - height
            width: 24
            height: 24
            symbol: ShelfSymbol.CheckmarkCircle
            color: Colors.accent
        }
        Column {
            anchors.left: rowThumb.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Row {
                visible: lessonRow.hasTutor
                spacing: 6
                TutorAvatar {
                    anchors.verticalCenter: parent.verticalCenter
                    url: lessonRow.tutorPictureUrl
                    initial: lessonRow.tutorInitial
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: lessonRow.tutorName
                    color: Colors.secondaryText
                    font.pixelSize: 15
                }
            }
            Text {
                width: parent.width
                text: lessonRow.title
                color: "white"
                font.pixelSize: 22
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: lessonRow.lengthLabel
                color: Colors.secondaryText
                font.pixelSize: 15
            }
            CompletersStack {
                onClicked: lessonRow.completionsRequested(lessonRow.lessonId)
                people: lessonRow.completers
                total: lessonRow.totalCompletions
                prefix: lessonRow.completionsPrefix
                count: lessonRow.completionsCount
                suffix: lessonRow.completionsSuffix
            }
        }
    }

    // Recent: a 175-point tile, the thumbnail under a gradient and the title.
    component RecentCard: Item {
        id: tile
        objectName: "lessonCard"
        required property string lessonId
        required property string title
        required property url thumbnailUrl

        width: 175
        height: 175
        Accessible.role: Accessible.ListItem
        Accessible.name: title

        RoundedImage {
            anchors.fill: parent
            radius: 16
            url: tile.thumbnailUrl
        }
        Rectangle {
            y: parent.height / 2
            width: parent.width
            height: parent.height / 2
            radius: 16
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
            }
        }
        Text {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            text: tile.title
            color: "white"
            font.pixelSize: 15
            font.bold: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
