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
    // The screen takes the keyboard as it shows, so the page keys scroll it before anything is
    // focused by hand (a sign-in leaves no control focused).
    focus: true

    // The screen's model; a screen made with a prepared one (a preview) shows that one.
    property ShelvesScreenModel model: ShelvesScreenModel {}
    readonly property FeedViewModel feed: model.feed
    readonly property int inset: 30

    Component.onCompleted: root.model.appear()

    // ---- The keyboard: the focus is always in view, and the page keys scroll the shelves

    // Wherever the focus goes (Tab, an arrow, a click), the shelf that holds it and the page
    // scroll just enough to show its card whole, with the shelves' inset beside it.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            root.focused = root.Window.activeFocusItem
            if (!root.sheetClosing) root.revealFocus()
        }
    }
    // Rows that "See more" puts above the focused control push it down: the page follows it
    // while the keyboard leads.
    Connections {
        target: sections
        function onHeightChanged() {
            if (InputModality.keyboard) root.revealFocus()
        }
    }
    // A control of the page that goes while it has the focus ("See more" once every new release
    // shows, an arrow at its row's end) hands the focus on: to the other arrow of its row, else
    // to the control before it, so the keyboard goes on from where it was.
    property Item focused: null
    Connections {
        target: root.focused
        function onVisibleChanged() {
            const gone = root.focused
            if (gone.visible || !root.inPage(gone)) return
            const heir = gone.heir && gone.heir.visible ? gone.heir : gone.nextItemInFocusChain(false)
            if (heir && heir !== gone) heir.forceActiveFocus(Qt.TabFocusReason)
        }
    }
    function inPage(item) {
        for (let at = item; at; at = at.parent)
            if (at === shelves) return true
        return false
    }
    function revealFocus() {
        const focused = root.Window.activeFocusItem
        if (!focused || !shelves.visible || !root.inPage(focused)) return
        let card = null
        let row = null
        for (let at = focused; at; at = at.parent) {
            if (!row && at === forYou) row = at
            if (!card && at.parent && (at.parent === forYou.contentItem || at.parent === newReleases.contentItem))
                card = at
        }
        if (row && card) {
            let x = row.contentX
            if (card.x - root.inset < x) x = card.x - root.inset
            else if (card.x + card.width + root.inset > x + row.width) x = card.x + card.width + root.inset - row.width
            root.scrollRow(row, x, false)
        }
        // The card whole where it fits (for a row's arrow, the shelf it scrolls), and the focused
        // control in any case; but where the focus moved because the keyboard scrolled the page,
        // the page stays where the key put it.
        if (root.pageKept) return
        const whole = card || focused.shelf || null
        for (const shown of whole ? [whole, focused] : [focused]) {
            const area = shown.mapToItem(shelves.contentItem, 0, 0, shown.width, shown.height)
            let y = shelves.contentY
            if (area.y - 16 < y) y = area.y - 16
            else if (area.y + area.height + 16 > y + shelves.height) y = area.y + area.height + 16 - shelves.height
            root.scrollPage(y, false)
        }
    }
    function pageEnd() { return Math.max(0, shelves.contentHeight - shelves.height) }
    function scrollPage(y, animated) {
        const to = Math.max(0, Math.min(root.pageEnd(), y))
        pageScroll.stop()
        if (animated) {
            pageScroll.to = to
            pageScroll.start()
        } else {
            shelves.contentY = to
        }
    }
    function rowStart(row) { return row.originX - row.leftMargin }
    function rowEnd(row) { return Math.max(root.rowStart(row), row.originX + row.contentWidth + row.rightMargin - row.width) }
    function scrollRow(row, x, animated) {
        const to = Math.max(root.rowStart(row), Math.min(root.rowEnd(row), x))
        rowScroll.stop()
        if (animated) {
            rowScroll.target = row
            rowScroll.to = to
            rowScroll.start()
        } else {
            row.contentX = to
        }
    }
    // Left and Right in a shelf: the next card that has a control takes the focus; when none is
    // left, the shelf scrolls by a card.
    function stepRow(row, step) {
        let card = null
        for (let at = root.Window.activeFocusItem; at; at = at.parent)
            if (at.parent === row.contentItem) { card = at; break }
        const cardStep = row.count > 0 ? (row.contentWidth + row.spacing) / row.count : 0
        if (card) {
            for (let i = card.index + step; i >= 0 && i < row.count; i += step) {
                row.positionViewAtIndex(i, ListView.Contain)
                const next = row.itemAtIndex(i)
                if (next && next.focusTarget && next.focusTarget.visible) {
                    next.focusTarget.forceActiveFocus(step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                    return
                }
            }
            root.revealFocus()
        }
        root.scrollRow(row, row.contentX + step * cardStep, true)
    }
    NumberAnimation {
        id: pageScroll
        objectName: "pageScroll"
        target: shelves
        property: "contentY"
        duration: 200
        easing.type: Easing.OutCubic
        onFinished: root.focusInView()
    }
    // The page scrolled by the keyboard (Page Down, the arrows, Home, End) away from the focused
    // control, or far enough that the header or the window's edge cuts its ring: the focus goes
    // on, in the direction the page went, to the first control in view with its whole ring, so
    // that Return never presses a control the person cannot see. The page stays where the key
    // put it (Home at the very top), not moved again to show the new control's card whole.
    property bool pageKept: false
    function focusInView() {
        const focused = root.Window.activeFocusItem
        if (!focused || !root.inPage(focused)) return
        if (root.ringInView(focused)) return
        const forward = root.ringArea(focused).y < 0
        let at = focused
        for (let step = 0; step < 1000; ++step) {
            at = at.nextItemInFocusChain(forward)
            if (!at || at === focused) return
            if (at.visible && root.inPage(at) && root.ringInView(at)) {
                root.pageKept = true
                at.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                root.pageKept = false
                return
            }
        }
    }
    // A control and the ring it shows when focused, in the page's view.
    function ringArea(item) {
        let margin = 0
        for (let i = 0; i < item.children.length; ++i)
            if (item.children[i].objectName === "focusRing") margin = item.children[i].margin
        return item.mapToItem(shelves, -margin, -margin, item.width + 2 * margin, item.height + 2 * margin)
    }
    function ringInView(item) {
        const area = root.ringArea(item)
        return area.y >= 0 && area.y + area.height <= shelves.height
    }
    NumberAnimation {
        id: rowScroll
        objectName: "rowScroll"
        property: "contentX"
        duration: 250
        easing.type: Easing.OutCubic
    }
    Keys.onPressed: event => {
        if (!shelves.visible) return
        const page = shelves.height * 0.9
        switch (event.key) {
        case Qt.Key_PageDown: root.scrollPage(shelves.contentY + page, true); break
        case Qt.Key_PageUp: root.scrollPage(shelves.contentY - page, true); break
        case Qt.Key_Down: root.scrollPage(shelves.contentY + 80, true); break
        case Qt.Key_Up: root.scrollPage(shelves.contentY - 80, true); break
        case Qt.Key_End: root.scrollPage(root.pageEnd(), true); break
        case Qt.Key_Home: root.scrollPage(0, true); break
        default: return
        }
        event.accepted = true
    }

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

        StyledButton {
            id: accountButton
            objectName: "accountMenuButton"
            anchors.right: parent.right
            anchors.rightMargin: 22
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            cornerRadius: width / 2
            cursorShape: Qt.PointingHandCursor
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: qsTr("Account")
            onClicked: accountMenu.open()

            Rectangle {
                anchors.fill: parent
                anchors.margins: -3
                radius: width / 2
                color: accountButton.hovered || accountButton.pressed ? Qt.rgba(1, 1, 1, 0.14) : "transparent"
            }
            RemotePicture {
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
            ProgressIndicator {
                anchors.centerIn: parent
                running: parent.visible
                accessibleName: qsTr("Loading")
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
            // Retry, and the way out when the sign-in itself is what fails.
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                PillButton {
                    objectName: "shelvesRetry"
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
                PillButton {
                    objectName: "shelvesSignOut"
                    width: 120
                    height: 34
                    text: qsTr("Sign Out")
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    fill: Qt.rgba(1, 1, 1, pressed ? 0.16 : 0.08)
                    outline: Qt.rgba(1, 1, 1, 0.35)
                    Accessible.name: text
                    onClicked: root.model.signOut()
                }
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
                    Item {
                        width: parent.width
                        height: 435
                        ShelfWheel {
                            row: forYou
                        }
                        ListView {
                            id: forYou
                            objectName: "forYouShelf"
                            anchors.fill: parent
                            orientation: ListView.Horizontal
                            spacing: 18
                            leftMargin: root.inset
                            rightMargin: root.inset
                            boundsBehavior: Flickable.StopAtBounds
                            reuseItems: true
                            model: root.model.forYou
                            Accessible.role: Accessible.List
                            Accessible.name: qsTr("For You")
                            Keys.onLeftPressed: root.stepRow(forYou, -1)
                            Keys.onRightPressed: root.stepRow(forYou, 1)
                            // A wider window leaves no offset past either end.
                            onWidthChanged: root.scrollRow(forYou, contentX, false)
                            onContentWidthChanged: root.scrollRow(forYou, contentX, false)
                            delegate: HeroCard {
                                onCompletionsRequested: (lessonId, opener) => root.openCompletions(lessonId, opener)
                            }
                        }
                        ShelfEdges {
                            row: forYou
                            title: qsTr("For You")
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
                            onCompletionsRequested: (lessonId, opener) => root.openCompletions(lessonId, opener)
                        }
                    }
                    Item {
                        x: root.inset
                        width: parent.width - root.inset * 2
                        height: 40 + 4
                        visible: root.model.newReleases.canRevealMore

                        StyledButton {
                            id: seeMore
                            objectName: "seeMoreButton"
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 4
                            height: 40
                            width: seeMoreLabel.implicitWidth + 18 * 2
                            cornerRadius: height / 2
                            cursorShape: Qt.PointingHandCursor
                            text: qsTr("See more")
                            onClicked: root.model.revealMoreNewReleases()
                            Rectangle {
                                anchors.fill: parent
                                radius: height / 2
                                color: seeMore.pressed ? Qt.lighter(Colors.macSurface, 1.45)
                                                       : seeMore.hovered ? Qt.lighter(Colors.macSurface, 1.25) : Colors.macSurface
                            }
                            Text {
                                id: seeMoreLabel
                                anchors.fill: parent
                                text: seeMore.text
                                color: "white"
                                font.pixelSize: 14  // 13.5, in whole pixels
                                font.weight: Font.DemiBold
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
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
                    Item {
                        width: parent.width
                        height: 175
                        ShelfWheel {
                            row: recentRow
                        }
                        ListView {
                            id: recentRow
                            objectName: "recentShelf"
                            anchors.fill: parent
                            orientation: ListView.Horizontal
                            spacing: 14
                            leftMargin: root.inset
                            rightMargin: root.inset
                            boundsBehavior: Flickable.StopAtBounds
                            reuseItems: true
                            model: root.model.recent
                            Accessible.role: Accessible.List
                            Accessible.name: qsTr("Recent")
                            onWidthChanged: root.scrollRow(recentRow, contentX, false)
                            onContentWidthChanged: root.scrollRow(recentRow, contentX, false)
                            delegate: RecentCard {}
                        }
                        ShelfEdges {
                            row: recentRow
                            title: qsTr("Recent")
                        }
                    }
                }
            }
        }
    }

    // ---- The completions sheet of the lesson whose completers were activated

    // The completers whose sheet shows, pressed from the keyboard or clicked: the focus goes back
    // to them when it closes, so the keyboard goes on from the card the person chose, not from a
    // control the focus sat on before a click.
    property Item sheetOpener: null
    function openCompletions(lessonId, opener) {
        root.sheetOpener = opener
        root.model.openCompletions(lessonId)
        if (!completionsPopup.visible) root.sheetOpener = null
    }
    // While a closing sheet gives the focus back, the page and its rows stay where they were: the
    // sheet covered them, and the person comes back to what they left, also where the focused
    // control's card sits cut at the view's edge.
    property bool sheetClosing: false

    Popup {
        id: completionsPopup
        objectName: "completionsPopup"
        // Centred on the screen, not the whole window: the window's menu strip stays in view,
        // and in a short window the sheet's list gives up height, never its top inset.
        parent: root
        anchors.centerIn: parent
        width: 440
        height: Math.min(620 + 28, root.height - 2 * 8)
        padding: 0
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onAboutToHide: root.sheetClosing = true
        // A sheet opened again before its closing ended never reports it closed.
        onAboutToShow: root.sheetClosing = false
        onClosed: {
            const opener = root.sheetOpener
            root.sheetOpener = null
            if (opener && opener.visible && root.inPage(opener)) opener.forceActiveFocus()
            root.sheetClosing = false
            root.model.dismissCompletions()
        }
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

    // The ends of a horizontal shelf: where it goes on past the window, a fade and an arrow that
    // pages it on.
    component ShelfEdges: Item {
        id: edges
        required property ListView row
        required property string title
        anchors.fill: parent
        readonly property bool canGoBack: row.contentX > root.rowStart(row) + 1
        readonly property bool canGoOn: row.contentX < root.rowEnd(row) - 1
        // Most of a view at a time, so the card cut at the edge comes in whole.
        readonly property real pageStep: Math.max(100, row.width - 2 * root.inset - 80)

        Rectangle {
            width: 56
            height: parent.height
            visible: edges.canGoBack
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Colors.macBackground }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            x: parent.width - width
            width: 56
            height: parent.height
            visible: edges.canGoOn
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Colors.macBackground }
            }
        }
        ShelfArrow {
            id: previousArrow
            objectName: edges.row.objectName + "Previous"
            x: 8
            visible: edges.canGoBack
            forward: false
            heir: nextArrow
            Accessible.name: qsTr("Scroll %1 back").arg(edges.title)
            onClicked: root.scrollRow(edges.row, edges.row.contentX - edges.pageStep, true)
        }
        ShelfArrow {
            id: nextArrow
            objectName: edges.row.objectName + "Next"
            x: parent.width - width - 8
            visible: edges.canGoOn
            forward: true
            heir: previousArrow
            Accessible.name: qsTr("Scroll %1 on").arg(edges.title)
            onClicked: root.scrollRow(edges.row, edges.row.contentX + edges.pageStep, true)
        }
    }

    // Under a horizontal shelf, for the wheel only: what the row itself leaves (Shift with the
    // wheel, a sideways swipe) scrolls the row; the plain wheel goes on to the page. Under the
    // row, not over it, so the cards' own pointer cursors show.
    component ShelfWheel: MouseArea {
        id: wheelArea
        required property ListView row
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            let dx = wheel.pixelDelta.x !== 0 ? wheel.pixelDelta.x : wheel.angleDelta.x / 120 * 100
            if (dx === 0 && (wheel.modifiers & Qt.ShiftModifier))
                dx = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y / 120 * 100
            if (dx === 0) {
                wheel.accepted = false
                return
            }
            root.scrollRow(wheelArea.row, wheelArea.row.contentX - dx, false)
        }
    }

    // A round arrow that pages its shelf on or back, for the pointer and from the Tab order.
    component ShelfArrow: StyledButton {
        id: arrow
        property bool forward: true
        // Takes the focus when this arrow goes with it, at its row's end.
        property Item heir
        // The shelf the arrow scrolls, shown with it when it takes the focus.
        readonly property Item shelf: parent
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        cornerRadius: width / 2
        cursorShape: Qt.PointingHandCursor
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: arrow.pressed ? Qt.lighter(Colors.macSurface, 1.6)
                                 : arrow.hovered ? Qt.lighter(Colors.macSurface, 1.3) : Colors.macSurface
            border.color: Qt.rgba(1, 1, 1, arrow.hovered ? 0.35 : 0.15)
        }
        ShelfSymbol {
            anchors.centerIn: parent
            width: 8
            height: 14
            symbol: ShelfSymbol.ChevronRight
            rotation: arrow.forward ? 0 : 180
        }
    }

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
}
